#pragma once
// A program folder for the event-log calendar: Event.db made from the
// schema, the painted event and design pictures, the installed language
// table in English, the clock at 2024-05-15 10:00 and a recorder answering
// every message box. Events go into allevent through the database layer.

#include "../core/EventsFixture.h"

#include "history/Form6.h"
#include "platform/MsgBox.h"

#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>

class EventCalendarFixture : public ::testing::Test
{
public:
    static const QDateTime Now;   // 2024-05-15 10:00

    // One row of allevent: the stored date text and the type (a null
    // QVariant for NULL).
    struct Row {
        QString when;
        QVariant type;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // Appends rows to allevent in one transaction, in order.
    void addRows(const QList<Row> &rows);
    void addEvent(const QDateTime &when, int type);
    // `count` events of `type` on `day`, one a second from 08:00:00.
    void addEvents(const QDate &day, int count, int type);

    // The calendar loaded and shown at its design size.
    Form6 &openCalendar();
    // The cell that shows day d of the month shown.
    static int cellOf(const Form6 &calendar, int d);
    // The types whose picture the cell shows: a place holds picture k when
    // it matches the picture's top-left 31 x 31 pixels scaled to the place,
    // and is empty when it is all in the cell's back colour. Anything else
    // fails the test.
    static QList<int> typesShown(const Form6 &calendar, int cell);
    // The grid's rows after the title row, "time|type name".
    static QStringList listedRows(const Form6 &calendar);
    // A click on a cell, and a pointer move to a point of its drawing area.
    static void click(Form6 &calendar, int cell);
    static void hover(Form6 &calendar, int cell, QPoint at);
    // The texts of a language (0 English, 1 Traditional, 2 Simplified).
    static void loadLanguage(qint16 index);

    QString path(const QString &relative) const { return folder.path() + QLatin1Char('/') + relative; }

    eventtest::ProgramFolderFixture folder;
    korva::MsgBoxRecorder boxes;
};
