/*
 * Counts each address's slots, then among holders that can yield picks the one whose address holds
 * the most slots, ties going to the earliest idle tick.
 */
#include "web/SlotChoice.h"

#include <QHash>

namespace SlotChoice {

int slotToFree(const QList<Holder> &holders)
{
    QHash<QString, int> held;
    for (const Holder &h : holders)
        ++held[h.address];
    const Holder *chosen = nullptr;
    for (const Holder &h : holders) {
        if (!h.canYield)
            continue;
        if (!chosen || held[h.address] > held[chosen->address]
            || (held[h.address] == held[chosen->address] && h.idleSince < chosen->idleSince))
            chosen = &h;
    }
    return chosen ? chosen->slot : 0;
}

} // namespace SlotChoice
