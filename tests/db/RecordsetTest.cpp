/*
 * Exercises Recordset against two fixture databases: a readings file with the day table 20240507
 * and an event file made from the fixture's event schema. Each test opens a recordset on a table
 * name or a bracketed Select, moves its cursor, reads values by position or by name, and writes
 * through addNew, edit, setValue, update and remove. Results are then checked through the
 * recordset and, with rawQuery, in the file itself. Readings are appended through a fresh
 * recordset; events are appended by plain SQL.
 */
#include "DbFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using korva::Database;
using korva::FieldType;
using korva::Recordset;

namespace {

// gtest builds a new fixture object for every test, so each test starts with new files and an
// empty day table.
class RecordsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // data.db gets no schema list here, so its day table comes only from createDayTable below;
        // Event.db gets the event schema.
        dataFile = fx.makeDatabase(QStringLiteral("data.db"));
        eventFile = fx.makeDatabase(QStringLiteral("Event.db"), {DbFixture::eventSchema()});
        data = Database::open(dataFile);
        events = Database::open(eventFile);
        // Every test opens "20240507", so a failed creation stops the test here rather than in
        // each open.
        ASSERT_TRUE(data.createDayTable(QStringLiteral("20240507")));
    }

    // One readings row as the core appends it: a new row, the fields by position, save.
    void appendReading(const QString &time, const QVariantList &values)
    {
        // A recordset opened per call sees only rows saved so far; recordsets a test opened
        // earlier see this row only after requery.
        auto rs = data.openRecordset(QStringLiteral("20240507"));
        ASSERT_TRUE(rs);
        ASSERT_TRUE(rs->addNew());
        // Field 0 takes the time of day; the values fill fields 1 onward, so an empty list saves a
        // row with only its time.
        rs->setValue(0, time);
        for (int i = 0; i < values.size(); ++i)
            rs->setValue(i + 1, values[i]);
        QString error;
        ASSERT_TRUE(rs->update(&error)) << error.toStdString();
    }

    void appendEvent(const QString &when, int type)
    {
        // The two values are bound in order to the two columns of allevent, date-and-time then
        // type.
        ASSERT_TRUE(events.execute(QStringLiteral("INSERT INTO allevent VALUES (?, ?)"), {when, type}));
    }

    // Collects the text of one field for each row by row index, in recordset order.
    QStringList column(Recordset &rs, int index)
    {
        QStringList texts;
        for (int row = 0; row < rs.recordCount(); ++row)
            texts.append(rs.textAt(row, index));
        return texts;
    }

    // fx is declared before the file names and the Database members, so those members are
    // destroyed first and the databases close before the fixture goes.
    DbFixture fx;
    QString dataFile, eventFile;
    Database data, events;
};

// ---- cursor ---------------------------------------------------------------

struct Step
{
    const char *op;
    bool ok;
    // -1 both at BOF and at EOF, so bof and eof tell the two apart.
    int position;   // absolutePosition after the step
    bool bof, eof;
};

// Three rows; the steps walk off each end once, and the second step past an end is refused without
// moving.
TEST_F(RecordsetTest, CursorWalksAtBothEnds)
{
    for (const char *t : {"00:00:01", "00:00:02", "00:00:03"})
        appendReading(QString::fromLatin1(t), {});
    auto rs = data.openRecordset(QStringLiteral("20240507"));
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->absolutePosition(), 0);   // the first row after the open

    // Trace: prev from row 0 reaches BOF (-1); a second prev fails; next returns to 0; last goes
    // to 2; next reaches EOF; set3 fails (rows are 0..2) and set-1 fails, both leaving the cursor
    // on row 1.
    const Step steps[] = {
        {"prev", true, -1, true, false},  {"prev", false, -1, true, false}, {"next", true, 0, false, false},
        {"last", true, 2, false, false},  {"next", true, -1, false, true},  {"next", false, -1, false, true},
        {"prev", true, 2, false, false},  {"first", true, 0, false, false}, {"set1", true, 1, false, false},
        {"set3", false, 1, false, false}, {"set-1", false, 1, false, false},
    };
    for (const Step &s : steps) {
        const QString op = QString::fromLatin1(s.op);
        bool ok = false;
        if (op == u"prev")
            ok = rs->movePrevious();
        else if (op == u"next")
            ok = rs->moveNext();
        else if (op == u"first")
            ok = rs->moveFirst();
        else if (op == u"last")
            ok = rs->moveLast();
        else
            ok = rs->setAbsolutePosition(op.mid(3).toInt());
        EXPECT_EQ(ok, s.ok) << s.op;
        EXPECT_EQ(rs->absolutePosition(), s.position) << s.op;
        EXPECT_EQ(rs->bof(), s.bof) << s.op;
        EXPECT_EQ(rs->eof(), s.eof) << s.op;
    }
    rs->moveFirst();
    rs->movePrevious();
    // At BOF a field reads as null with empty text rather than as the first row.
    EXPECT_TRUE(rs->isNull(0));   // no current row at BOF
    EXPECT_TRUE(rs->text(0).isEmpty());
}

