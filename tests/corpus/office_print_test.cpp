// Prints the DOCX and ODT files in tests/office/files, which the office suite made of RTF files
// of the corpus, with `qn --print-pdf` and compares each with what the suite printed of it: the
// words (NAME.TYPE.words, the suite's PDF through pdftotext) and where lines start
// (NAME.TYPE.lines: "PAGE X WORD" per line, X in points from the page's left margin). Each
// figure must stay at or above its floor in office_print_floors.txt. The file qn saves of each
// must print the words qn printed of the original, and saved again be the same bytes.
// Nothing here needs the suite: only qn and pdftotext.

#include <gtest/gtest.h>

#include "printwords.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace printwords;

constexpr double kQnLeftMargin = 36.0;  // the view's half inch, in points
constexpr double kSavedFloor = 0.99;    // of qn's print of its own file against the original's

struct Floors {
    double words = 1, lines = 1;
};

// office_print_floors.txt: "NAME TYPE WORD_F1 LINE_STARTS" per line.
QHash<QString, Floors> readFloors(QString* error)
{
    QHash<QString, Floors> floors;
    QList<FloorLine> lines;
    if (!floorLines(QStringLiteral(QN_OFFICE_PRINT_FLOORS), &lines, error)) return floors;
    for (const FloorLine& l : lines) {
        const QStringList& f = l.fields;
        bool a = false, b = false;
        if (f.size() == 4) floors[f[0] + u'.' + f[1]] = {f[2].toDouble(&a), f[3].toDouble(&b)};
        if (!a || !b) {
            *error = QStringLiteral("%1:%2: expected NAME TYPE WORD_F1 LINE_STARTS")
                         .arg(QStringLiteral(QN_OFFICE_PRINT_FLOORS))
                         .arg(l.number);
            return {};
        }
    }
    return floors;
}

QList<LineStart> referenceLines(const QString& path)
{
    QList<LineStart> lines;
    const QStringList rows = QString::fromUtf8(contents(path)).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& row : rows)
        lines.append({row.section(u' ', 0, 0).toInt(), row.section(u' ', 2),
                      row.section(u' ', 1, 1).toDouble()});
    return lines;
}

class OfficePrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(out.isValid());
        const QDir dir(files);
        for (const QString& name : dir.entryList({"*.docx", "*.odt"}, QDir::Files, QDir::Name))
            fixtures << dir.filePath(name);
        ASSERT_FALSE(fixtures.isEmpty()) << "no files in " << QN_OFFICE_FILES;
    }
    // qn's print of `file`: its text, and its lines when `lines` is given.
    QString print(const QString& file, QList<LineStart>* lines, QString* error)
    {
        const QString pdf = out.filePath(QFileInfo(file).fileName() + ".pdf");
        QByteArray text, boxes;
        if (!run(QStringLiteral(QN_EXECUTABLE), {"--print-pdf", pdf, file}, nullptr, error) ||
            !run("pdftotext", {"-enc", "UTF-8", pdf, "-"}, &text, error) ||
            (lines && !run("pdftotext", {"-bbox-layout", pdf, "-"}, &boxes, error)))
            return {};
        if (lines) *lines = lineStarts(boxes, kQnLeftMargin);
        return QString::fromUtf8(text);
    }

    const QString files = QStringLiteral(QN_OFFICE_FILES);
    QStringList fixtures;
    QTemporaryDir out;
};

TEST_F(OfficePrint, EachFilePrintsTheSuitesWordsWhereItsLinesStart)
{
    QString error;
    const QHash<QString, Floors> floors = readFloors(&error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    std::printf("# name type word-F1 line-starts\n");
    for (const QString& file : fixtures) {
        const QFileInfo info(file);
        SCOPED_TRACE(qPrintable(info.fileName()));
        QList<LineStart> lines;
        const QString text = print(file, &lines, &error);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        const double words = wordF1(text, QString::fromUtf8(contents(file + ".words")));
        const double starts = lineAgreement(lines, referenceLines(file + ".lines"));
        std::printf("%s %s %.3f %.3f\n", qPrintable(info.completeBaseName()),
                    qPrintable(info.suffix()), words, starts);
        const auto floor = floors.constFind(info.completeBaseName() + u'.' + info.suffix());
        if (floor == floors.constEnd()) {
            ADD_FAILURE() << "no floor in office_print_floors.txt";
            continue;
        }
        EXPECT_GE(words, floor->words) << "word agreement fell below its floor";
        EXPECT_GE(starts, floor->lines) << "line starts fell below their floor";
    }
}

TEST_F(OfficePrint, QnsOwnFilePrintsAsTheOriginalAndSavesAgainToTheSameBytes)
{
    for (const QString& file : fixtures) {
        const QFileInfo info(file);
        SCOPED_TRACE(qPrintable(info.fileName()));
        QDir().mkpath(out.filePath("first"));
        QDir().mkpath(out.filePath("second"));
        const QString first = out.filePath("first/" + info.fileName());
        const QString second = out.filePath("second/" + info.fileName());
        QString error;
        ASSERT_TRUE(run(QStringLiteral(QN_EXECUTABLE), {"--save-as", first, file}, nullptr, &error))
            << qPrintable(error);
        ASSERT_TRUE(
            run(QStringLiteral(QN_EXECUTABLE), {"--save-as", second, first}, nullptr, &error))
            << qPrintable(error);
        EXPECT_TRUE(contents(first) == contents(second))
            << "the second save differs from the first";
        const QString original = print(file, nullptr, &error);
        const QString saved = print(first, nullptr, &error);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        EXPECT_GE(wordF1(saved, original.normalized(QString::NormalizationForm_KC)), kSavedFloor);
    }
}

}  // namespace
