// The settings and alert windows against the controller started in this
// process from a temporary program folder (its config.kvx on the machine's
// disk, a Sendrel stub that exits at once):
//  - OK of the settings window through to its close, without message boxes
//    (checks, stores, port switch, config.kvx written with fsync and rename);
//  - loading the settings window with its port listing (16 mapped ports,
//    8 of them present) until it is shown;
//  - one change of the SMS editor at 160 characters (length rule, cell);
//  - one alert mail started on the user-interface thread (the wait for its
//    end, which the event loop sees later, is not timed);
//  - one alert SMS started on the user-interface thread, its line handed
//    over on standard input (a TXTSEND stub that exits at once).

#include "TestProgram.h"

#include "core/Form12.h"
#include "platform/MsgBox.h"
#include "platform/WatchedRun.h"
#include "platform/forms/FormRegistry.h"
#include "settings/Form14.h"
#include "settings/Form5.h"
#include "settings/Form9.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using korva::testing::TestProgram;

namespace {

// The program folder and its controller, shared by every benchmark.
TestProgram &program()
{
    static TestProgram *folder = [] {
        auto *p = new TestProgram;
        p->writeConfig(false, 0);
        QStringList lines = p->configLines();
        // The UPS delay and times above the computer's: lines 4 and 49-52.
        const std::pair<int, const char *> values[] = {{4, "10"}, {49, "2"}, {50, "3"}, {51, "2"}, {52, "4"}};
        for (const auto &[line, value] : values)
            lines[line - 1] = QString::fromLatin1(value);
        p->writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        for (int n = 1; n <= 8; ++n) {
            const QString device = QStringLiteral("tty%1").arg(n);
            p->writeFile(device, QByteArray());
            p->mapPort(n, p->path(device));
        }
        for (const QString &stub : {QStringLiteral("Sendrel"), QStringLiteral("TXTSEND")}) {
            p->writeFile(stub, "#!/bin/sh\nexit 0\n");
            QFile(p->path(stub)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        p->applyEnvironment();
        korva::form<Form12>();
        return p;
    }();
    return *folder;
}

// Lets the event loop see the alert programs started end: each holds its
// process and two handles until then. Not timed.
void reapAlertPrograms()
{
    while (korva::WatchedRun::running() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Deletes unloaded windows, as the program's event loop does; without a
// running loop they would pile up and slow every later fork.
void deleteUnloaded()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Form14 &openSettings()
{
    Form14 &window = korva::form<Form14>();
    window.Show();
    QApplication::processEvents();
    return window;
}

void BM_SettingsOkToClose(benchmark::State &state)
{
    program();
    korva::MsgBoxRecorder boxes;
    int delay = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Form14 &window = openSettings();
        window.Text2(4)->setText(QString::number(delay));
        delay = delay % 8 + 1;
        state.ResumeTiming();
        window.Picture6->onClick();
        state.PauseTiming();
        if (!boxes.prompts().isEmpty() || korva::forms().isLoaded(Form14::Number)) {
            state.SkipWithError("OK did not close the window without a message");
            break;
        }
        deleteUnloaded();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsOkToClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SettingsLoadWithListing(benchmark::State &state)
{
    program();
    for (auto _ : state) {
        Form14 &window = openSettings();
        state.PauseTiming();
        if (window.Combo1->ListCount() != 9) {
            state.SkipWithError("the port box does not list the eight ports");
            break;
        }
        window.Unload();
        deleteUnloaded();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsLoadWithListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmsEditorChangeAt160(benchmark::State &state)
{
    program();
    Form9 &window = korva::form<Form9>();
    window.Show();
    QApplication::processEvents();
    const QString texts[2] = {QString(160, QLatin1Char('a')), QString(160, QLatin1Char('b'))};
    window.MSFlexGrid1->setRow(1);
    window.MSFlexGrid1->setCol(AlertWindow::TextCol);
    window.MSFlexGrid1->onClick();   // opens the editor on the cell
    int k = 0;
    for (auto _ : state) {
        window.Text7->setText(texts[k]);
        k ^= 1;
    }
    if (window.MSFlexGrid1->TextMatrix(1, AlertWindow::TextCol) != window.Text7->Text())
        state.SkipWithError("the cell did not take the text");
    window.Unload();
    deleteUnloaded();
}
BENCHMARK(BM_SmsEditorChangeAt160)->Unit(benchmark::kMicrosecond);

void BM_AlertMailStart(benchmark::State &state)
{
    program();
    korva::form<Form5>();   // the first alert loads the window
    for (auto _ : state) {
        Form5::mailto(QStringLiteral("smtp.example.org"), QStringLiteral("UPS"), QStringLiteral("ups@example.org"),
                      QStringLiteral("Ops"), QStringLiteral("ops@example.org"), QStringLiteral("Power failure"),
                      QStringLiteral("Mains lost"), {});
        state.PauseTiming();
        reapAlertPrograms();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AlertMailStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlertSmsStart(benchmark::State &state)
{
    program();
    korva::form<Form9>();   // the first alert loads the window
    for (auto _ : state) {
        Form9::SendMsg(0, QStringLiteral("office-acct"), QStringLiteral("pa+ss?x"), QStringLiteral("+886912345678"),
                       QStringLiteral("Mains lost"), QString(), QStringLiteral("F"), QStringLiteral("Power failure"), {});
        state.PauseTiming();
        reapAlertPrograms();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AlertSmsStart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
