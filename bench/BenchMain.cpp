#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Every benchmark binary runs with a QApplication set up as the program sets
// its own (offscreen unless a platform is named), and its power-off command
// points at the test recorder: a benchmark never powers the machine off.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVA_POWEROFF_COMMAND", KORVA_POWEROFF_RECORDER);
    QApplication app(argc, argv);
    korva::prepareApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Windows the benchmarks left go while the application still runs, not
    // with a benchmark's static fixture after it.
    korva::forms().reset();
    return 0;
}
