// The office suite's DOCX and ODT of the corpus's RTF files (made here by the suite), read by
// qn: qn's print of each agrees with the suite's print of the same file; the suite's print of
// the file qn saves from it agrees with the suite's print of the original; and qn reading its
// own file prints what it printed of the original. Figures are word F1 (tests/corpus/
// printwords.h); each must reach kFloor, or the floor office_corpus_floors.txt gives the file
// with its reason. Skipped where the suite or pdftotext is not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

#include "tests/corpus/printwords.h"

namespace {

using namespace printwords;

constexpr double kFloor = 0.95;

// The lowest F1 accepted for each of the three comparisons. A default-constructed value holds
// kFloor three times, so a file without a line of its own needs no special case: QHash::value
// hands the test such a default.
struct Floors {
    double read = kFloor, saved = kFloor, reread = kFloor;
};

// office_corpus_floors.txt: "NAME TYPE READ SAVED REREAD # why" per line.
QHash<QString, Floors> readFloors(QString* error)
{
    QHash<QString, Floors> floors;
    QList<printwords::FloorLine> lines;
    // An empty table is also a valid result, so the caller tells failure by *error and not by what
    // is returned.
    if (!printwords::floorLines(QStringLiteral(QN_OFFICE_FLOORS), &lines, error)) return floors;
    for (const printwords::FloorLine& l : lines) {
        const QStringList& f = l.fields;
        // The flags start out false. A line with the wrong number of fields never converts
        // anything, so it fails the same check as a line with a malformed number.
        bool a = false, b = false, c = false;
        // Name and type are joined with a dot, so the line `letter docx 0.9 0.92 0.95` is stored
        // under `letter.docx`, the form in which the test looks it up.
        if (f.size() == 5)
            floors[f[0] + u'.' + f[1]] = {f[2].toDouble(&a), f[3].toDouble(&b), f[4].toDouble(&c)};
        if (!a || !b || !c) {
            *error = QStringLiteral("%1:%2: expected NAME TYPE READ SAVED REREAD")
                         .arg(QStringLiteral(QN_OFFICE_FLOORS))
                         .arg(l.number);
            return {};
        }
    }
    return floors;
}

// Everything the test makes lies under `out` and is removed with it: the suite's files in `docx`,
// its prints of them in `docx-pdf`, qn's files in `saved-docx`, the suite's prints of those in
// `saved-docx-pdf`, and the same four folders for odt.
class OfficeCorpus : public ::testing::Test {
protected:
    // A missing corpus or tool skips the test, but a temporary folder that cannot be made fails
    // it. Either way the test body does not run.
    void SetUp() override
    {
        corpus = QDir(QStringLiteral(QN_LO_CORPUS));
        if (!corpus.exists()) GTEST_SKIP() << "no corpus at " << QN_LO_CORPUS;
        soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty()) GTEST_SKIP() << "the office suite (soffice) is not installed";
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(out.isValid());
    }
    // The suite converts `files` into `type` in `folder`, all in one run.
    bool convert(const QStringList& files, const QString& type, const QString& folder,
                 QString* error)
    {
        // A profile of its own keeps the run apart from the user's settings and from a suite that
        // is already open. The option takes a URL, not a plain path.
        const QString profile = QUrl::fromLocalFile(out.filePath("profile")).toString();
        return run(soffice,
                   QStringList{"--headless", "-env:UserInstallation=" + profile, "--convert-to",
                               type, "--outdir", out.filePath(folder)} +
                       files,
                   nullptr, error);
    }
    QString text(const QString& pdf, QString* error)
    {
        QByteArray bytes;
        // The final "-" makes pdftotext write to standard output, which lands in `bytes`.
        if (!run("pdftotext", {"-enc", "UTF-8", pdf, "-"}, &bytes, error)) return {};
        return QString::fromUtf8(bytes);
    }
    QString qnPrint(const QString& file, QString* error)
    {
        const QString pdf = file + QStringLiteral(".qn.pdf");
        const QFileInfo made(file);
        // The reference is found by suffix and base name, not by folder: `docx/a.docx` and
        // `saved-docx/a.docx` both lead to `docx-pdf/a.pdf`, the suite's print of its own file.
        printAsOfReference(
            out.filePath(made.suffix() + "-pdf/" + made.completeBaseName() + ".pdf"));
        if (!run(QStringLiteral(QN_EXECUTABLE), {"--print-pdf", pdf, file}, nullptr, error))
            return {};
        return text(pdf, error);
    }

