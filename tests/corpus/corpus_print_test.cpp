// Prints every file of the office suite's RTF regression set with `qn --print-pdf` and compares
// the pages with that suite's own PDF of the file: the words (F1 of the two word multisets) and
// where lines start (the share of the reference's lines whose first word starts a line of ours
// at the same distance from the left margin, within kLineSlack points). Each figure must stay at
// or above its floor in corpus_floors.txt; the figures are printed in that file's format, so a
// change that improves them can raise the floors (today's figure minus kFloorTolerance).
// The file qn saves is printed too: read again, it must give the same words as the original.

#include <gtest/gtest.h>

#include "printwords.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>

namespace {

using namespace printwords;

constexpr double kQnLeftMargin = 36.0;     // the view's half inch, in points
constexpr double kDefaultLeftMargin = 72;  // the suite's when a file states none: an inch
constexpr double kLineSlack = 2.0;         // points
constexpr double kFloorTolerance = 0.02;
constexpr int kLineSearch = 40;  // lines of ours looked at for each line of the reference

struct Figures {
    double wordF1 = 0, lineStarts = 0;
    double savedWordF1 = 0;  // of the file qn saved, printed
};

double fileLeftMargin(const QByteArray& rtf)
{
    static const QRegularExpression margin(QStringLiteral(R"(\\margl(?:sxn)?(-?\d+))"));
    const auto m = margin.match(QString::fromLatin1(rtf));
    return m.hasMatch() ? m.captured(1).toDouble() / 20.0 : kDefaultLeftMargin;
}

bool measure(const QDir& corpus, const QString& base, const QString& out, Figures* figures,
             QString* error)
{
    const QString rtf = corpus.filePath(base + ".rtf");
    const QString pdf = QDir(out).filePath(base + ".pdf");
    printAsOfReference(corpus.filePath(base + ".lo.pdf"));
    if (!run(QStringLiteral(QN_EXECUTABLE), {"--print-pdf", pdf, rtf}, nullptr, error))
        return false;
    QByteArray text, ourBoxes, theirBoxes;
    if (!run("pdftotext", {"-enc", "UTF-8", pdf, "-"}, &text, error) ||
        !run("pdftotext", {"-bbox-layout", pdf, "-"}, &ourBoxes, error) ||
        !run("pdftotext", {"-bbox-layout", corpus.filePath(base + ".lo.pdf"), "-"}, &theirBoxes,
             error))
        return false;
    figures->wordF1 = wordF1(QString::fromUtf8(text),
                             QString::fromUtf8(contents(corpus.filePath(base + ".lopdf.txt"))));
    figures->lineStarts = lineAgreement(
        printwords::lineStarts(ourBoxes, kQnLeftMargin),
        printwords::lineStarts(theirBoxes, fileLeftMargin(contents(rtf))), kLineSlack, kLineSearch);
    const QString saved = QDir(out).filePath(base + ".saved.rtf");
    const QString savedPdf = QDir(out).filePath(base + ".saved.pdf");
    QByteArray savedText;
    if (!run(QStringLiteral(QN_EXECUTABLE), {"--save-as", saved, rtf}, nullptr, error) ||
        !run(QStringLiteral(QN_EXECUTABLE), {"--print-pdf", savedPdf, saved}, nullptr, error) ||
        !run("pdftotext", {"-enc", "UTF-8", savedPdf, "-"}, &savedText, error))
        return false;
    figures->savedWordF1 =
        wordF1(QString::fromUtf8(savedText),
               QString::fromUtf8(contents(corpus.filePath(base + ".lopdf.txt"))));
    return true;
}

// corpus_floors.txt: "NAME WORD_F1 LINE_STARTS" per line; '#' starts a comment.
QHash<QString, Figures> readFloors(QString* error)
{
    QHash<QString, Figures> floors;
    QList<printwords::FloorLine> lines;
    if (!printwords::floorLines(QStringLiteral(QN_CORPUS_FLOORS), &lines, error)) return floors;
    for (const printwords::FloorLine& l : lines) {
        const QStringList& fields = l.fields;
        bool f1Ok = false, linesOk = false;
        if (fields.size() == 3)
            floors[fields[0]] = {fields[1].toDouble(&f1Ok), fields[2].toDouble(&linesOk)};
        if (!f1Ok || !linesOk) {
            *error = QStringLiteral("%1:%2: expected NAME WORD_F1 LINE_STARTS")
                         .arg(QStringLiteral(QN_CORPUS_FLOORS))
                         .arg(l.number);
            return {};
        }
    }
    return floors;
}

TEST(CorpusPrint, EveryFilePrintsAtLeastAsCloseToTheReferenceAsItsFloor)
{
    const QDir corpus(QStringLiteral(QN_LO_CORPUS));
    if (!corpus.exists()) GTEST_SKIP() << "no corpus at " << QN_LO_CORPUS;
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QString error;
    const QHash<QString, Figures> floors = readFloors(&error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());

    const QStringList files = corpus.entryList({"*.rtf"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    double f1Sum = 0, linesSum = 0;
    std::printf("# name word-F1 line-starts (floors: these minus %.2f)\n", kFloorTolerance);
    for (const QString& name : files) {
        const QString base = name.chopped(4);
        SCOPED_TRACE(qPrintable(base));
        Figures f;
        if (!measure(corpus, base, out.path(), &f, &error)) {
            ADD_FAILURE() << qPrintable(error);
            continue;
        }
        std::printf("%s %.3f %.3f  # saved and read again: %.3f\n", qPrintable(base), f.wordF1,
                    f.lineStarts, f.savedWordF1);
        f1Sum += f.wordF1;
        linesSum += f.lineStarts;
        const auto floor = floors.constFind(base);
        if (floor == floors.constEnd()) {
            ADD_FAILURE() << "no floor in corpus_floors.txt";
            continue;
        }
        EXPECT_GE(f.wordF1, floor->wordF1) << "word agreement fell below its floor";
        EXPECT_GE(f.lineStarts, floor->lineStarts) << "line starts fell below their floor";
        EXPECT_GE(f.savedWordF1, f.wordF1 - kFloorTolerance)
            << "the saved file, read again, lost words the original printed";
    }
    std::printf("# mean %.3f %.3f over %lld files\n", f1Sum / files.size(), linesSum / files.size(),
                qlonglong(files.size()));
}

}  // namespace
