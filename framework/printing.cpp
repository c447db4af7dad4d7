#include "framework/printing.h"

#include <memory>

#include <QPrinter>
#include <QPrinterInfo>

namespace fw {

namespace {
std::unique_ptr<QPrinter>& printerSlot() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
}  // namespace

void releaseApplicationPrinter() { printerSlot().reset(); }

QPrinter& applicationPrinter() {
    std::unique_ptr<QPrinter>& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        if (!system.isNull()) printer->setPrinterName(system.printerName());
    }
    return *printer;
}

void printToPdfFile(const QString& path) {
    QPrinter& printer = applicationPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

bool printerAvailable(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() || !QPrinterInfo::defaultPrinter().isNull();
}

}  // namespace fw
