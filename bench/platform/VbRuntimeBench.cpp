// Number conversions run for every reading, every chart point and every
// exported row; these measure their cost.
#include "platform/ProgramFolder.h"
#include "platform/VbRuntime.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korva;

static void BM_Val(benchmark::State &state)
{
    // The fields cover a plain number, a leading space, a leading zero, a trailing unit and
    // letters alone; five per pass, as SetItemsProcessed counts.
    const QString fields[] = {QStringLiteral("230.0"), QStringLiteral(" 49.9"), QStringLiteral("013"),
                              QStringLiteral("27.5V"), QStringLiteral("abc")};
    double sum = 0;
    for (auto _ : state) {
        for (const QString &f : fields)
            sum += vb::Val(f);
    }
    // Using the sum keeps the conversions from being dropped as unused work.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_Val);

static void BM_NumText(benchmark::State &state)
{
    const float values[] = {230.0f, 49.9f, 13.3f, 0.1f, -999.0f};
    qsizetype length = 0;
    for (auto _ : state) {
        for (float v : values)
            length += vb::NumText(v).size();
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_NumText);

static void BM_ResolveMixedCase(benchmark::State &state)
{
    QTemporaryDir dir;
    // The folder is created as "Image" but looked up as "image", so each resolve meets a name that
    // differs only in case.
    QDir(dir.path()).mkpath(QStringLiteral("Image"));
    ProgramFolder::setPath(dir.path());
    qsizetype length = 0;
    for (auto _ : state)
        length += ProgramFolder::resolve(QStringLiteral("\\image\\Ico1.ico")).size();
    benchmark::DoNotOptimize(length);
    // The temporary folder is removed on return, so the path is cleared rather than left pointing
    // at it.
    ProgramFolder::setPath(QString());
}
BENCHMARK(BM_ResolveMixedCase);
