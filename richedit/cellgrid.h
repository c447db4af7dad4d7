// The faint grid that the edit shows along the sides of table cells that have no border, so
// that a table drawn without borders can be seen and edited. Paper never shows it: printing
// draws only the borders a file draws.
#pragma once

class QColor;
class QPainter;
class QRectF;
class QTextDocument;

namespace richedit {

// Draws the grid of `doc`'s tables that meet `clip` in `colour`, the painter in document
// coordinates. Drawn before the text: a cell's shading and its neighbour's border cover it.
// The cells that only fill a row out to the table's width (rtf::FillerCellProperty) get none.
void drawCellGrid(QPainter& painter, const QTextDocument& doc, const QRectF& clip,
                  const QColor& colour);

}  // namespace richedit
