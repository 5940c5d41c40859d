/*
 * Gives the alert window tests a shared fixture. SetUp resets program state to a fixed clock time
 * and then saves the settings, so `savedLines` holds the starting config.kvx that each test
 * compares `configLines()` against. TearDown waits for watched runs to finish, then resets the
 * forms.
 */
#include "AlertTestSupport.h"

#include "WaitFor.h"

#include "core/DataCenterConfig.h"
#include "platform/WatchedRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace settingstest {

void AlertWindowTest::SetUp()
{
    eventtest::resetProgramState(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    markLanguageRows();
    saveBaseline();
}

void AlertWindowTest::saveBaseline()
{
    // Written first, so the baseline matches the current settings as the program saves them.
    DataCenter::SaveConfig();
    savedLines = configLines();
}

void AlertWindowTest::replaceProgram(const QString &name, const QByteArray &body) const
{
    QFile script(QDir(folder.path()).filePath(name));
    script.remove();
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
}

void AlertWindowTest::TearDown()
{
    // A test's run still under way ends here, not in the next test.
    waitFor([] { return korva::WatchedRun::running() == 0; });
    QApplication::processEvents();
    korva::forms().reset();
    QApplication::processEvents();
}

QStringList AlertWindowTest::configLines() const
{
    QFile file(DataCenter::ConfigPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file ending in CRLF leaves an empty last element, which is removed; an empty file
    // therefore yields an empty list.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();   // after the last line's end
    return lines;
}

void AlertWindowTest::clickCell(korva::FlexGrid *grid, int row, int col)
{
    // Grid rows and columns include the fixed ones, but model indexes do not: with one fixed row,
    // row 1 is model row 0.
    const QRect cell = grid->visualRect(grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

} // namespace settingstest
