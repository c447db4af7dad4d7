// How long the RTF codec takes to read a document into a QTextDocument and to write it back, on
// an ordinary document (paragraphs of a few runs each, some bold, italic, in another font or
// colour, some indented or centred), and on inputs that stress the document's layout: nested
// tables and a very long run of empty paragraphs. Targets: reading and writing 10 MB together
// within 0.4 s (`qn --save-as` does both; `rtf_bench --sample FILE` writes that document for it),
// 16 nested tables open within 1 s, a million empty paragraphs (the most a document may hold)
// within 20 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include "bench/rtfsample.h"
#include "rtf/rtf.h"

namespace {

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
    const QByteArray rtf = "{\\rtf1 \\pard\\intbl\\itap" + QByteArray::number(state.range(0)) +
                           " x\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\row}";
    for (auto _ : state) readAndLayOut(rtf);
}

// Megabytes of nothing but \par (4: a million paragraphs, the most a document may hold).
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
BENCHMARK(BM_EmptyParagraphs)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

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
