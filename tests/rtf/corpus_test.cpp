// Every file of the corpus of other programs' RTF opens; the words we read are compared
// with another reader's text export of the same file and the agreement is reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdio>
#include <vector>

#include "rtf/rtf.h"

namespace {

QStringList words(QString text)
{
    text.remove(QChar::ObjectReplacementCharacter);
    // White space as Unicode has it (no-break and thin spaces too), as the peer's split does.
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts);
}

// Length of the longest common subsequence of two word lists.
qsizetype commonWords(const QStringList& a, const QStringList& b)
{
    std::vector<qsizetype> row(size_t(b.size()) + 1, 0), next(row.size(), 0);
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < b.size(); ++j)
            next[size_t(j) + 1] =
                a[i] == b[j] ? row[size_t(j)] + 1 : qMax(row[size_t(j) + 1], next[size_t(j)]);
        std::swap(row, next);
    }
    return row.back();
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(RtfCorpus, EveryFileOpensAndAgreementIsReported)
{
    const QDir dir(QStringLiteral(QN_RTF_CORPUS));
    if (!dir.exists()) GTEST_SKIP() << "no corpus at " << QN_RTF_CORPUS;
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    qsizetype agreeing = 0, total = 0;
    for (const QString& name : files) {
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(rtf::read(contents(dir.filePath(name)), doc, {}, &error))
            << qPrintable(name) << ": " << qPrintable(error);
        const QString base = name.chopped(4);
        const QStringList ours = words(doc.toPlainText());
        const QStringList theirs =
            words(QString::fromUtf8(contents(dir.filePath(base + QStringLiteral(".txt")))));
        const qsizetype common = commonWords(ours, theirs);
        agreeing += common;
        total += theirs.size();
        std::printf("%-40s %5lld of %5lld words agree (we read %lld)\n", qPrintable(base),
                    qint64(common), qint64(theirs.size()), qint64(ours.size()));
    }
    std::printf("corpus: %lld of %lld words agree\n", qint64(agreeing), qint64(total));
    // The differences left are the peer's quirks (hidden text kept, list numbers rendered
    // from list definitions, first table column only); a fault of ours shows up as more.
    EXPECT_GE(agreeing * 1000, total * 995);
}