TEST_F(RecordsetTest, EmptyRecordsetIsBofAndEofAndRefusesMoves)
{
    // Irregular spacing and a bracketed table name are accepted as a record source.
    auto rs = data.openRecordset(QStringLiteral("Select *  From  [20240507] "));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), -1);
    EXPECT_FALSE(rs->moveFirst());
    EXPECT_FALSE(rs->moveLast());
    EXPECT_FALSE(rs->moveNext());
    EXPECT_FALSE(rs->movePrevious());
    EXPECT_FALSE(rs->edit());
    // With no current row, edit and remove are refused as well as moves.
    EXPECT_FALSE(rs->remove());
}

TEST_F(RecordsetTest, RepositionFollowsEveryMove)
{
    appendReading(QStringLiteral("01:00:00"), {});
    auto rs = data.openRecordset(QStringLiteral("20240507"));
    QSignalSpy spy(rs.get(), &Recordset::reposition);
    rs->moveLast();
    rs->movePrevious();
    rs->moveNext();
    rs->setAbsolutePosition(0);
    rs->movePrevious();
    EXPECT_FALSE(rs->movePrevious());   // a refused move is no reposition
    // Five successful moves, including moveLast from row 0 to the same row 0, each emit once; the
    // refused sixth emits nothing.
    EXPECT_EQ(spy.count(), 5);
}

// ---- values ---------------------------------------------------------------

TEST_F(RecordsetTest, ValuesKeepTheirKindsAndTextForms)
{
    // The second row leaves fields 1 and 3 null, which must read back as empty text and NaN.
    appendReading(QStringLiteral("14:03:07"), {230.3f, 229.5, 42, 50.0, 100, 25.5});
    appendReading(QStringLiteral("14:03:08"), {QVariant(), -1.25, QVariant(), 49.9f, 0, -999});
    auto rs = data.openRecordset(QStringLiteral("20240507"));
    ASSERT_EQ(rs->recordCount(), 2);

    // A time of day is held as a date-time on 1899-12-30, which the rawQuery below also shows in
    // the file.
    EXPECT_EQ(rs->value(0).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(14, 3, 7)));
    EXPECT_EQ(rs->value(1).toFloat(), 230.3f);
    EXPECT_EQ(rs->value(3).typeId(), QMetaType::Int);
    const QStringList first{"14:03:07", "230.3", "229.5", "42", "50", "100", "25.5"};
    const QStringList second{"14:03:08", "", "-1.25", "", "49.9", "0", "-999"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rs->field(i).text(), first[i]) << i;
        EXPECT_EQ(rs->textAt(1, i), second[i]) << i;
    }
    EXPECT_TRUE(rs->isNullAt(1, 1));
    EXPECT_TRUE(std::isnan(rs->numberAt(1, 3)));
    // The time field as a number is seconds since midnight: 14*3600 + 3*60 + 7 = 50587.
    EXPECT_EQ(rs->numberAt(0, 0), 14 * 3600 + 3 * 60 + 7);
    EXPECT_EQ(rs->field(QStringLiteral("Load")).value(), QVariant(42));
    // Name lookup is exact: "Loads" finds nothing, not "Load".
    EXPECT_FALSE(rs->field(QStringLiteral("Loads")).isValid());
    EXPECT_EQ(rawQuery(dataFile, QStringLiteral("SELECT date FROM \"20240507\"")),
              (QStringList{"1899-12-30 14:03:07", "1899-12-30 14:03:08"}));
}

