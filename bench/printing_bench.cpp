// How long printing takes, from the document to a whole PDF file. Targets: a paragraph of
// 190 KB within 2 s, sixteen nested tables within 1 s; 150,000 short paragraphs and a table of
// 200,000 rows print whole (they once printed blank). Printing grows with the length alone:
// formatted text with tables and pictures of 1 to 100 MB (50 and 100 MB when QN_BENCH_LARGE
// is set), and one paragraph of 0.5 to 4 million characters, take time in proportion.
#include <iterator>

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "print/printdocument.h"
#include "rtf/rtf.h"

namespace {

// Two paragraphs give "{\rtf1 paragraph 0\par\nparagraph 1\par\n}"; a count of 0 still gives a
// complete, empty RTF group.
QByteArray paragraphs(int count)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i) rtf += "paragraph " + QByteArray::number(i) + "\\par\n";
    return rtf + "}";
}

// Each row repeats its own \trowd with cell edges at 2000 and 4000 twips, so no row relies on the
// definition of the one before.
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
    // The loop overshoots by less than one word and the cut below brings the text to exactly
    // `bytes`. The text is plain ASCII, so cutting inside a word splits no character.
    for (int i = 0; text.size() < bytes; ++i) text += "word" + QByteArray::number(i) + ' ';
    text.truncate(bytes);
    return "{\\rtf1 " + text + "\\par}";
}

// Only \itap carries the depth: the text stays equally short for 8 or 16 levels, so time that
// grows with depth comes from the nesting and not from more input.
QByteArray nestedTables(int depth)
{
    return "{\\rtf1 \\pard\\intbl\\itap" + QByteArray::number(depth) +
           " x\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\row}";
}

// A small picture as the RTF hex of a PNG file.
QByteArray picture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw24\\pich16\\picwgoal480\\pichgoal320 " + png.toHex() + "}";
}

// `bytes` of RTF: paragraphs of bold, italic, coloured and larger runs, some indented or
// centred, a table of three columns after every 40 and a picture in every 25th.
QByteArray formattedDocument(qsizetype bytes)
{
    static const char* const words[] = {"print", "the",   "pages", "of",     "a",      "long",
                                        "text",  "with",  "its",   "tables", "and",    "pictures",
                                        "in",    "order", "while", "fonts",  "colours"};
    const QByteArray image = picture();
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                     "{\\f1\\fswiss Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\n";
    rtf.reserve(bytes + 4096);
    unsigned next = 1;
    for (int n = 1; rtf.size() < bytes; ++n) {
        rtf += n % 7 == 0   ? "\\pard\\qc\\sa120 "
               : n % 3 == 0 ? "\\pard\\li720\\fi-360 "
                            : "\\pard ";
        for (int run = 0; run < 5; ++run) {
            QByteArray text;
            for (int w = 0; w < 6; ++w, next = next * 1103515245u + 12345u)
                text += words[(next >> 16) % std::size(words)] + QByteArray(" ");
            static const char* const formats[] = {"{\\b ", "{\\i\\f1 ", "{\\cf1\\fs28 ", "{"};
            rtf += formats[run % 4] + text + "}";
        }
        if (n % 25 == 0) rtf += image;
        rtf += "\\par\n";
        if (n % 40 == 0) {
            for (int row = 0; row < 4; ++row) {
                rtf += "\\trowd\\trgaph108\\clbrdrb\\brdrs\\cellx3000\\cellx6000\\cellx9000";
                for (int cell = 0; cell < 3; ++cell)
                    rtf += "\\pard\\intbl cell " + QByteArray::number(row * 3 + cell) + "\\cell";
                rtf += "\\row\n";
            }
        }
    }
    return rtf + '}';
}

void print(benchmark::State& state, const QByteArray& rtf)
{
    QTextDocument doc;
    rtf::read(rtf, doc);
    doc.documentLayout();  // the edit's document has one, laid out as far as it was shown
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

void BM_PrintFormattedDocument(benchmark::State& state)
{
    print(state, formattedDocument(qsizetype(state.range(0)) << 20));
    state.counters["MB"] = double(state.range(0));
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

// Lengths in MB.
BENCHMARK(BM_PrintFormattedDocument)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int mb : {1, 10, 20}) b->Arg(mb);
        if (qEnvironmentVariableIsSet("QN_BENCH_LARGE"))
            for (int mb : {50, 100}) b->Arg(mb);
    })
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_PrintParagraphs)->Arg(150000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintTableRows)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintLongParagraph)
    ->Arg(180 << 10)
    ->Arg(190 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// One paragraph of 0.5, 1, 2 and 4 million characters.
BENCHMARK(BM_PrintLongParagraph)
    ->Arg(500000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_PrintNestedTables)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);
