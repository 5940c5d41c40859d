#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

namespace korva {

// Dates in the databases are TEXT "YYYY-MM-DD HH:MM:SS"; a time-only value
// carries the zero date 1899-12-30 so time-only and full values compare.
QString dbDateTime(const QDateTime &moment);
QString dbTimeOnly(const QTime &time);
// Reads "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"; an invalid QDateTime otherwise.
QDateTime fromDbText(const QString &text);
// The general date-and-time text of a Date value, as the old runtime wrote a
// Date as text: "HH:MM:SS" for a time of day (the zero date 1899-12-30),
// "yyyy/M/d" at midnight, "yyyy/M/d HH:MM:SS" otherwise.
QString generalDateText(const QDate &date, const QTime &time);
QString generalDateText(const QDateTime &moment);

} // namespace korva
