// What one print job knows: direct (no dialog) or not, preview or not, the page range. And the
// printer the application prints on, which the command line can send to a PDF file.
#pragma once

#include <QString>

class QPrinter;

namespace fw {

struct PrintInfo {
    bool directPrint = false;  // no dialog: the printer as it is set up
    bool preview = false;      // pages go to the print preview
    int fromPage = 0;          // 0: from the first page
    int toPage = 0;            // 0: to the last page
};

// The application's printer (one per process), set up by Print Setup and the Print dialog.
QPrinter& applicationPrinter();

// Gives the printer back before the QApplication goes (runApplication does it).
void releaseApplicationPrinter();

// From now on the application's printer writes a PDF file to `path` (the command line's
// --print-pdf).
void printToPdfFile(const QString& path);

// True when a direct print has somewhere to go: a PDF file, or a printer of the system.
bool printerAvailable(const QPrinter& printer);

}  // namespace fw