// One field index and a value that setValue must refuse for it.
struct Refusal
{
    int field;
    QVariant value;
};

TEST_F(RecordsetTest, RefusedValuesLeaveTheFieldEmptyAndTheRowIsSaved)
{
    // Field 3 takes whole numbers 0..255, so 256 and -1 are out; the time field refuses an hour
    // 25, 30 February and a bare number.
    const Refusal refusals[] = {
        {3, 256},        {3, -1},         {3, QStringLiteral("abc")}, {5, 255.5},
        {1, QStringLiteral("12x")}, {4, 1e39}, {0, QStringLiteral("25:00:00")}, {0, QStringLiteral("2024/2/30")},
        {0, 12.5},
    };
    for (const Refusal &r : refusals) {
        auto rs = data.openRecordset(QStringLiteral("20240507"));
        ASSERT_TRUE(rs->addNew());
        // Field 6 marks every saved row, so the rows can be counted in the file afterwards.
        ASSERT_TRUE(rs->setValue(6, 30.0));
        QString error;
        EXPECT_FALSE(rs->setValue(r.field, r.value, &error)) << r.field << " " << r.value.toString().toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(rs->isNull(r.field));
        // A refused value does not stop the row from being saved, with that field null.
        ASSERT_TRUE(rs->update());
        EXPECT_TRUE(rs->isNullAt(rs->recordCount() - 1, r.field));
        EXPECT_EQ(rs->textAt(rs->recordCount() - 1, 6), QStringLiteral("30"));
    }
    // One saved row per refusal: nine rows with Temperature 30.
    EXPECT_EQ(rawQuery(dataFile, QStringLiteral("SELECT count(*) FROM \"20240507\" WHERE Temperature = 30")),
              QStringList{QString::number(std::size(refusals))});
}

TEST_F(RecordsetTest, WholeNumberFieldsRoundHalfToEven)
{
    auto rs = data.openRecordset(QStringLiteral("20240507"));
    // Trace: 2.5→2, 3.5→4, 254.5→254 (all halves go to the even neighbour), 255.4→255, and " 7 "
    // is trimmed to 7.
    const QVariant in[] = {2.5, 3.5, 254.5, 255.4, QStringLiteral(" 7 ")};
    const int out[] = {2, 4, 254, 255, 7};
    for (size_t i = 0; i < std::size(in); ++i) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue(3, in[i]));
        ASSERT_TRUE(rs->update());
        // The day table starts empty and each update appends, so row i holds the i-th value.
        EXPECT_EQ(rs->valueAt(int(i), 3).toInt(), out[i]);
    }
}

TEST_F(RecordsetTest, DateFieldsTakeTheTextsTheProgramWrites)
{
    auto rs = events.openRecordset(QStringLiteral("schedule"));
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(0, 1));
    // The program writes dates as "2024/3/5"; the file holds "2024-03-05 00:00:00" and the text
    // form reads back without zero padding.
    ASSERT_TRUE(rs->field(QStringLiteral("date")).setValue(QStringLiteral("2024/3/5")));
    ASSERT_TRUE(rs->field(QStringLiteral("time")).setValue(QStringLiteral("06:30")));
    ASSERT_TRUE(rs->update());
    rs->moveLast();
    EXPECT_EQ(rs->field(QStringLiteral("date")).text(), QStringLiteral("2024/3/5"));
    EXPECT_EQ(rawQuery(eventFile, QStringLiteral("SELECT date FROM schedule")), QStringList{"2024-03-05 00:00:00"});

    auto log = events.openRecordset(QStringLiteral("HTTPLOG"));
    ASSERT_TRUE(log->addNew());
    ASSERT_TRUE(log->setValue(0, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 7))));
    ASSERT_TRUE(log->update());
    log->moveFirst();
    // A date-time field's text is year/month/day without padding, then the time with seconds.
    EXPECT_EQ(log->text(0), QStringLiteral("2024/5/17 14:03:07"));
}

