#pragma once
// The minutes of the wall clock whose scheduled actions have run, so that
// none runs twice when the clock goes back (set back by hand, or the hour
// that repeats when daylight saving time ends). Kept as stretches of
// consecutive minutes; a clock move starts a new stretch, and beyond
// MaxStretches the oldest is forgotten.

#include <QList>
#include <QtGlobal>

namespace schedule {

// A minute of the wall clock: the day's Julian day number * 1440 + the
// minute of the day. Consecutive minutes of the clock's face are
// consecutive numbers, whatever the zone's offset does.
using WallMinute = qint64;

class RanMinutes
{
public:
    static constexpr int MaxStretches = 32;

    bool contains(WallMinute minute) const;
    void add(WallMinute minute);

private:
    struct Stretch {
        WallMinute first;
        WallMinute last;
    };
    QList<Stretch> m_stretches;
};

} // namespace schedule
