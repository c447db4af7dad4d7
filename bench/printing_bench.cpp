// How long printing takes, from the document to a whole PDF file. Targets: a paragraph of
// 190 KB within 2 s, sixteen nested tables within 1 s; 150,000 short paragraphs and a table of
// 200,000 rows print whole (they once printed blank).
#include <benchmark/benchmark.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "print/printdocument.h"
#include "rtf/rtf.h"

namespace {

QByteArray paragraphs(int count)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i) rtf += "paragraph " + QByteArray::number(i) + "\\par\n";
    return rtf + "}";
}

QByteArray rows(int count)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i)
        rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl r" + QByteArray::number(i) +
               "\\cell x\\cell\\row\n";
    return rtf + "}";
}

QByteArray longParagraph(int bytes)
{
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i) text += "word" + QByteArray::number(i) + ' ';
    text.truncate(bytes);
    return "{\\rtf1 " + text + "\\par}";
}

QByteArray nestedTables(int depth)
{
    return "{\\rtf1 \\pard\\intbl\\itap" + QByteArray::number(depth) +
           " x\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\row}";
}

void print(benchmark::State& state, const QByteArray& rtf)
{
    QTextDocument doc;
    rtf::read(rtf, doc);
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("out.pdf"));
        QString error;
        if (!print::printDocument(doc, printer, print::TwipsMargins{720, 720, 720, 720}, &error))
            state.SkipWithError(qPrintable(error));
    }
}

void BM_PrintParagraphs(benchmark::State& state) { print(state, paragraphs(int(state.range(0)))); }
void BM_PrintTableRows(benchmark::State& state) { print(state, rows(int(state.range(0)))); }
void BM_PrintLongParagraph(benchmark::State& state)
{
    print(state, longParagraph(int(state.range(0))));
}
void BM_PrintNestedTables(benchmark::State& state)
{
    print(state, nestedTables(int(state.range(0))));
}

}  // namespace

BENCHMARK(BM_PrintParagraphs)->Arg(150000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintTableRows)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintLongParagraph)
    ->Arg(180 << 10)
    ->Arg(190 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PrintNestedTables)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);
