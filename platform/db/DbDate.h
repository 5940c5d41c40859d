#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace korva {

// A Date value inside the database layer: whole seconds since the old engine's
// zero date, 1899-12-30 00:00:00, so that a time of day (zero date part) and a
// full date compare as the old engine compared them. On file the same value is
// the TEXT "YYYY-MM-DD HH:MM:SS" (see platform/DateText.h); years 100..9999.
class DbDate
{
public:
    static constexpr qint64 SecondsPerDay = 86400;

    // The stored form; anything else goes through fromText.
    static std::optional<qint64> fromStored(const char *utf8, int length);
    // The stored form and the forms written in record sources and assigned to
    // date fields: "H:MM[:SS]" (a time of day), "Y/M/D" or "Y-M-D", either
    // followed by a time. Month and day may lack a leading zero.
    static std::optional<qint64> fromText(QStringView text);
    static std::optional<qint64> fromDateTime(const QDateTime &moment);
    static std::optional<qint64> fromDate(const QDate &date);
    static qint64 fromTime(const QTime &time);

    static QString storedText(qint64 seconds);
    // Local date and time with the same fields.
    static QDateTime toDateTime(qint64 seconds);

    struct Parts { int year, month, day, hour, minute, second; };
    static void split(qint64 seconds, Parts &parts);
};

} // namespace korva
