// What the corpus tests share to compare prints: running a program, and the word F1 of two
// texts that pdftotext made of two PDFs.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

}  // namespace printwords
