// The one-block MD5 runs two to four times for every web request (the
// login check and the session gate); target: 63 characters in 2 µs or less.
#include "web/MD5BAS.h"

#include <benchmark/benchmark.h>

static void BM_MD5Hex63(benchmark::State &state)
{
    const QString text = QStringLiteral("e6e68827b523ca18e87ffba6f30f4fafABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    qsizetype length = 0;
    for (auto _ : state)
        length += MD5BAS::MD5Hex(text).size();
    benchmark::DoNotOptimize(length);
}
BENCHMARK(BM_MD5Hex63);
