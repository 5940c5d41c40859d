// Korva (and Quenlo, the same program under another name): the UPS monitor.
// The hidden controller window runs the whole start-up when it loads.

#include "core/Form12.h"
#include "history/HistoryForms.h"
#include "mainwindow/CoreLanguage.h"
#include "mainwindow/Form1.h"
#include "mainwindow/MainWindowForms.h"
#include "platform/LocalZone.h"
#include "platform/PowerOff.h"
#include "platform/ProgramFolder.h"
#include "platform/QtMessages.h"
#include "platform/QueuedOutput.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"
#include "scheduler/SchedulerStart.h"
#include "settings/SettingsForms.h"
#include "web/WebCore.h"

#include <QIcon>
#include <cstdlib>

namespace {

// Without a display (the service, a console log-in) Qt's windowing would
// refuse to start; the monitor then runs on the offscreen platform.
void chooseHeadlessPlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char **argv)
{
    korva::QueuedOutput::setUpStandardStreams();
    korva::QtMessages::keepKnownHarmlessOut();
    korva::PowerOff::keepReserve();
    korva::LocalZone::pin();
    chooseHeadlessPlatform();
    korva::chooseEventLoop();
    // Closing the main window never ends the monitor (only the orderly end
    // does), the program's fonts are set, and an exception escaping an event
    // goes to the error list instead of ending the monitor.
    korva::Application app(argc, argv);
    QApplication::setWindowIcon(QIcon(korva::ProgramFolder::resolve(QStringLiteral("\\Image\\ico1.ico"))));

    language::connectCore(Form12::hooks());
    mainwindow::registerForms();
    scheduler::connectCore(Form12::hooks());
    scheduler::registerForms();
    settings::registerForms();
    history::registerForms();
    web::connectCore(Form12::hooks());
    Form12::hooks().searchPanel = Form1::SearchPanel();
    korva::form<Form12>();
    return app.exec();
}
