// Scanner costs on large pages: the six extractions of a quote refresh on a
// 1 MB page, the symbol look-up's reversed scan, and ReverseText of 1 and 8 MB.
#include "web/scanners.h"

#include <benchmark/benchmark.h>

using namespace brivana;

namespace {

// The labels one refresh extracts; "Change:" lies in the table but is not asked for, so each
// iteration runs six ExtractAfter calls over the same page.
const char* const kLabels[] = {
    "Last Trade:", "Trade Time:", "Bid:", "Ask:", "Volume:", "Prev Close:"};

const QString kQuoteTable = "<table class=\"quote\">\n"
                            "<tr><td>Last Trade:</td><td>52.31</td></tr>\n"
                            "<tr><td>Trade Time:</td><td>15:41:05</td></tr>\n"
                            "<tr><td>Change:</td><td>+0.42 (+0.81%)</td></tr>\n"
                            "<tr><td>Prev Close:</td><td>51.89</td></tr>\n"
                            "<tr><td>Bid:</td><td>52.30</td></tr>\n"
                            "<tr><td>Ask:</td><td>52.32</td></tr>\n"
                            "<tr><td>Volume:</td><td>1,234,567</td></tr>\n"
                            "</table>\n";

// About `chars` characters of portal-like markup, with the quote table at
// `tableAt` (0 = top, 1 = bottom) and a look-up line near the end.
QString MakePage(qsizetype chars, double tableAt) {
    QString filler;
    // Rows are appended until the filler reaches at least `chars`; the truncate below cuts it
    // back, possibly mid-tag.
    for (int i = 0; filler.size() < chars; ++i) {
        filler += QStringLiteral("<tr><td class=\"hl\"><a href=\"/news/%1\">Markets close mixed as "
                                 "traders weigh rates</a></td><td>%2 min ago</td></tr>\n")
                      .arg(i)
                      .arg(i % 60);
    }
    // Leaves room for the table, so filler plus table is `chars` characters; the look-up line then
    // adds its own length on top.
    filler.truncate(chars - kQuoteTable.size());
    QString page = filler;
    // The offset scales the filler length: 0.5 on 1,000,000 characters inserts the table near
    // character 500,000, and 1.0 puts it after all the filler but before the look-up line.
    page.insert(static_cast<qsizetype>(static_cast<double>(filler.size()) * tableAt), kQuoteTable);
    page += "<p><b>Acme Widgets Inc</b></p><small><b> (NYSE:ACW)</b></small>";
    return page;
}

void QuoteRefreshScan(benchmark::State& state, double tableAt) {
    const QString page = MakePage(1'000'000, tableAt);
    for (auto _ : state) {
        for (const char* label : kLabels) {
            QString value = ExtractAfter(page, QLatin1String(label), ">", "<");
            benchmark::DoNotOptimize(value);
        }
    }
    // QString holds UTF-16, two bytes a character; the page is counted once per iteration although
    // six scans run over it.
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}
// 0.02 still leaves about 20,000 filler characters above the table.
BENCHMARK_CAPTURE(QuoteRefreshScan, table_at_top_1MB, 0.02)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(QuoteRefreshScan, table_in_middle_1MB, 0.5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(QuoteRefreshScan, table_at_end_1MB, 1.0)->Unit(benchmark::kMicrosecond);

void LookupScan(benchmark::State& state) {
    const QString page = MakePage(1'000'000, 0.5);
    for (auto _ : state) {
        // Each iteration also reverses the whole 1 MB page, so ReverseText's cost is part of this
        // figure.
        const QString market = ExtractLettersAfter(page, "<small><b>", "(", ":");
        const QString name =
            ReverseText(ExtractAfter(ReverseText(page), ":" + ReverseText(market) + "(", "<", ">"));
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(LookupScan)->Name("LookupScan_1MB")->Unit(benchmark::kMicrosecond);

void Reverse(benchmark::State& state) {
    // The argument is the page length in characters: 1,000,000 or 8,000,000.
    const QString text = MakePage(state.range(0), 0.5);
    for (auto _ : state) {
        QString reversed = ReverseText(text);
        benchmark::DoNotOptimize(reversed);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(Reverse)
    ->Name("ReverseText")
    ->Arg(1'000'000)
    ->Arg(8'000'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
