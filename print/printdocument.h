// Printing a document with margins given in twips (1/1440 inch). The printer, its dialogs and
// the preview are the framework's (framework/printing.h, framework/view.h).
//
// Pages are laid out as the screen lays the document out, in layout pixels (rtf/lengths.h),
// and the painter scales them to the printer: every length prints as long as the file says
// and as the screen shows it. A long document is laid out a stretch at a time, each stretch
// starting where a page of the one before starts, so that no layout coordinate outgrows what
// Qt's layout can hold; a stretch that still would is an error, never a short print.
#pragma once

#include <QMargins>
#include <QString>

class QPrinter;
class QTextDocument;

namespace print {

constexpr int kTwipsPerInch = 1440;

// Print margins in twips: left, top, right, bottom.
using TwipsMargins = QMargins;

struct PrintLayout {
    TwipsMargins margins{720, 720, 720, 720};
    // Paper as the document states it (rtf/page.h), for the document and for each of its
    // sections; where it states none, and when false, the printer's as it is set up.
    bool documentPaper = true;
};

// Prints a copy of `doc` page by page and honours the printer's page range. False, with the
// reason in `error`, when the document could not be printed whole.
bool printDocument(const QTextDocument& doc, QPrinter& printer, const PrintLayout& layout,
                   QString* error = nullptr);
bool printDocument(const QTextDocument& doc, QPrinter& printer, const TwipsMargins& margins,
                   QString* error = nullptr);

}  // namespace print
