/*
 * Runs the settings tests' shared setup. ControllerFixture::SetUp writes a config.kvx with chosen
 * values and points the process at the temporary folder. It then clears the readings, marks the
 * language rows and routes the controller's search panel hooks into the fixture's fields before
 * Form12 is created. TearDown resets the form registry, closes the database and puts empty hooks
 * back, so a later test sees none of this one's captures.
 */
#include "SettingsTestSupport.h"
#include "WaitFor.h"

#include "core/DataCenterConfig.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Form12.h"
#include "mainwindow/Language.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QTest>

namespace settingstest {

void markLanguageRows()
{
    for (int n = 0; n < language::LangTextCount; ++n)
        language::LangText[n] = row(n);
}

QString row(int n)
{
    return QStringLiteral("R%1").arg(n);
}

void showAndActivate(korva::Form &form)
{
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, GenerousWaitMs));
    QApplication::processEvents();
}

void ControllerFixture::SetUp()
{
    program.writeConfig(false, 0);
    QStringList lines = program.configLines();
    // Delays 5 and 10, web server on at 1888 with two passwords, shutdown
    // times 5 and 10 after a power failure, 2 and 4 on battery low.
    const std::pair<int, const char *> values[] = {{3, "5"},  {4, "10"}, {6, "1888"}, {7, "T"},
                                                   {8, "login1"}, {9, "control1"}, {49, "5"}, {50, "10"},
                                                   {51, "2"}, {52, "4"}};
    for (const auto &[line, value] : values)
        lines[line - 1] = QString::fromLatin1(value);
    // Each line ends in CRLF, the last one included.
    program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    program.applyEnvironment();
    DataCenter::UPSReadings = DataCenter::UPSReadingsRecord{};
    markLanguageRows();
    // The hooks capture this, so TearDown must replace them before the fixture is destroyed.
    Form12::hooks().searchPanel.setCaption = [this](const QString &caption) {
        searchCaptions << caption;
        if (onSearchCaption)
            onSearchCaption(caption);
    };
    Form12::hooks().searchPanel.hide = [this] { searchEnded = true; };
    Form12::hooks().searchPanel.show = [this] {
        if (onSearchShow)
            onSearchShow();
    };
    // Created only after the hooks are in place.
    korva::form<Form12>();
    DataCenter::SaveConfig();
    savedLines = program.configLines();
}

void ControllerFixture::TearDown()
{
    korva::forms().reset();
    DataCenter::CloseDatabase();
    Form12::hooks() = ControllerHooks{};
    QApplication::processEvents();
}

} // namespace settingstest