// ---- order and changes ----------------------------------------------------

TEST_F(RecordsetTest, TableOrderIsKeptAfterDeletesAndWithAnIndex)
{
    // The index on type must not change the order rows come back in; table order is kept.
    ASSERT_TRUE(events.execute(QStringLiteral("CREATE INDEX by_type ON allevent (type)")));
    const int types[] = {12, 3, 1, 7, 3, 2};
    for (int i = 0; i < 6; ++i)
        appendEvent(QStringLiteral("2024-05-17 10:00:0%1").arg(i), types[i]);
    auto rs = events.openRecordset(QStringLiteral("allevent"));
    rs->setAbsolutePosition(1);
    ASSERT_TRUE(rs->remove());
    rs->setAbsolutePosition(2);
    ASSERT_TRUE(rs->remove());
    appendEvent(QStringLiteral("2024-05-17 10:00:09"), 1);

    auto query = events.openRecordset(QStringLiteral(
        "Select *  From [allevent] Where [type] In (1,2,3,4,5,6,7,8,9,10,11,12) AND [DateANDTime] >= #2024/5/17#"));
    ASSERT_TRUE(query);
    EXPECT_EQ(column(*query, 1), (QStringList{"12", "1", "3", "2", "1"}));
    EXPECT_EQ(column(*query, 0).last(), QStringLiteral("2024/5/17 10:00:09"));
}

TEST_F(RecordsetTest, RemovingEveryRowFromTheFirst)
{
    for (int i = 1; i <= 5; ++i)
        appendEvent(QStringLiteral("2024-04-%1 08:00:00").arg(i, 2, 10, QLatin1Char('0')), 1);
    appendEvent(QStringLiteral("2024-05-01 00:00:00"), 2);
    // The May row sits at midnight, so "< #2024/05/01#" leaves five April rows.
    auto old = events.openRecordset(QStringLiteral("Select * From [allevent] Where [DateANDTime] < #2024/05/01#"));
    ASSERT_EQ(old->recordCount(), 5);
    while (!old->eof()) {
        ASSERT_TRUE(old->remove());
        // After remove there is no current row; moveNext reaches the next remaining row, and the
        // loop ends at EOF.
        EXPECT_FALSE(old->hasCurrent());
        old->moveNext();
    }
    EXPECT_EQ(old->recordCount(), 0);
    EXPECT_EQ(rawQuery(eventFile, QStringLiteral("SELECT DateANDTime FROM allevent")),
              QStringList{"2024-05-01 00:00:00"});
}

TEST_F(RecordsetTest, AddEditAndRemoveReachTheFileAndTheRows)
{
    auto rs = events.openRecordset(QStringLiteral("schedule"));
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(rs->addNew());
        rs->setValue(0, n);
        rs->field(QStringLiteral("event")).setValue(QStringLiteral("T"));
        ASSERT_TRUE(rs->update());
    }
    EXPECT_EQ(rs->recordCount(), 3);
    // The table was empty at the open, so the cursor stays at -1 through the adds.
    EXPECT_EQ(rs->absolutePosition(), -1);   // adding does not move the cursor

    rs->moveLast();
    EXPECT_EQ(rs->value(0).toInt(), 3);
    ASSERT_TRUE(rs->edit());
    rs->field(QStringLiteral("event")).setValue(QStringLiteral("R0090"));
    // While editing, field text shows the pending value, not the saved one.
    EXPECT_EQ(rs->field(QStringLiteral("event")).text(), QStringLiteral("R0090"));   // the row being edited
    ASSERT_TRUE(rs->update());
    rs->setAbsolutePosition(0);
    ASSERT_TRUE(rs->edit());
    rs->setValue(0, 99);
    rs->moveNext();   // moving away drops the change
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::None);
    EXPECT_FALSE(rs->update());
    // moveNext left the cursor on row 1 (number 2), so that row is the one removed.
    ASSERT_TRUE(rs->remove());
    EXPECT_EQ(rawQuery(eventFile, QStringLiteral("SELECT munber || event FROM schedule")),
              (QStringList{"1T", "3R0090"}));
    // After the removal movePrevious lands on row 0, number 1.
    EXPECT_TRUE(rs->movePrevious());
    EXPECT_EQ(rs->value(0).toInt(), 1);
}

