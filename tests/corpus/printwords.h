// What the corpus tests share to compare prints: running a program, and the word F1 of two
// texts that pdftotext made of two PDFs.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>

namespace printwords {

inline QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool run(const QString& program, const QStringList& args, QByteArray* out, QString* error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, args.join(' '),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    if (out) *out = process.readAllStandardOutput();
    return true;
}

inline QHash<QString, int> wordCounts(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, int> counts;
    for (const QString& w : text.split(space, Qt::SkipEmptyParts)) ++counts[w];
    return counts;
}

// The reference prints a Symbol or Wingdings bullet as the font's private-use code, which
// stands for the bullet that qn prints.
inline QString withSymbolBullets(QString text)
{
    text.replace(QChar(0xF0B7), QChar(0x2022));
    text.replace(QChar(0xF0A7), QChar(0x25AA));
    return text;
}

inline double wordF1(const QString& ours, const QString& theirs)
{
    // Qt's PDF keeps the fi and fl ligatures as one character; the reference spells them out.
    QString spelled = ours.normalized(QString::NormalizationForm_KC);
    const QHash<QString, int> a = wordCounts(spelled), b = wordCounts(withSymbolBullets(theirs));
    qint64 common = 0, na = 0, nb = 0;
    for (auto it = a.begin(); it != a.end(); ++it) {
        na += it.value();
        common += qMin(it.value(), b.value(it.key()));
    }
    for (int n : b) nb += n;
    if (na == 0 && nb == 0) return 1;
    if (common == 0) return 0;
    const double precision = double(common) / na, recall = double(common) / nb;
    return 2 * precision * recall / (precision + recall);
}

// A line of a print: its page, its first word and where that starts, in points from the left
// margin.
struct LineStart {
    int page;
    QString word;
    double x;
};

// The lines of `pdftotext -bbox-layout` output, on a page whose left margin is `leftMargin`.
inline QList<LineStart> lineStarts(const QByteArray& xhtml, double leftMargin)
{
    QList<LineStart> result;
    QXmlStreamReader xml(xhtml);
    int page = 0;
    bool lineOpen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == u"page") {
            ++page;
        } else if (name == u"line") {
            lineOpen = true;
        } else if (name == u"word" && lineOpen) {
            lineOpen = false;
            const double x = xml.attributes().value(QStringLiteral("xMin")).toDouble();
            result.append({page, xml.readElementText(), x - leftMargin});
        }
    }
    return result;
}

// The share of the reference's lines that start with the same word as a line of ours, in the
// same order, within `slack` points of the same offset from the margin; each line of theirs is
// looked for among the next `search` lines of ours.
inline double lineAgreement(const QList<LineStart>& ours, const QList<LineStart>& theirs,
                            double slack = 2.0, int search = 40)
{
    if (theirs.isEmpty()) return ours.isEmpty() ? 1 : 0;
    int agreeing = 0;
    qsizetype next = 0;
    for (const LineStart& line : theirs) {
        const QString word = withSymbolBullets(line.word);
        for (qsizetype i = next; i < ours.size() && i < next + search; ++i) {
            if (ours[i].word.normalized(QString::NormalizationForm_KC) != word) continue;
            if (std::abs(ours[i].x - line.x) <= slack) ++agreeing;
            next = i + 1;
            break;
        }
    }
    return double(agreeing) / double(theirs.size());
}

// The fields of each line of a floor file, with their line numbers; '#' starts a comment and
// blank lines are left out. False, with why in `error`, when the file cannot be read.
struct FloorLine {
    int number;
    QStringList fields;
};
inline bool floorLines(const QString& path, QList<FloorLine>* lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    for (int number = 1; !file.atEnd(); ++number) {
        const QString line = QString::fromUtf8(file.readLine()).section(u'#', 0, 0).trimmed();
        if (!line.isEmpty()) lines->append({number, line.split(u' ', Qt::SkipEmptyParts)});
    }
    return true;
}

// The reference's date fields show the day it was printed: ours print as of the same time
// (qn reads it from SOURCE_DATE_EPOCH), which its PDF names. Unset when it names none.
inline void printAsOfReference(const QString& referencePdf)
{
    QByteArray info;
    QString ignored;
    static const QRegularExpression created(QStringLiteral(R"(CreationDate:\s*(\S+))"));
    const auto m = run("pdfinfo", {"-isodates", referencePdf}, &info, &ignored)
                       ? created.match(QString::fromUtf8(info))
                       : QRegularExpressionMatch();
    const QDateTime time = QDateTime::fromString(m.captured(1), Qt::ISODate);
    if (time.isValid())
        qputenv("SOURCE_DATE_EPOCH", QByteArray::number(time.toSecsSinceEpoch()));
    else
        qunsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace printwords
