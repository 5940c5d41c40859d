#pragma once
// A program folder for the data-log viewer: data.db with the day tables
// below (made once per test program through the database layer and copied
// for each test), Event.db, the installed language table in English, the
// history windows' pictures, the clock at 2024-05-07 10:00, a linked UPS with load
// and temperature, and a recorder answering every message box.
//
//   20240506: five rows (00:00:00, a NULL Load, a NULL Temperature, x.5
//             values, 23:59:59)
//   20240507: one row a second, 86,400 rows (FullDayTable.h)
//   20240508: no rows
//   20240509: no table

#include "../core/EventsFixture.h"

#include "history/Form2.h"
#include "platform/MsgBox.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

class ViewerFixture : public ::testing::Test
{
public:
    static constexpr int FullDayRows = 86400;
    static const QDateTime Now;   // 2024-05-07 10:00

protected:
    void SetUp() override;
    void TearDown() override;

    // The viewer loaded (its Load run) and shown.
    Form2 &openViewer();
    // A press on the picker's cell of that day of the shown year and month,
    // stepping the picker to that month first.
    static void pickDay(Form2 &viewer, const QDate &day);
    // The position box's text.
    static QString position(Form2 &viewer);
    // The rows an independent SQLite connection counts for a condition on a
    // day table (empty condition: every row).
    QString countOf(const QString &table, const QString &condition = QString()) const;
    // The texts of a language (0 English, 1 Traditional, 2 Simplified).
    static void loadLanguage(qint16 index);

    QString dataDb() const { return folder.dataDb(); }
    QString path(const QString &relative) const { return folder.path() + QLatin1Char('/') + relative; }

    eventtest::ProgramFolderFixture folder;
    korva::MsgBoxRecorder boxes;
};
