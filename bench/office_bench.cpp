// How long qn takes to open and save a Word document of 10 MB, beside the same document as RTF
// and as ODT: the benchmarks' ordinary text (bench/rtfsample.h) with pictures enough to make
// the DOCX 10 MB, as a mailed report is. Opening is reading the file's bytes into the document
// model; saving, making the file's bytes from it. `office_bench --sample DIR` writes the
// document as sample.docx, sample.odt and sample.rtf for bench/office_compare.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "bench/rtfsample.h"
#include "office/office.h"
#include "rtf/rtf.h"

namespace {

constexpr qsizetype kDocxBytes = 10'000'000;

// A picture that does not compress: the same bytes on every run.
QImage noise(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 x = seed * 2654435761u + 1;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int i = 0; i < side; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            line[i] = 0xFF000000u | (x & 0xFFFFFF);
        }
    }
    return image;
}

// The document: a megabyte of RTF text, then a picture after every tenth paragraph until its
// DOCX is 10 MB.
struct Sample {
    QByteArray docx, odt, rtf;
};

const Sample& sample()
{
    static const Sample s = [] {
        QTextDocument doc;
        rtf::read(richDocument(1'000'000), doc);
        QByteArray docx;
        for (int n = 0; docx.size() < kDocxBytes; ++n) {
            QTextCursor cursor(doc.findBlockByNumber(qMin(n * 10, doc.blockCount() - 1)));
            cursor.movePosition(QTextCursor::EndOfBlock);
            const QString name = QStringLiteral("bench:%1").arg(n);
            doc.addResource(QTextDocument::ImageResource, QUrl(name), noise(256, quint32(n)));
            QTextImageFormat image;
            image.setName(name);
            image.setWidth(128);
            image.setHeight(128);
            cursor.insertImage(image);
            if (n % 8 == 7 || n == 0) office::writeDocx(doc, &docx, nullptr);
        }
        Sample made;
        made.docx = docx;
        office::writeOdt(doc, &made.odt, nullptr);
        made.rtf = rtf::write(doc);
        return made;
    }();
    return s;
}

enum Format { Docx, Odt, Rtf };

void read(Format format, const QByteArray& bytes, QTextDocument& doc)
{
    if (format == Docx) office::readDocx(bytes, doc, nullptr);
    if (format == Odt) office::readOdt(bytes, doc, nullptr);
    if (format == Rtf) rtf::read(bytes, doc);
}

const QByteArray& bytesOf(Format format)
{
    return format == Docx ? sample().docx : format == Odt ? sample().odt : sample().rtf;
}

void BM_Open(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const QByteArray& bytes = bytesOf(format);
    for (auto _ : state) {
        QTextDocument doc;
        read(format, bytes, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(QStringLiteral("%1 MB").arg(bytes.size() / 1e6, 0, 'f', 1).toStdString());
}

void BM_Save(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    QTextDocument doc;
    read(format, bytesOf(format), doc);
    QByteArray out;
    for (auto _ : state) {
        if (format == Docx) office::writeDocx(doc, &out, nullptr);
        if (format == Odt) office::writeOdt(doc, &out, nullptr);
        if (format == Rtf) out = rtf::write(doc);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * out.size());
}

void formats(benchmark::internal::Benchmark* b)
{
    b->ArgName("docx0_odt1_rtf2")->Arg(Docx)->Arg(Odt)->Arg(Rtf);
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_Open)->Apply(formats);
BENCHMARK(BM_Save)->Apply(formats);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--sample") == 0) {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        for (auto [name, bytes] : {std::pair{"sample.docx", &sample().docx},
                                   {"sample.odt", &sample().odt},
                                   {"sample.rtf", &sample().rtf}}) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
                std::fprintf(stderr, "office_bench: %s: cannot write the sample\n",
                             qPrintable(file.fileName()));
                return 1;
            }
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
