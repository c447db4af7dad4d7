// Printing a document with margins given in twips (1/1440 inch), through one printer shared by
// the whole application so that Print Setup's choices hold for every print and preview.
#pragma once

#include <QMargins>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace richedit {

constexpr int kTwipsPerInch = 1440;

// Print margins in twips: left, top, right, bottom.
using TwipsMargins = QMargins;

// The application's printer, made on first use and deleted with the application object.
QPrinter& applicationPrinter();

// Prints a copy of `doc` laid out on the printer's paper inside `margins`, page by page, and
// honours the printer's page range. False, with the reason in `error`, when nothing could be
// printed.
bool printDocument(const QTextDocument& doc, QPrinter& printer, const TwipsMargins& margins,
                   QString* error = nullptr);

enum class PrintResult { Printed, Cancelled, Failed };

// The standard print dialog on `printer`, then the print.
PrintResult printWithDialog(const QTextDocument& doc, QPrinter& printer,
                            const TwipsMargins& margins, QWidget* parent, QString* error = nullptr);

// The print preview window on `printer`; returns when it closes.
void printPreview(const QTextDocument& doc, QPrinter& printer, const TwipsMargins& margins,
                  QWidget* parent);

// The page setup dialog on `printer`; true when the user accepted it.
bool pageSetup(QPrinter& printer, QWidget* parent);

}  // namespace richedit
