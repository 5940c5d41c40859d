#pragma once
// Which connection gives up its slot when a new one comes while every slot
// is in use. Only a connection that waits on its peer can yield: one whose
// request has not come whole, or whose answer is written and whose peer has
// not closed yet (the owner also keeps back one with bytes from its peer
// still unread: its request may be complete in them). Of those, the
// connection idle longest of the address that holds the most slots yields:
// an address can take slots from others only while it holds fewer than
// they do.

#include <QList>
#include <QString>

namespace SlotChoice {

struct Holder {
    int slot = 0;
    QString address;
    qint64 idleSince = 0;    // tick of its last byte in, or of its answer written
    bool canYield = false;
};

// The slot to free; 0 when no holder can yield.
int slotToFree(const QList<Holder> &holders);

} // namespace SlotChoice