    QDir corpus;
    QString soffice;
    QTemporaryDir out;
};

TEST_F(OfficeCorpus, TheSuitesFilesPrintAsTheSuitePrintsThemAndSoDoQnsOwn)
{
    QString error;
    const QHash<QString, Floors> floors = readFloors(&error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    QStringList rtf;
    for (const QString& name : corpus.entryList({"*.rtf"}, QDir::Files, QDir::Name))
        rtf << corpus.filePath(name);
    // Without this, an empty corpus would pass with nothing compared.
    ASSERT_FALSE(rtf.isEmpty());
    std::printf("# name type read saved reread (floor %.2f unless office_corpus_floors.txt says)\n",
                kFloor);
    for (const QString& type : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        ASSERT_TRUE(convert(rtf, type, type, &error)) << qPrintable(error);
        const QDir files(out.filePath(type));
        QStringList made, saved;
        for (const QString& name : files.entryList({"*." + type}, QDir::Files, QDir::Name))
            made << files.filePath(name);
        // Only files that exist are listed, so one the suite silently left out shows up here as a
        // difference in count.
        ASSERT_EQ(made.size(), rtf.size());
        QDir().mkpath(out.filePath("saved-" + type));
        for (const QString& file : made) {
            const QString to = out.filePath("saved-" + type + '/' + QFileInfo(file).fileName());
            if (run(QStringLiteral(QN_EXECUTABLE), {"--save-as", to, file}, nullptr, &error))
                saved << to;
            else
                ADD_FAILURE() << qPrintable(error);
        }
        // Both sets of PDFs are made before the loop below, which only reads them; the suite then
        // starts once per set and not once per file.
        ASSERT_TRUE(convert(made, "pdf", type + "-pdf", &error)) << qPrintable(error);
        ASSERT_TRUE(convert(saved, "pdf", "saved-" + type + "-pdf", &error)) << qPrintable(error);
        for (const QString& file : made) {
            const QString base = QFileInfo(file).completeBaseName();
            SCOPED_TRACE(qPrintable(base + u'.' + type));
            const QString suite = text(out.filePath(type + "-pdf/" + base + ".pdf"), &error);
            const QString ours = qnPrint(file, &error);
            const QString savedFile = out.filePath("saved-" + type + '/' + base + '.' + type);
            const QString suiteOfSaved =
                text(out.filePath("saved-" + type + "-pdf/" + base + ".pdf"), &error);
            const QString oursOfSaved = qnPrint(savedFile, &error);
            // One check covers the four prints above. Clearing the text afterwards keeps one
            // file's failure from being reported again for the next.
            EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
            error.clear();
            const double read = wordF1(ours, suite);
            const double savedF1 = wordF1(withSymbolBullets(suiteOfSaved), suite);
            // Normalization form KC replaces compatibility characters with their plain
            // equivalents, for example a ligature with its separate letters.
            const double reread =
                wordF1(oursOfSaved, ours.normalized(QString::NormalizationForm_KC));
            // Printed before the checks, so files that miss a floor are listed too. The columns
            // follow the order of office_corpus_floors.txt.
            std::printf("%s %s %.3f %.3f %.3f\n", qPrintable(base), qPrintable(type), read, savedF1,
                        reread);
            const Floors floor = floors.value(base + u'.' + type);
            EXPECT_GE(read, floor.read) << "qn's print of the suite's file";
            EXPECT_GE(savedF1, floor.saved) << "the suite's print of qn's file";
            EXPECT_GE(reread, floor.reread) << "qn's print of its own file";
        }
    }
}

}  // namespace
