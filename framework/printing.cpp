/*
 * Keeps the process's one printer, created on first use, and the notes that go with it: what Print
 * Setup changed and which name messages give a PDF. A PDF job opens its temporary file, points the
 * shared printer at it, lets the caller print, then checks the result before committing it. The
 * printer, the choice and the shown name live in function-local statics, so each function here
 * sees what the others set.
 */
#include "framework/printing.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace fw {

namespace {
std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The file the user named for the PDF, while the printer writes `path` in its stead.
struct ShownPdf {
    QString path, shownAs;
};
ShownPdf& shownPdf()
{
    static ShownPdf pdf;
    return pdf;
}

// Lets a failing check store its reason and return false in one statement; a null `reason` is
// allowed.
bool fail(QString* reason, const QString& why)
{
    if (reason) *reason = why;
    return false;
}

// What is read of a PDF's end: the trailer's last lines fit with room to spare.
constexpr qint64 kTailBytes = 1024;
}  // namespace

static PageSetupChoice& choiceSlot()
{
    static PageSetupChoice choice;
    return choice;
}

// References obtained from applicationPrinter() dangle after this; a later call there builds a
// fresh printer with default settings.
void releaseApplicationPrinter()
{
    printerSlot().reset();
    choiceSlot() = PageSetupChoice{};
}

const PageSetupChoice& pageSetupChoice() { return choiceSlot(); }

bool runPageSetup(QWidget* parent)
{
    QPrinter& printer = applicationPrinter();
    // A copy, because the dialog writes its result into the printer itself.
    const QPageLayout before = printer.pageLayout();
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QPageLayout after = printer.pageLayout();
    PageSetupChoice& choice = choiceSlot();
    // The flags only ever turn on: after a change from A4 to A5, a second visit that alters just
    // the margins leaves `paper` true. Papers of equal size under different names count as the
    // same.
    choice.paper = choice.paper || !after.pageSize().isEquivalentTo(before.pageSize()) ||
                   after.orientation() != before.orientation();
    choice.margins =
        choice.margins || after.margins(QPageLayout::Point) != before.margins(QPageLayout::Point);
    return true;
}

QMarginsF printerMarginsTwips(const QPrinter& printer)
{
    // A point is 20 twips, so a 72-point margin gives 1440.
    return printer.pageLayout().margins(QPageLayout::Point) * 20.0;
}

QPrinter& applicationPrinter()
{
    std::unique_ptr<QPrinter>& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        if (!system.isNull()) printer->setPrinterName(system.printerName());
    }
    return *printer;
}

void printToPdfFile(const QString& path, const QString& shownAs)
{
    QPrinter& printer = applicationPrinter();
    // Set explicitly, because Qt infers PDF from the file name only when it ends in .pdf.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    shownPdf() = {path, shownAs};
}

QString printTargetName(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return QCoreApplication::translate("fw", "the printer \"%1\"").arg(printer.printerName());
    const ShownPdf& pdf = shownPdf();
    // The remembered name holds only while the printer still writes to the path it was stored
    // with; after another output file is set, that file's own name is shown.
    const QString file = pdf.path == printer.outputFileName() && !pdf.shownAs.isEmpty()
                             ? pdf.shownAs
                             : printer.outputFileName();
    return QCoreApplication::translate("fw", "the file \"%1\"").arg(QDir::toNativeSeparators(file));
}

bool printerAvailable(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() || !QPrinterInfo::defaultPrinter().isNull();
}

PdfFileJob::PdfFileJob(const QString& path) : m_path(path), m_file(path, AtomicFile::Target::Output)
{}

bool PdfFileJob::begin(QString* reason)
{
    // Opened first, so a failure leaves the printer's settings untouched and the temporary path
    // exists before it is used.
    if (!m_file.open(reason)) return false;
    printToPdfFile(m_file.temporaryPath(), m_path);
    return true;
}

// Call it once painting on the printer has ended, since the PDF's trailer is written only then.
bool PdfFileJob::finish(QString* reason)
{
    if (!isWholePdf(m_file.temporaryPath(), reason)) {
        m_file.cancel();
        return false;
    }
    return m_file.commit(reason);
}

bool isWholePdf(const QString& path, QString* reason)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(reason, qt_error_string(errno));
    QFile file;
    file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    const qint64 size = file.size();
    // A file of 5000 bytes is read from offset 3976, one of 300 bytes from its start.
    const qint64 from = std::max<qint64>(0, size - kTailBytes);
    const QByteArray tail = file.seek(from) ? file.read(size - from) : QByteArray();
    const QString cut =
        QCoreApplication::translate("fw", "the printed PDF is incomplete (%1 bytes): the disk may "
                                          "be full, or the file larger than the system allows")
            .arg(size);
    // The last one counts, as an updated PDF may hold several.
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0 || !tail.trimmed().endsWith("%%EOF")) return fail(reason, cut);
    bool ok = false;
    // Skips the 9 letters of "startxref" and takes what stands before "%%EOF": "startxref 4200
    // %%EOF" gives 4200.
    const QByteArray number = tail.mid(at + 9, tail.indexOf("%%EOF", at) - at - 9).trimmed();
    const qint64 table = number.toLongLong(&ok);
    // The offset must lie inside the file and lead to the word "xref"; a cross-reference stream
    // does not pass.
    if (!ok || table < 0 || table >= size || !file.seek(table) || file.read(4) != "xref")
        return fail(reason, cut);
    return true;
}

}  // namespace fw
