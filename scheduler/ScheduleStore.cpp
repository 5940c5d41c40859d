/*
 * Reads and changes the schedule table through one database handle, opened on first use. Reads go
 * through readRows, which maps munber and the five text columns into ScheduleRow values; the month
 * and day queries append their conditions to a shared select prefix. Adds and deletes run inside a
 * write transaction that first raises the number mark to the table's largest number, so a deleted
 * number is not handed out again. Any failed step rolls the transaction back and keeps the first
 * reason in error. Each change resets rowGone and sets it only when the row it names is missing.
 */
#include "scheduler/ScheduleStore.h"

#include "platform/FailWith.h"
#include "platform/db/Recordset.h"
#include "scheduler/MonthCalendar.h"
#include "scheduler/ScheduleCodes.h"

#include <algorithm>
#include <limits>

namespace schedule {

namespace {

using korva::failWith;

// Ends with Where so that each query appends its own condition.
const QString SelectRows = QStringLiteral("Select *  From [schedule] Where ");

// The last year a stored date can have (DbDate.h).
constexpr int LastYear = 9999;

// The table that keeps the largest row number schedule ever held.
const QString NumberMark = QStringLiteral("schedulenumber");

// Appended after the month's date range. Because AND binds tighter than OR, every daily, weekly
// and monthly row listed here is read whatever its date.
const QString RepeatingCodes = QStringLiteral(
    " Or [rept] In ('Day','W0','W1','W2','W3','W4','W5','W6','M1','M2','M3','M4','M5','M6','M7','M8','M9','M10',"
    "'M11','M12','M13','M14','M15','M16','M17','M18','M19','M20','M21','M22','M23','M24','M25','M26','M27','M28',"
    "'M29','M30','M31' )");

// The text fields of a row, by column name, in the order they are written.
struct TextField {
    const char *column;
    QString ScheduleRow::*member;
};
// readRows and writeFields both walk this one table, so a column listed here is both read and
// written.
const TextField TextFields[] = {
    {"date", &ScheduleRow::date}, {"time", &ScheduleRow::time}, {"event", &ScheduleRow::event},
    {"rept", &ScheduleRow::rept}, {"note", &ScheduleRow::note},
};

QString number(int n)
{
    return QString::number(n);
}

// Writes the five text fields of `row` into the record being added or edited.
bool writeFields(korva::Recordset &rs, const ScheduleRow &row, QString *error)
{
    // Stops at the first field that fails and puts that field's column name before the reason.
    for (const TextField &f : TextFields) {
        QString why;
        if (!rs.setValue(rs.fieldIndex(QLatin1String(f.column)), row.*f.member, &why))
            return failWith(error, QStringLiteral("%1: %2").arg(QLatin1String(f.column), why));
    }
    return true;
}

bool refused(const ScheduleRow &row, QString *error)
{
    const QString why = rowRefusal(row);
    if (why.isEmpty())
        return false;
    failWith(error, why);
    return true;
}

} // namespace

QString ScheduleStore::programFile()
{
    return korva::Database::programFile(QStringLiteral("\\database\\Event.mdb"));
}

void ScheduleStore::setDatabaseName(const QString &file)
{
    // Drops the old handle, so the next open() uses the new file.
    m_file = file;
    m_db = korva::Database();
}

bool ScheduleStore::open(QString *error)
{
    if (m_db.isOpen())
        return true;
    if (m_file.isEmpty())
        return failWith(error, QStringLiteral("no database given"));
    m_db = korva::Database::open(m_file, error);
    return m_db.isOpen();
}

std::optional<qint32> ScheduleStore::add(const ScheduleRow &row, QString *error)
{
    m_rowGone = false;
    // The row is checked before the file is opened, so a refused row touches nothing.
    if (refused(row, error) || !open(error))
        return std::nullopt;
    // An exception of a row that is gone would cancel nothing.
    if (actionIndex(row.event) == ExceptionIndex && !rowNumbered(QStringView(row.event).mid(1).toInt(), error))
        return std::nullopt;
    // BEGIN IMMEDIATE takes the write lock before the mark is read, so two writers cannot compute
    // the same next number.
    if (!m_db.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return std::nullopt;
    const std::optional<qint32> munber = append(row, error);
    if (munber && m_db.execute(QStringLiteral("COMMIT"), {}, error))
        return munber;
    // Rolled back without an error pointer, so the reason of the first failure is kept.
    m_db.execute(QStringLiteral("ROLLBACK"));
    return std::nullopt;
}

// Inside a change's transaction: the mark, made where the file lacks it,
// raised to the largest number the table holds now (a file made before the
// mark was kept, rows written by another program), and that number.
std::optional<qint64> ScheduleStore::raiseMark(QString *error)
{
    if (!m_db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS [") + NumberMark + QStringLiteral("] ([last] INTEGER)"),
                      {}, error))
        return std::nullopt;
    std::unique_ptr<korva::Recordset> largest =
        m_db.openRecordset(QStringLiteral("SELECT max(ifnull((SELECT max([last]) FROM [") + NumberMark
                               + QStringLiteral("]), 0), ifnull((SELECT max([munber]) FROM [schedule]), 0))"),
                           error);
    if (!largest)
        return std::nullopt;
    // Each side of max is wrapped in ifnull, so a file with no mark and no rows gives 0 and the
    // first add gets 1. A mark of 7 with rows up to 9 gives 9, and the next number is 10.
    const qint64 last = largest->value(0).toLongLong();
    if (!setMark(last, error))
        return std::nullopt;
    return last;
}

bool ScheduleStore::setMark(qint64 last, QString *error)
{
    // Deleting before inserting keeps the mark table at a single row.
    return m_db.execute(QStringLiteral("DELETE FROM [") + NumberMark + u']', {}, error)
           && m_db.execute(QStringLiteral("INSERT INTO [") + NumberMark + QStringLiteral("] ([last]) VALUES (?1)"), {last},
                           error);
}

// Inside the add's transaction: the row under the next number, and that
// number kept as the largest ever held.
std::optional<qint32> ScheduleStore::append(const ScheduleRow &row, QString *error)
{
    const std::optional<qint64> last = raiseMark(error);
    if (!last)
        return std::nullopt;
    // At the qint32 maximum one more number would overflow, so adds stop there.
    if (*last >= std::numeric_limits<qint32>::max()) {
        failWith(error, QStringLiteral("no row number is left after %1").arg(*last));
        return std::nullopt;
    }
    const qint32 munber = qint32(*last + 1);
    std::unique_ptr<korva::Recordset> rs =
        m_db.openRecordset(QStringLiteral("Select * From [schedule] Order By rowid Desc Limit 1"), error);
    if (!rs)
        return std::nullopt;
    // Column 0 takes the number. cancelUpdate drops a half-written record before the caller rolls
    // back.
    if (!rs->addNew(error) || !rs->setValue(0, munber, error) || !writeFields(*rs, row, error) || !rs->update(error)) {
        rs->cancelUpdate();
        return std::nullopt;
    }
    // The mark takes the new number inside the same transaction as the row.
    if (!setMark(munber, error))
        return std::nullopt;
    return munber;
}

std::unique_ptr<korva::Recordset> ScheduleStore::rowNumbered(qint32 munber, QString *error)
{
    m_rowGone = false;
    if (!open(error))
        return nullptr;
    std::unique_ptr<korva::Recordset> rs = m_db.openRecordset(SelectRows + QStringLiteral("[munber] = ") + number(munber), error);
    // An empty result marks the row gone. A failed query also returns null, but leaves rowGone
    // false.
    if (rs && rs->recordCount() == 0) {
        goneRow(munber, error);
        return nullptr;
    }
    return rs;
}

void ScheduleStore::goneRow(qint32 munber, QString *error)
{
    m_rowGone = true;
    failWith(error, QStringLiteral("no row numbered %1: it was deleted, or never made").arg(munber));
}

std::optional<ScheduleRow> ScheduleStore::find(qint32 munber, QString *error)
{
    m_rowGone = false;
    QList<ScheduleRow> rows;
    if (!readRows(SelectRows + QStringLiteral("[munber] = ") + number(munber), rows, error))
        return std::nullopt;
    if (rows.isEmpty()) {
        goneRow(munber, error);
        return std::nullopt;
    }
    return rows.first();
}

bool ScheduleStore::change(qint32 munber, const ScheduleRow &row, QString *error)
{
    m_rowGone = false;
    if (refused(row, error))
        return false;
    // rowNumbered opens the database and sets rowGone when the number is missing.
    std::unique_ptr<korva::Recordset> rs = rowNumbered(munber, error);
    if (!rs)
        return false;
    if (!rs->edit(error) || !writeFields(*rs, row, error) || !rs->update(error)) {
        rs->cancelUpdate();
        return false;
    }
    return true;
}

bool ScheduleStore::remove(qint32 munber, QString *error)
{
    return removeRows(munber, false, error);
}

bool ScheduleStore::removeWithExceptions(qint32 munber, QString *error)
{
    return removeRows(munber, true, error);
}

// The first row numbered `munber`, and its exception rows when asked, in
// one transaction that also keeps the number in the mark.
bool ScheduleStore::removeRows(qint32 munber, bool exceptions, QString *error)
{
    std::unique_ptr<korva::Recordset> rs = rowNumbered(munber, error);
    if (!rs || !m_db.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return false;
    // The mark is raised before the delete, so the removed number stays counted. Removing row 12
    // when it is the largest leaves the mark at 12, and the next add gets 13.
    if (raiseMark(error) && rs->remove(error)
        && (!exceptions
            || m_db.execute(QStringLiteral("DELETE FROM schedule WHERE event = ?1"), {QStringLiteral("D") + number(munber)},
                            error))
        && m_db.execute(QStringLiteral("COMMIT"), {}, error))
        return true;
    m_db.execute(QStringLiteral("ROLLBACK"));
    return false;
}

bool ScheduleStore::readRows(const QString &source, QList<ScheduleRow> &rows, QString *error)
{
    // Cleared first, so a failure leaves no rows from an earlier read.
    rows.clear();
    if (!open(error))
        return false;
    std::unique_ptr<korva::Recordset> rs = m_db.openRecordset(source, error);
    if (!rs)
        return false;
    const int munberField = rs->fieldIndex(QStringLiteral("munber"));
    int fields[std::size(TextFields)];
    for (std::size_t k = 0; k < std::size(TextFields); ++k)
        fields[k] = rs->fieldIndex(QLatin1String(TextFields[k].column));
    // Each column index is looked up once, and a missing column (-1) fails the read before any row
    // is built.
    if (munberField < 0 || std::find(std::begin(fields), std::end(fields), -1) != std::end(fields))
        return failWith(error, QStringLiteral("table schedule lacks a column"));
    rows.reserve(rs->recordCount());
    for (int r = 0; r < rs->recordCount(); ++r) {
        ScheduleRow row;
        row.munber = rs->valueAt(r, munberField).toInt();
        for (std::size_t k = 0; k < std::size(TextFields); ++k)
            row.*TextFields[k].member = rs->textAt(r, fields[k]);
        rows.append(row);
    }
    return true;
}

bool ScheduleStore::monthRows(qint16 year, qint16 month, QList<ScheduleRow> &rows, QString *error)
{
    if (month < 1 || month > 12) {
        rows.clear();
        return failWith(error, QStringLiteral("no month %1").arg(month));
    }
    // Month 2024/3 gives [date] >= #2024/3/01# AND [date] < #2024/4/01#. December is bounded by
    // January 1 of the next year.
    QString source = SelectRows + QStringLiteral(" [date] >= #") + number(year) + u'/' + number(month) + QStringLiteral("/01#");
    // December of the last year a date can have runs to the end of time.
    if (month < 12)
        source += QStringLiteral(" AND  [date] < #") + number(year) + u'/' + number(month + 1) + QStringLiteral("/01#");
    else if (year < LastYear)
        source += QStringLiteral(" AND  [date] < #") + number(year + 1) + QStringLiteral("/01/01#");
    return readRows(source + RepeatingCodes, rows, error);
}

bool ScheduleStore::dayRows(qint16 year, qint16 month, qint16 day, QList<ScheduleRow> &rows, QString *error)
{
    if (!QDate(year, month, day).isValid()) {
        rows.clear();
        return failWith(error, QStringLiteral("no day %1/%2/%3").arg(year).arg(month).arg(day));
    }
    // The weekday comes from that of day 1: 3 there and day 10 give (3 + 9) % 7 = 5, so rows W5
    // and M10 are read along with the day's dated rows.
    const int weekday = (Getfirstday(year, month) + day - 1) % 7;
    return readRows(SelectRows + QStringLiteral(" [date] = #") + number(year) + u'/' + number(month) + u'/'
                        + number(day) + QStringLiteral("#") + QStringLiteral(" Or [rept] In ('Day','W") + number(weekday)
                        + QStringLiteral("' ,'M") + number(day) + QStringLiteral("')"),
                    rows, error);
}

} // namespace schedule
