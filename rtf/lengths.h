// The one conversion between the lengths of files and those of the document model.
//
// Files hold twips (1/1440 inch). A QTextDocument holds lengths (indents, spacing, tab stops,
// column widths, picture sizes) in layout pixels: pixels at the logical DPI that Qt lays text out
// at when the layout has no paint device, the same DPI at which it turns font points into
// pixels. The screen shows the layout as it is; printing lays out the same way and scales the
// painter to the printer (print/printdocument.cpp), so a length is as long on paper as on screen
// and as the file says.
#pragma once

namespace rtf {

// Layout pixels per inch: the primary screen's logical DPI, 96 without a screen.
double layoutDpi();

double pixelsFromTwips(double twips);
double twipsFromPixels(double pixels);
inline double twipsPerPixel() { return 1440.0 / layoutDpi(); }

}  // namespace rtf
