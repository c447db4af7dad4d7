/*
 * Draws the image that stands for an object in the text. For an object shown as content it tries
 * the decoded picture, then a page with the start of the text; whatever is left gets its type's
 * icon with the name below. A step that does not apply or fails falls through to the next, so
 * there is a result even for data that cannot be decoded. The functions only read the object and
 * return a new image; storing it is up to the caller.
 */
#include "objects/presentation.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMimeType>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "objects/object.h"
#include "rtf/rtf.h"

namespace objects {
namespace {
constexpr int kIconSide = 48;
constexpr int kLabelWidth = 160;  // the name is elided beyond this
constexpr int kMaxPictureSide = 4096;
constexpr int kTextPageWidth = 360;
constexpr int kTextPageMaxHeight = 240;
constexpr qsizetype kTextPageBytes = 64 * 1024;

QImage decodePicture(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Very large pictures are shown reduced: the data itself stays as it is.
    const QSize size = reader.size();
    // Both sides shrink by the same factor: 8192 by 2048 becomes 4096 by 1024. A size the reader
    // cannot tell beforehand is invalid, and the picture is then read in full. The limit is
    // square, so it holds even if the automatic transform swaps the sides.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        reader.setScaledSize(size.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio));
    return reader.read();
}

// A page with a folded corner and the file's suffix on it, for types the theme has no icon for.
QImage drawnIcon(const Object& object, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All measures are fractions of the side, so the page stays centred at any size: for 48 it is
    // about 34.6 wide and 44.2 high.
    const qreal w = side * 0.72, h = side * 0.92, x = (side - w) / 2, y = (side - h) / 2;
    const qreal fold = side * 0.22;
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + w - fold, y);
    page.lineTo(x + w, y + fold);
    page.lineTo(x + w, y + h);
    page.lineTo(x, y + h);
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(x + w - fold, y);
    corner.lineTo(x + w - fold, y + fold);
    corner.lineTo(x + w, y + fold);
    p.setBrush(QColor(210, 210, 210));
    p.drawPath(corner);
    // The name's own suffix comes first, then the type's usual one; with neither, the page stays
    // blank.
    QString suffix = QFileInfo(object.name).suffix().toUpper();
    if (suffix.isEmpty()) suffix = object.type().preferredSuffix().toUpper();
    if (!suffix.isEmpty()) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setPixelSize(qMax(6, side / 5));
        p.setFont(font);
        p.setPen(QColor(40, 70, 140));
        const QRectF band(x, y + h * 0.45, w, h * 0.3);
        p.drawText(band, Qt::AlignCenter,
                   QFontMetrics(font).elidedText(suffix, Qt::ElideRight, int(w)));
    }
    return image;
}
// A text shown as content: the start of it on a page of its own, as wide as a narrow column.
QImage drawTextPage(const Object& object)
{
    QTextDocument text;
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    text.setDefaultFont(font);
    // Only the start is shown: a large file is cut before it is laid out.
    const QByteArray start = object.data.left(kTextPageBytes);
    // Data that is not RTF, or that the reader rejects, is shown as plain text. setPlainText
    // replaces the whole content, so nothing of a failed reading remains.
    if (!rtf::isRtf(start) || !rtf::read(start, text))
        text.setPlainText(rtf::decodePlainText(start));
    text.setDocumentMargin(6);
    // The width must be set before the height is asked for, since it decides where lines wrap. The
    // page then grows with the text from 24 up to 240 pixels, and anything lower is cut off.
    text.setTextWidth(kTextPageWidth);
    const int height = std::clamp(int(std::ceil(text.size().height())), 24, kTextPageMaxHeight);
    QImage image(kTextPageWidth, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    text.drawContents(&p, QRectF(0, 0, kTextPageWidth, height));
    p.setPen(QColor(160, 160, 160));
    // An outline drawn with this pen reaches one pixel beyond the rectangle's size; without the
    // adjustment its right and bottom lines would fall outside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}
}  // namespace

QImage typeIcon(const Object& object, int side)
{
    const QMimeType type = object.type();
    QIcon icon = QIcon::fromTheme(type.iconName());
    // The specific icon is tried first, then the one for the type's general kind.
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(side, side).toImage();
        // An icon that exists may still give no pixmap; the drawn page then takes its place.
        if (!image.isNull()) return image;
    }
    return drawnIcon(object, side);
}

bool isText(const Object& object)
{
    const QMimeType type = object.type();
    // Inheritance takes in types derived from plain text, such as program sources. RTF is asked
    // for separately because it may be known only by its data.
    return type.inherits(QStringLiteral("text/plain")) || isRichText(object);
}

bool isRichText(const Object& object)
{
    const QMimeType type = object.type();
    // Looking at the data finds RTF stored under another type or suffix.
    return type.inherits(QStringLiteral("text/rtf")) ||
           type.inherits(QStringLiteral("application/rtf")) || rtf::isRtf(object.data);
}

QImage drawPresentation(const Object& object)
{
    if (object.display == Display::Content && object.mimeType.startsWith(QLatin1String("image/"))) {
        const QImage picture = decodePicture(object.data);
        // A picture that cannot be decoded does not end here but goes on to the cases below.
        if (!picture.isNull()) return picture.convertToFormat(QImage::Format_ARGB32);
    }
    // An empty text file gets its icon, not a blank page.
    if (object.display == Display::Content && !object.data.isEmpty() && isText(object))
        return drawTextPage(object);
    const QImage icon = typeIcon(object, kIconSide);
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    // Eliding in the middle keeps the start of a long name and its suffix readable.
    const QString label = metrics.elidedText(object.name, Qt::ElideMiddle, kLabelWidth);
    // At least 64 pixels wide, so that a short name leaves room beside the icon; a label of 100
    // pixels makes it 108.
    const int width = qMax(kIconSide + 16, metrics.horizontalAdvance(label) + 8);
    const int height = kIconSide + 6 + metrics.height() + 4;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The icon takes rows 2 to 49 and the label starts at 54, which leaves a small gap between
    // them.
    p.drawImage(QRect((width - kIconSide) / 2, 2, kIconSide, kIconSide), icon);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, kIconSide + 6, width, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               label);
    return image;
}

}  // namespace objects
