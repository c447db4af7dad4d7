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

#include "objects/object.h"

namespace objects {
namespace {
constexpr int IconSide = 48;
constexpr int LabelWidth = 160;  // the name is elided beyond this
constexpr int MaxPictureSide = 4096;

QImage decodePicture(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Very large pictures are shown reduced: the data itself stays as it is.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide))
        reader.setScaledSize(size.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio));
    return reader.read();
}

// A page with a folded corner and the file's suffix on it, for types the theme has no icon for.
QImage drawnIcon(const Object& object, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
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
    QString suffix = QFileInfo(object.name).suffix().toUpper();
    if (suffix.isEmpty()) suffix = object.type().preferredSuffix().toUpper();
    if (!suffix.isEmpty()) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setPixelSize(qMax(6, side / 5));
        p.setFont(font);
        p.setPen(QColor(40, 70, 140));
        const QRectF band(x, y + h * 0.45, w, h * 0.3);
        p.drawText(band, Qt::AlignCenter, QFontMetrics(font).elidedText(suffix, Qt::ElideRight, int(w)));
    }
    return image;
}
}  // namespace

QImage typeIcon(const Object& object, int side) {
    const QMimeType type = object.type();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(side, side).toImage();
        if (!image.isNull()) return image;
    }
    return drawnIcon(object, side);
}

QImage drawPresentation(const Object& object) {
    if (object.display == Display::Content && object.mimeType.startsWith(QLatin1String("image/"))) {
        const QImage picture = decodePicture(object.data);
        if (!picture.isNull()) return picture.convertToFormat(QImage::Format_ARGB32);
    }
    const QImage icon = typeIcon(object, IconSide);
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString label = metrics.elidedText(object.name, Qt::ElideMiddle, LabelWidth);
    const int width = qMax(IconSide + 16, metrics.horizontalAdvance(label) + 8);
    const int height = IconSide + 6 + metrics.height() + 4;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawImage(QRect((width - IconSide) / 2, 2, IconSide, IconSide), icon);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, IconSide + 6, width, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               label);
    return image;
}

}  // namespace objects
