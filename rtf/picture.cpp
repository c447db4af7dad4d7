/*
 * Turns a picture's bytes and stated sizes into a QTextImageFormat whose name points at an image
 * resource in the document. pictureFormat chooses a decoder by type, takes the size from
 * shownSize, and falls back to placeholderFormat when no image results. The decoders share one
 * pixel budget through a pointer, so pictures read earlier decide what later ones may still use.
 * What writing back needs goes onto the format as properties.
 */
#include "rtf/picture.h"

#include "rtf/metafile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include "rtf/limits.h"
#include "rtf/rtf.h"

namespace rtf {

namespace {

// The name follows from the bytes alone, so pictures with equal bytes share one resource in a
// document.
QString resourceName(const QByteArray& key)
{
    return QStringLiteral("qn-image:") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

// Decodes within what is left of `budget` (pixels), so that many large pictures in a small
// file cannot take memory without bound.
QImage decodeImage(const QByteArray& bytes, const char* format, qint64* budget)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    // The size comes from the header, before any pixels are decoded, so an oversized picture is
    // refused before memory is taken for it.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > limits::kMaxImageSide ||
        size.height() > limits::kMaxImageSide)
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    // A null budget means no limit. A picture of 4000 by 3000 needs 12,000,000 pixels left, and is
    // charged below if it decodes.
    if (budget && pixels > *budget) return {};
    QImage image = reader.read();
    if (budget && !image.isNull()) *budget -= pixels;
    return image;
}

// A DIB is a BMP file without its 14-byte file header.
QImage decodeDib(const QByteArray& dib, qint64* budget)
{
    if (dib.size() < 40) return {};
    const auto le32 = [&](int at) {
        return quint32(uchar(dib[at])) | quint32(uchar(dib[at + 1])) << 8 |
               quint32(uchar(dib[at + 2])) << 16 | quint32(uchar(dib[at + 3])) << 24;
    };
    const quint32 headerSize = le32(0);
    const int bitCount = uchar(dib[14]) | uchar(dib[15]) << 8;
    quint32 colours = le32(32);
    // A zero count means the full palette at 8 bits or fewer: 4 bits give 16 colours. Deeper
    // bitmaps keep 0.
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    // Pixels start after both headers and the palette, at 4 bytes a colour: a 40-byte header with
    // 256 colours gives 14 + 40 + 1024 = 1078.
    const quint32 offset = 14 + headerSize + qMin<quint32>(colours, 256) * 4;
    QByteArray bmp("BM");
    const quint32 total = quint32(dib.size()) + 14;
    for (quint32 v : {total, 0u, offset})
        for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 0xFF);
    bmp += dib;
    return decodeImage(bmp, "BMP", budget);
}

double clampSide(double px) { return qBound(1.0, px, double(limits::kMaxImageSide)); }

// The shown size in pixels: the goal size when given, else the natural size.
QSizeF shownSize(const PictureData& p, const QImage& image)
{
    double w = 0, h = 0;
    if (p.goalw > 0 && p.goalh > 0) {
        w = p.goalw / twipsPerPixel();
        h = p.goalh / twipsPerPixel();
    } else if (!image.isNull()) {
        w = image.width();
        h = image.height();
    } else if (p.picw > 0 && p.pich > 0) {
        const bool metafile = p.type.startsWith("wmetafile") || p.type == "emfblip" ||
                              p.type == "pmmetafile" || p.type == "macpict";
        // Metafile sizes are in 0.01 mm, 2540 to the inch, so 2540 becomes one inch of layout
        // pixels; a macpict's size is taken as pixels.
        const double f = metafile && p.type != "macpict" ? layoutDpi() / 2540.0 : 1.0;
        w = p.picw * f;
        h = p.pich * f;
    } else {
        w = h = 32;
    }
    // Scaling applies to whichever size was chosen, and is bounded first: a scale of 0 counts as 1
    // percent.
    const double sx = qBound(1, p.scalex, 1000) / 100.0, sy = qBound(1, p.scaley, 1000) / 100.0;
    return {clampSide(w * sx), clampSide(h * sy)};
}

}  // namespace

QTextImageFormat placeholderFormat(QSizeF twips, QTextDocument& doc, QImage* image)
{
    // One small image for every placeholder: the document scales it to the size shown.
    static const QString name = QStringLiteral("qn-placeholder:box");
    const int side = limits::kPlaceholderSide;
    QImage box(side, side, QImage::Format_RGB32);
    box.fill(QColor(0xE0, 0xE0, 0xE0));
    {
        QPainter p(&box);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(0, 0, side - 1, side - 1);
        p.drawLine(0, 0, side - 1, side - 1);
        p.drawLine(0, side - 1, side - 1, 0);
    }
    doc.addResource(QTextDocument::ImageResource, QUrl(name), box);
    if (image) *image = box;
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(clampSide(twips.width() / twipsPerPixel()));
    f.setHeight(clampSide(twips.height() / twipsPerPixel()));
    return f;
}

QTextImageFormat pictureFormat(const PictureData& p, QTextDocument& doc, QImage* shown,
                               qint64* budget)
{
    QImage image;
    // A decoded PNG can be written again from its pixels without loss, so its bytes are dropped.
    bool keepBytes = true;
    if (p.type == "pngblip") {
        image = decodeImage(p.bytes, "PNG", budget);
        keepBytes = false;
    } else if (p.type == "jpegblip") {
        image = decodeImage(p.bytes, "JPEG", budget);  // kept too: writing back does not re-encode
    } else if (p.type.startsWith("dibitmap")) {
        image = decodeDib(p.bytes, budget);
    }

    const QSizeF size = shownSize(p, image);
    QByteArray svg;
    if (p.type.startsWith("wmetafile") || p.type == "emfblip") {
        // Shown at twice its size, sharp on a dense screen, and printed from its SVG; its
        // bytes are kept and written back.
        const QSize pixels = (size * 2).toSize();
        image = drawMetafile(p.bytes, p.type == "emfblip", pixels, budget, &svg);
    }
    QTextImageFormat f;
    if (image.isNull()) {
        f = placeholderFormat(size * twipsPerPixel(), doc, shown);
        // Nothing else holds the content now, so even a PNG that failed to decode keeps its bytes.
        keepBytes = true;
    } else {
        const QString name = resourceName(p.bytes);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        if (!svg.isEmpty())
            doc.addResource(QTextDocument::UserResource, QUrl(metafileSvgName(name)), svg);
        f.setName(name);
        f.setWidth(size.width());
        f.setHeight(size.height());
        if (shown) *shown = image;
    }
    f.setProperty(PictureTypeProperty, QString::fromLatin1(p.type));
    // This is the size shown, with scaling already in it: a goal of 1440 twips at 50 percent is
    // stored as 720.
    f.setProperty(PictureGoalSizeProperty, size * twipsPerPixel());
    if (keepBytes) {
        f.setProperty(PictureDataProperty, p.bytes);
        f.setProperty(PictureNaturalSizeProperty, QSize(p.picw, p.pich));
    }
    return f;
}

}  // namespace rtf