TEST_F(RecordsetTest, FindFirstSearchesInRecordsetOrder)
{
    // Types 4,6,3,6 at hours 14,16,13,16.
    for (int t : {4, 6, 3, 6})
        appendEvent(QStringLiteral("2024-05-17 1%1:00:00").arg(t), t);
    auto rs = events.openRecordset(QStringLiteral("allevent"));
    // findFirst searches from the first row, not from the cursor: the first 6 is row 1.
    ASSERT_TRUE(rs->findFirst(QStringLiteral("[type] = 6")));
    EXPECT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->absolutePosition(), 1);
    // Before 14:00 with a type other than 4 leaves only row 2, the 13:00 row.
    ASSERT_TRUE(rs->findFirst(QStringLiteral("[DateANDTime] < #2024/05/17 14:00:00# And [type] <> 4")));
    EXPECT_EQ(rs->absolutePosition(), 2);
    // No match still returns true; noMatch is set and the cursor stays on row 2.
    ASSERT_TRUE(rs->findFirst(QStringLiteral("[type] = 9")));
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->absolutePosition(), 2);
    // A criterion carrying a second statement is refused, and the row count stays 4.
    EXPECT_FALSE(rs->findFirst(QStringLiteral("1; DELETE FROM allevent")));
    EXPECT_EQ(rs->recordCount(), 4);
}

