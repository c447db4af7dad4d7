// Bitmap 128 (the toolbar strip) and icons 128 and 129, drawn by res/images/draw.py, each also
// at twice its size for high-density screens.
#include <QGuiApplication>
#include <QSize>

#include "res/hidden.h"
#include "res/resources.h"

// The images are compiled into this static library; the linker keeps them only if referenced.
static void initImageResources() { Q_INIT_RESOURCE(images); }

namespace res {
namespace {
void ensureImageResources()
{
    static const bool done = (initImageResources(), true);
    (void)done;
}

// The standard 16-colour palette, in its usual order.
QList<QRgb> standardPalette()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage loadToolBarStrip(const QString& file)
{
    ensureImageResources();
    const QImage strip(file);
    if (strip.isNull()) return strip;
    // Every pixel is one of the palette's colours, so the conversion is exact.
    return strip.convertToFormat(QImage::Format_Indexed8, standardPalette(),
                                 Qt::ThresholdDither | Qt::AvoidDither);
}
}  // namespace

QImage bitmap(int id, int scale)
{
    if (id != IDR_MAINFRAME || detail::isHidden(Kind::Bitmap, id) || scale < 1 || scale > 2)
        return QImage();
    static const QImage strip = loadToolBarStrip(QStringLiteral(":/res/toolbar.xpm"));
    static const QImage doubled = loadToolBarStrip(QStringLiteral(":/res/toolbar@2x.xpm"));
    return scale == 2 ? doubled : strip;
}

QIcon icon(int id)
{
    // An icon's pixmaps need a running GUI application: without one Qt would abort.
    if (detail::isHidden(Kind::Icon, id) || !qobject_cast<QGuiApplication*>(qApp)) return QIcon();
    ensureImageResources();
    QIcon result;
    if (id == IDR_MAINFRAME) {
        result.addFile(QStringLiteral(":/res/mainframe.xpm"), QSize(32, 32));
        result.addFile(QStringLiteral(":/res/mainframe@2x.xpm"), QSize(64, 64));
    } else if (id == IDR_QNTYPE) {
        result.addFile(QStringLiteral(":/res/document32.xpm"), QSize(32, 32));
        result.addFile(QStringLiteral(":/res/document16.xpm"), QSize(16, 16));
        result.addFile(QStringLiteral(":/res/document32@2x.xpm"), QSize(64, 64));
    }
    return result;
}
}  // namespace res
