// What one print job knows: direct (no dialog) or not, preview or not, the page range. And the
// printer the application prints on, which the command line can send to a PDF file.
#pragma once

#include <sys/types.h>

#include <QMarginsF>
#include <QString>

#include "framework/atomicfile.h"

class QPrinter;
class QWidget;

namespace fw {

struct PrintInfo {
    bool directPrint = false;  // no dialog: the printer as it is set up
    bool preview = false;      // pages go to the print preview
    int fromPage = 0;          // 0: from the first page
    int toPage = 0;            // 0: to the last page
    QString error;             // why the print failed, when the view can tell
};

// The application's printer (one per process), set up by Print Setup and the Print dialog.
QPrinter& applicationPrinter();

// Gives the printer back before the QApplication goes (runApplication does it).
void releaseApplicationPrinter();

// From now on the application's printer writes a PDF file to `path`; messages name it
// `shownAs` when that is given (the file the user asked for, where `path` is a temporary one).
void printToPdfFile(const QString& path, const QString& shownAs = {});

// What messages call where `printer` prints: the file "OUT" or the printer "NAME".
QString printTargetName(const QPrinter& printer);

// What the user chose in Print Setup, which from then on wins over what a document states:
// the paper (size and orientation) and the margins, each once changed there.
struct PageSetupChoice {
    bool paper = false;
    bool margins = false;
};
const PageSetupChoice& pageSetupChoice();

// Print Setup on the application's printer; true when the user accepted it.
bool runPageSetup(QWidget* parent);

// The margins Print Setup gave the application's printer, in twips (left, top, right, bottom).
QMarginsF printerMarginsTwips(const QPrinter& printer);

// True when a direct print has somewhere to go: a PDF file, or a printer of the system.
bool printerAvailable(const QPrinter& printer);

// The command line's --print-pdf OUT. The application's printer writes into a temporary file
// beside OUT, owner-only, and finish() puts the PDF in OUT's place once it is whole. Until then,
// and whenever the job fails, OUT stays as it was; a job not finished leaves nothing behind.
// OUT is what AtomicFile calls an Output: a link is written through, a device or named pipe
// written in place.
class PdfFileJob {
public:
    explicit PdfFileJob(const QString& path);

    const QString& path() const { return m_path; }  // as the user named it

    // Makes the temporary file and sends the application's printer to it. False, with the
    // reason, when OUT's folder takes no new file or OUT is a folder or read-only.
    bool begin(QString* reason);
    // Checks that the printed file is a whole PDF (a full disk or a size limit cuts it short
    // without the printer noticing) and puts it in OUT's place, with OUT's permissions when it
    // existed. False, with the reason, otherwise.
    bool finish(QString* reason);

private:
    QString m_path;
    AtomicFile m_file;
};

// True when the file at `path` ends as a whole PDF does: "startxref", the offset of a cross-
// reference table that is there, and "%%EOF". Read without following a link.
bool isWholePdf(const QString& path, QString* reason);

}  // namespace fw
