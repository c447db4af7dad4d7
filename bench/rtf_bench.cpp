// How long the RTF codec takes to read a document into a QTextDocument and to write it back, on
// an ordinary document (paragraphs of a few runs each, some bold, italic, in another font or
// colour, some indented or centred), and on inputs that stress the document's layout: nested
// tables and a very long run of empty paragraphs. Targets: reading and writing 10 MB together
// within 0.4 s (`qn --save-as` does both; `rtf_bench --sample FILE` writes that document for it),
// 16 nested tables open within 1 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextDocument>

#include "rtf/rtf.h"

namespace {

QByteArray richDocument(qsizetype bytes)
{
    static const char* const words[] = {"the",   "editor", "compresses", "text",   "into",
                                        "one",   "line",   "of",         "digits", "and",
                                        "back",  "again",  "while",      "fonts",  "colours",
                                        "tables", "stay"};
    QRandomGenerator random(1);
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
        "{\\f2\\fmodern Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\n";
    rtf.reserve(bytes + 4096);
    for (int n = 1; rtf.size() < bytes; ++n) {
        rtf += n % 7 == 0 ? "\\pard\\qc\\sb120\\sa120 " : n % 3 == 0 ? "\\pard\\li720\\fi-360 "
                                                                     : "\\pard ";
        for (int run = int(random.bounded(3, 9)); run > 0; --run) {
            QByteArray text;
            for (int w = int(random.bounded(3, 16)); w > 0; --w) {
                if (!text.isEmpty()) text += ' ';
                text += words[random.bounded(int(std::size(words)))];
            }
            switch (random.bounded(6)) {
            case 0: rtf += "{\\b " + text + "} "; break;
            case 1: rtf += "{\\i\\f1 " + text + "} "; break;
            case 2: rtf += "{\\cf1\\fs28 " + text + "} "; break;
            default: rtf += text + ' '; break;
            }
        }
        rtf += "\\par\n";
    }
    return rtf + '}';
}

// Reads and lays out, as opening a document in a window does.
void readAndLayOut(const QByteArray& rtf)
{
    QTextDocument doc;
    rtf::read(rtf, doc);
    doc.setTextWidth(800);
    benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
}

void BM_Read(benchmark::State& state)
{
    const QByteArray rtf = richDocument(state.range(0) * 1000);
    for (auto _ : state) {
        QTextDocument doc;
        rtf::read(rtf, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_Write(benchmark::State& state)
{
    QTextDocument doc;
    rtf::read(richDocument(state.range(0) * 1000), doc);
    qsizetype written = 0;
    for (auto _ : state) written = rtf::write(doc).size();
    state.SetBytesProcessed(state.iterations() * written);
}

// What `qn --save-as` does with the document's text.
void BM_ReadWrite(benchmark::State& state)
{
    const QByteArray rtf = richDocument(state.range(0) * 1000);
    for (auto _ : state) {
        QTextDocument doc;
        rtf::read(rtf, doc);
        benchmark::DoNotOptimize(rtf::write(doc).size());
    }
}

// Tables nested `depth` deep around one character.
void BM_NestedTables(benchmark::State& state)
{
    const QByteArray rtf = "{\\rtf1 \\pard\\intbl\\itap" + QByteArray::number(state.range(0))
                           + " x\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\row}";
    for (auto _ : state) readAndLayOut(rtf);
}

// Megabytes of nothing but \par.
void BM_EmptyParagraphs(benchmark::State& state)
{
    const QByteArray rtf = "{\\rtf1 " + QByteArray("\\par").repeated(state.range(0) * 250000) + '}';
    for (auto _ : state) readAndLayOut(rtf);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_Read)->Apply(sizes);
BENCHMARK(BM_Write)->Apply(sizes);
BENCHMARK(BM_ReadWrite)->Apply(sizes);
BENCHMARK(BM_NestedTables)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmptyParagraphs)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--sample") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly) || file.write(richDocument(10'000'000)) < 0) {
            std::fprintf(stderr, "rtf_bench: %s: cannot write the sample\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
