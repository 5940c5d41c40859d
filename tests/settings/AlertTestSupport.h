#pragma once
// The e-mail and SMS alert windows' tests: a program folder with recording
// Sendrel and TXTSEND stubs (eventtest::ProgramFolderFixture), the real
// config.kvx saved once at the start, message boxes recorded, and clicks
// on the grid's cells.

#include "../core/EventsFixture.h"
#include "SettingsTestSupport.h"

#include "platform/MsgBox.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace settingstest {

class AlertWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    template<class Window> Window &open()
    {
        Window &window = korva::form<Window>();
        showAndActivate(window);
        return window;
    }
    // config.kvx, one entry a line (line n at index n - 1).
    QStringList configLines() const;
    // Saves the settings as they are now as the test's starting file.
    void saveBaseline();
    // A left click in the middle of a grid cell (row 0 holds the titles).
    static void clickCell(korva::FlexGrid *grid, int row, int col);
    // Puts a shell script of this body in the program folder in place of a
    // stub.
    void replaceProgram(const QString &name, const QByteArray &body) const;

    eventtest::ProgramFolderFixture folder;
    korva::MsgBoxRecorder boxes;
    // config.kvx as the program saved it at the start.
    QStringList savedLines;
};

} // namespace settingstest
