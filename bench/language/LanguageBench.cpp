// A language change as the chooser makes it: the 315 rows of one language
// read from the installed LangData.db, the common lists filled, the chooser
// window built and unloaded again; and the common lists alone, which every
// window's load refills.
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "platform/ProgramFolder.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_Loadlanguage(benchmark::State &state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("database"));
    QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                folder.filePath(QStringLiteral("database/LangData.db")));
    korva::ProgramFolder::setPath(folder.path());
    qint16 index = 0;
    for (auto _ : state) {
        korva::form<Form7>().Loadlanguage(index);
        index = qint16((index + 1) % 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (language::LangText[48].isEmpty())
        state.SkipWithError("the language table did not load");
    korva::ProgramFolder::setPath(QString());
}
BENCHMARK(BM_Loadlanguage)->Unit(benchmark::kMillisecond);

void BM_CommonLists(benchmark::State &state)
{
    for (int n = 0; n < language::LangTextCount; ++n)
        language::LangText[n] = QStringLiteral("text of row %1").arg(n);
    for (auto _ : state)
        language::SetLanguageText(0);
}
BENCHMARK(BM_CommonLists)->Unit(benchmark::kMicrosecond);

} // namespace
