// Pictures of \pict groups: decoding, placeholders, and their place in a QTextDocument.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QTextDocument>
#include <QTextImageFormat>

#include "rtf/lengths.h"

namespace rtf {

// What a \pict group said about its picture.
struct PictureData {
    QByteArray type;  // "pngblip", "jpegblip", "wmetafile", "emfblip", "dibitmap", ...
    QByteArray bytes;
    int picw = 0, pich = 0;          // natural size: pixels, or 0.01 mm for metafiles
    int goalw = 0, goalh = 0;        // twips
    int scalex = 100, scaley = 100;  // percent
};

// The picture as an image format of `doc`: PNG, JPEG and device-independent bitmaps are
// decoded and added as image resources; other formats get a placeholder of their size and
// keep their bytes in PictureDataProperty, and so do pictures beyond what is left of `budget`
// (pixels decoded; lowered by each picture). `image` receives what is shown.
QTextImageFormat pictureFormat(const PictureData& pict, QTextDocument& doc, QImage* image,
                               qint64* budget);

// A grey framed box standing for something that cannot be shown, `twips` large.
QTextImageFormat placeholderFormat(QSizeF twips, QTextDocument& doc, QImage* image = nullptr);

}  // namespace rtf
