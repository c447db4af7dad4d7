// Printing a document with margins given in twips (1/1440 inch). The printer, its dialogs and
// the preview are the framework's (framework/printing.h, framework/view.h).
#pragma once

#include <QMargins>
#include <QString>

class QPrinter;
class QTextDocument;

namespace richedit {

constexpr int kTwipsPerInch = 1440;

// Print margins in twips: left, top, right, bottom.
using TwipsMargins = QMargins;

// Prints a copy of `doc` laid out on the printer's paper inside `margins`, page by page, and
// honours the printer's page range. False, with the reason in `error`, when nothing could be
// printed.
bool printDocument(const QTextDocument& doc, QPrinter& printer, const TwipsMargins& margins,
                   QString* error = nullptr);

}  // namespace richedit
