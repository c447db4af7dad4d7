#include "rtf/lengths.h"

#include <QtGui/qtguiglobal.h>

// QtGui's own answer (exported, not in a public header): what QTextDocumentLayout and QFont
// use without a paint device. Asking QScreen instead could round differently, and would
// disagree with the fonts.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace rtf {

double layoutDpi()
{
    const int dpi = qt_defaultDpiY();
    return dpi > 0 ? dpi : 96;
}

double pixelsFromTwips(double twips) { return twips * layoutDpi() / 1440.0; }

double twipsFromPixels(double pixels) { return pixels * 1440.0 / layoutDpi(); }

}  // namespace rtf
