// Windows metafile pictures (\wmetafile, \emfblip) drawn through SVG: libwmf and libemf2svg
// turn them into SVG, Qt SVG draws that. The original bytes stay with the picture (rtf/picture.h)
// and are written back unchanged.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace rtf {

// False when qn was built without the libraries: metafiles then show a placeholder.
bool canDrawMetafiles();

// The metafile in `bytes` (`emf`: an enhanced metafile, else a Windows metafile) drawn on a
// white-free, transparent image of `pixels`; a null image when it cannot be drawn or when
// it would take more than `*budget` pixels (which drawing it lowers).
QImage drawMetafile(const QByteArray& bytes, bool emf, QSize pixels, qint64* budget);

// The metafile as SVG, empty when it cannot be converted.
QByteArray metafileSvg(const QByteArray& bytes, bool emf, QSize pixels);

}  // namespace rtf
