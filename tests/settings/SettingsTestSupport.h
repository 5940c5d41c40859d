#pragma once
// Helpers of the settings window tests: language rows that name themselves,
// a window shown and active, and the controller loaded in this process from
// a temporary program folder, as the program has it when a window opens.

#include "TestProgram.h"

#include "platform/forms/Form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace settingstest {

// Every language row n reads "R<n>", so a test sees which row a window
// shows; the lists of the language routine follow at its next call.
void markLanguageRows();
QString row(int n);

// Shows the window and waits until it is exposed and active.
void showAndActivate(korva::Form &form);

// The controller (Form12) started in this process from a temporary program
// folder whose config.kvx holds valid settings, saved once by the program
// so that a later save differs only where a setting changed.
class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // config.kvx, one entry a line (line n at index n - 1).
    QStringList configLines() const { return program.configLines(); }

    korva::testing::TestProgram program;
    QStringList savedLines;
    // Each caption the port search shows ("USB", "COM1", ...), in order;
    // onSearchCaption runs at each.
    QStringList searchCaptions;
    bool searchEnded = false;
    std::function<void(const QString &)> onSearchCaption;
    // Runs where the search shows its panel on the main window.
    std::function<void()> onSearchShow;
};

} // namespace settingstest
