// Small documents and helpers shared by the printing tests: PDF files printed and read back.
#pragma once

#include <QList>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTextDocument>

#include "print/printdocument.h"
#include "rtf/rtf.h"
#include "tests/support/testsupport.h"

namespace print::test {

// A word of a PDF with its page (from 1) and box in points, from `pdftotext -bbox`.
struct PdfWord {
    QString text;
    int page;
    double xMin, yMin, xMax, yMax;
};

inline QList<PdfWord> pdfWords(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    process.waitForFinished();
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<PdfWord> words;
    int page = 0;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.contains(QLatin1String("<page ")))
            ++page;
        else if (const auto m = word.match(line); m.hasMatch())
            words.append({m.captured(5), page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// Prints RTF with qn's half-inch margins into the PDF file `pdf`, on A4 unless the document
// states its paper.
inline bool printRtfToPdf(const QByteArray& rtfText, const QString& pdf, QString* error = nullptr)
{
    QTextDocument doc;
    rtf::read(rtfText, doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printDocument(doc, printer, TwipsMargins{720, 720, 720, 720}, error);
}

}  // namespace print::test
