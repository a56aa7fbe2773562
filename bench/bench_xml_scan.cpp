// Loading an element with very many attributes: the check for an attribute given twice must take
// time in proportion to the tag's length. Target (reported, not asserted): loading takes a small
// multiple of the parser alone at every size, from 50,000 to 1,000,000 attributes.
#include "support/xmltools.h"

#include <QByteArray>
#include <pugixml.hpp>
#include <benchmark/benchmark.h>

namespace {

QByteArray wideElement(int attributes)
{
    QByteArray text = "<a";
    text.reserve(qsizetype(attributes) * 14);
    for (int k = 0; k < attributes; ++k)
        text += " x" + QByteArray::number(k) + "=\"1\"";
    return text + "/>";
}

void BM_LoadManyAttributes(benchmark::State &state)
{
    const int attributes = int(state.range(0));
    const QByteArray text = wideElement(attributes);
    for (auto _ : state) {
        TXMLDocument document;
        document.LoadFromText(text);
        benchmark::DoNotOptimize(document.DocumentElement());
    }
    state.counters["attributes/s"] = benchmark::Counter(double(attributes), benchmark::Counter::kIsIterationInvariantRate);
}

/// The parser alone on the same text, for the share the check adds.
void BM_BareParseManyAttributes(benchmark::State &state)
{
    const QByteArray text = wideElement(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.constData(), size_t(text.size())));
    }
}

} // namespace

BENCHMARK(BM_BareParseManyAttributes)->Arg(50000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyAttributes)->Arg(50000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