TEST_F(RecordsetTest, OnlySingleTableSourcesChange)
{
    auto rs = events.openRecordset(QStringLiteral("Select [type] From [allevent]"));
    ASSERT_TRUE(rs);
    // A column list makes the recordset read-only, so addNew is refused.
    EXPECT_FALSE(rs->isUpdatable());
    EXPECT_FALSE(rs->addNew());
    QString error;
    EXPECT_FALSE(events.openRecordset(QStringLiteral("allevent; DELETE FROM allevent"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(events.openRecordset(QStringLiteral("nosuchtable"), &error));
    // The error carries SQLite's own message for a missing table.
    EXPECT_TRUE(error.contains(QStringLiteral("no such table"))) << error.toStdString();
}

TEST_F(RecordsetTest, RequeryShowsNewRowsFromTheFirst)
{
    appendReading(QStringLiteral("00:00:01"), {});
    auto rs = data.openRecordset(QStringLiteral("20240507"));
    appendReading(QStringLiteral("00:00:02"), {});
    EXPECT_EQ(rs->recordCount(), 1);
    rs->moveNext();
    // requery reads the file again and puts the cursor back on the first row, even from EOF.
    ASSERT_TRUE(rs->requery());
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->absolutePosition(), 0);
}

TEST_F(RecordsetTest, BoundValuesSelectTimesAndKeepThroughRequery)
{
    for (const char *time : {"12:59:59", "13:00:00", "13:30:00", "14:00:00"})
        appendReading(QString::fromLatin1(time), {});
    const QString source = QStringLiteral("Select * From [20240507] Where [date] >= ?1 And [date] < ?2");
    // ?1 and ?2 take QTime values: 12:59:59 is before the first, 14:00 fails the strict "<".
    auto rs = data.openRecordset(source, {QTime(13, 0), QTime(14, 0)});
    ASSERT_TRUE(rs);
    EXPECT_EQ(column(*rs, 0), (QStringList{"13:00:00", "13:30:00"}));
    appendReading(QStringLiteral("13:45:00"), {});
    // The bound values are kept, so the requery applies the same window.
    ASSERT_TRUE(rs->requery());
    EXPECT_EQ(column(*rs, 0), (QStringList{"13:00:00", "13:30:00", "13:45:00"}));

    // Text is a value, never SQL.
    auto none = data.openRecordset(source, {QTime(13, 0), QStringLiteral("0' Or '1'='1")});
    ASSERT_TRUE(none);
    // The quote text is bound as a time value, and no stored time equals it.
    EXPECT_EQ(none->recordCount(), 0);
}

// ---- the record sources the windows and the web pages write -------------

TEST_F(RecordsetTest, FilterWithoutParenthesesLetsOrClausesThrough)
{
    appendReading(QStringLiteral("00:00:00"), {220.0, 220.0, 10, 50.0, 100, 25.0});
    appendReading(QStringLiteral("03:00:00"), {250.0, 220.0, 60, 50.0, 100, 25.0});
    appendReading(QStringLiteral("09:00:00"), {230.0, 220.0, 10, 50.0, 100, 25.0});
    appendReading(QStringLiteral("10:00:00"), {240.0, 220.0, 10, 50.0, 100, 25.0});
    appendReading(QStringLiteral("17:00:00"), {230.0, 220.0, 10, 50.0, 100, 25.0});
    // The 00:00:00 row fails the strict ">".
    auto all = data.openRecordset(QStringLiteral("Select * From [20240507] Where [date] > #00:00:00#"));
    ASSERT_TRUE(all);
    EXPECT_EQ(column(*all, 0), (QStringList{"03:00:00", "09:00:00", "10:00:00", "17:00:00"}));

    // AND binds tighter than OR, so the Load test stands alone: 03:00 passes by load 60, 09:00 by
    // time and voltage; 10:00 has voltage 240, which is not below 240.
    auto filtered = data.openRecordset(QStringLiteral(
        "Select * From [20240507] Where [date] > #08:00:00# And [date] < #17:00:00# And [Input voltage] > 200.0 "
        "And [Input voltage] < 240.0 Or [Load] > 050.0"));
    ASSERT_TRUE(filtered);
    EXPECT_EQ(column(*filtered, 0), (QStringList{"03:00:00", "09:00:00"}));

    // 09:00 fails the strict ">"; every time of day lies before the real date 2024/5/7 11:00, so
    // 17:00 passes.
    auto web = data.openRecordset(QStringLiteral("Select *  From  [20240507] Where  date> #09:00:00# And date< #2024/5/7 11:00:00#"));
    ASSERT_TRUE(web);
    EXPECT_EQ(column(*web, 0), (QStringList{"10:00:00", "17:00:00"}));   // a time of day is before every real date
}

TEST_F(RecordsetTest, EventAndScheduleQueries)
{
    appendEvent(QStringLiteral("2024-04-30 23:59:59"), 1);
    appendEvent(QStringLiteral("2024-05-01 00:00:00"), 6);
    appendEvent(QStringLiteral("2024-05-17 03:00:00"), 3);
    appendEvent(QStringLiteral("2024-05-17 05:00:00"), 13);
    appendEvent(QStringLiteral("2024-06-01 00:00:00"), 2);
    // The last instant of April and the first of June fall outside, leaving types 6, 3 and 13.
    auto month = events.openRecordset(QStringLiteral(
        "Select *  From [allevent] Where  [DateANDTime] >= #2024/5/01# AND  [DateANDTime] < #2024/6/01#"));
    EXPECT_EQ(column(*month, 1), (QStringList{"6", "3", "13"}));
    // Both ends are inclusive, but type 13 is outside the In list, so only the 03:00 row remains.
    auto span = events.openRecordset(QStringLiteral(
        "Select *  From  [allevent] Where [DateANDTime] >= #2024/05/17 03:00:00# And [DateANDTime] <= "
        "#2024/05/17 05:00:00# And [type] In (1,2,3,4,5,6,7,8,9,10,11,12)"));
    EXPECT_EQ(column(*span, 0), QStringList{"2024/5/17 03:00:00"});

    ASSERT_TRUE(events.execute(QStringLiteral(
        "INSERT INTO schedule (munber, date, rept) VALUES (1, '2024-03-15 00:00:00', 'Null'), "
        "(2, '2024-01-02 00:00:00', 'W5'), (3, '2024-01-02 00:00:00', 'M16'), (4, '2024-03-16 00:00:00', 'Null')")));
    // Number 1 matches the date; number 2 matches "W5"; "M16" and a different date match nothing.
    auto day = events.openRecordset(QStringLiteral(
        "Select *  From [schedule] Where  [date] = #2024/3/15# Or [rept] In ('Day','W5' ,'M15')"));
    EXPECT_EQ(column(*day, 0), (QStringList{"1", "2"}));
}

} // namespace
