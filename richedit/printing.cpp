#include "richedit/printing.h"

#include "richedit/pagedecor.h"

#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>

namespace richedit {

static QString cannotStart(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return QCoreApplication::translate("richedit", "The printer \"%1\" could not be started.")
            .arg(printer.printerName());
    // Without a printer Qt falls back to PDF output, which needs a file name.
    if (printer.outputFileName().isEmpty())
        return QCoreApplication::translate("richedit", "No printer is available.");
    return QCoreApplication::translate("richedit", "The file \"%1\" could not be written.")
        .arg(printer.outputFileName());
}

bool printDocument(const QTextDocument& doc, QPrinter& printer, const TwipsMargins& margins,
                   QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Our margins replace the printer's: draw in paper coordinates.
    const bool fullPage = printer.fullPage();
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        printer.setFullPage(fullPage);
        return fail(cannotStart(printer));
    }

    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double perTwipX = printer.logicalDpiX() / double(kTwipsPerInch);
    const double perTwipY = printer.logicalDpiY() / double(kTwipsPerInch);
    const QRectF body(margins.left() * perTwipX, margins.top() * perTwipY,
                      paper.width() - (margins.left() + margins.right()) * perTwipX,
                      paper.height() - (margins.top() + margins.bottom()) * perTwipY);

    std::unique_ptr<QTextDocument> copy(doc.clone());
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    copy->setPageSize(body.size());
    PageDecorations decorations(doc, &printer, body.width());
    decorations.layOut(*copy);
    const int pages = copy->pageCount();

    int first = 1, last = pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(1, printer.fromPage());
        last = qMin(pages, printer.toPage() > 0 ? printer.toPage() : pages);
    }
    bool ok = true;
    for (int page = first; page <= last && ok; ++page) {
        if (page > first)
            ok = printer.newPage();
        painter.save();
        painter.translate(body.left(), body.top() - (page - 1) * body.height());
        const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
        painter.setClipRect(view);
        // A line that starts right on the page's lower edge belongs to the next page; without
        // the pixel off, the layout would also draw it (clipped, but present in the output).
        // It still draws one line above the page of a paragraph that straddles the page edge,
        // which the clip hides.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view.adjusted(0, 0, 0, -1);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
        decorations.paint(painter, page, body);
    }
    ok = painter.end() && ok;
    printer.setFullPage(fullPage);
    if (!ok)
        return fail(QCoreApplication::translate("richedit", "The document could not be printed."));
    return true;
}

}  // namespace richedit
