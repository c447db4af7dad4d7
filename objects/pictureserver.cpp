/*
 * Shows a picture scaled inside a hatched border and lets the user turn, flip and resize it
 * through a menu or eight handles. Edits meet in setPicture and setScale, which mark the picture
 * modified, refit the widget and emit changed; asking for the scale already set does none of this.
 * A drag runs from press to release: the press keeps the handle and a fixed point in the parent's
 * coordinates, moves turn the distance from that point into a percentage, and the release clears
 * the handle. Escape only emits a signal.
 */
#include "objects/pictureserver.h"

#include <algorithm>

#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTransform>

#include "objects/object.h"

namespace objects {

PictureServer::PictureServer(const QImage& picture, int scale, QWidget* parent)
    : QWidget(parent),
      m_picture(picture),
      m_scale(qBound(kMinScale, scale, kMaxScale)),
      m_menu(new QMenu(tr("&Picture"), this))
{
    setObjectName(QStringLiteral("pictureServer"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is down, and the cursor could
    // not change over a handle.
    setMouseTracking(true);
    m_menu->addAction(tr("Rotate &Left"), this, &PictureServer::rotateLeft);
    m_menu->addAction(tr("Rotate &Right"), this, &PictureServer::rotateRight);
    m_menu->addAction(tr("Flip &Horizontal"), this, &PictureServer::flipHorizontal);
    m_menu->addAction(tr("Flip &Vertical"), this, &PictureServer::flipVertical);
    m_menu->addSeparator();
    m_menu->addAction(tr("&Original Size"), this, &PictureServer::originalSize);
    m_menu->addAction(tr("&Scale..."), this, &PictureServer::askScale);
    resizeToShown();
}

PictureServer::~PictureServer() = default;

// Whole pixels, rounded down: 250 pixels at 33 percent give 82. The floor of 1 keeps a tiny or
// empty picture from giving a size of 0.
QSize PictureServer::shownSize() const
{
    return QSize(qMax(1, m_picture.width() * m_scale / 100),
                 qMax(1, m_picture.height() * m_scale / 100));
}

void PictureServer::setPicture(const QImage& picture)
{
    m_picture = picture;
    m_modified = true;
    resizeToShown();
    emit changed();
}

void PictureServer::rotateLeft() { setPicture(m_picture.transformed(QTransform().rotate(-90))); }
void PictureServer::rotateRight() { setPicture(m_picture.transformed(QTransform().rotate(90))); }
void PictureServer::flipHorizontal() { setPicture(m_picture.mirrored(true, false)); }
void PictureServer::flipVertical() { setPicture(m_picture.mirrored(false, true)); }
void PictureServer::originalSize() { setScale(100); }

// The bounds apply before the comparison, so a drag past the limit settles there and emits nothing
// more. originalSize() at 100 percent likewise leaves the modified flag alone.
void PictureServer::setScale(int percent)
{
    percent = qBound(kMinScale, percent, kMaxScale);
    if (percent == m_scale) return;
    m_scale = percent;
    m_modified = true;
    resizeToShown();
    emit changed();
}

void PictureServer::askScale()
{
    bool ok = false;
    const int percent = QInputDialog::getInt(this, tr("Scale"), tr("Scale (percent):"), m_scale,
                                             kMinScale, kMaxScale, 1, &ok);
    if (ok) setScale(percent);
}

void PictureServer::resizeToShown()
{
    const QPoint picTopLeft = pos() + QPoint(kBorder, kBorder);
    // The border adds 7 pixels on each side: a picture shown at 200 x 100 needs a widget of 214 x
    // 114.
    resize(shownSize() + QSize(2 * kBorder, 2 * kBorder));
    move(picTopLeft - QPoint(kBorder, kBorder));
    update();
}

void PictureServer::placeOver(const QRect& pictureRect)
{
    move(pictureRect.topLeft() - QPoint(kBorder, kBorder));
}

QList<QRect> PictureServer::handles() const
{
    // Shrinking the rectangle by one handle makes its corners the handles' top left points, so all
    // eight squares fall inside the widget. They run clockwise from the top left; the press, the
    // cursor shapes and the test for a vertical drag rely on that order.
    const QRect r = rect().adjusted(0, 0, -kHandleSide, -kHandleSide);
    const int cx = r.center().x(), cy = r.center().y();
    QList<QRect> list;
    for (const QPoint& p :
         {r.topLeft(), QPoint(cx, r.top()), r.topRight(), QPoint(r.right(), cy), r.bottomRight(),
          QPoint(cx, r.bottom()), r.bottomLeft(), QPoint(r.left(), cy)})
        list.append(QRect(p, QSize(kHandleSide, kHandleSide)));
    return list;
}

QImage PictureServer::hatch(qreal devicePixelRatio)
{
    // Lines one pixel wide, eight pixels apart, rising to the right, drawn for the screen's own
    // pixels: a pattern brush would be scaled up into wide, blurred stripes.
    const int scale = std::max(1, qRound(devicePixelRatio));
    // A side of eight steps holds one whole period, so tiles join without a break. At a ratio of 2
    // the tile is 16 device pixels wide and the black line two, where x + y is 14, 15 or 30.
    const int side = 8 * scale;
    QImage tile(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            tile.setPixel(x, y, (x + y) / scale % 8 == 7 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    tile.setDevicePixelRatio(scale);
    return tile;
}

void PictureServer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    // The hatched border says "active in place", as containers have always shown it.
    QRegion frame = QRegion(rect()) - QRegion(inner);
    // The clip keeps the hatch out of the picture's area, where it would show through transparent
    // pixels.
    p.setClipRegion(frame);
    p.fillRect(rect(), QBrush(hatch(devicePixelRatioF())));
    p.setClipping(false);
    p.drawImage(inner, m_picture);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRect& h : handles()) p.drawRect(h);
}

void PictureServer::mousePressEvent(QMouseEvent* event)
{
    const QList<QRect> hs = handles();
    // Handles i and i + 4 face each other: 2 (top right) pairs with 6 (bottom left).
    for (int i = 0; i < hs.size(); ++i) {
        if (!hs[i].contains(event->position().toPoint())) continue;
        m_dragHandle = i;
        // The handle opposite the one dragged stays where it is.
        const QRect opposite = hs[(i + 4) % 8];
        m_anchor = mapToParent(opposite.center());
        return;
    }
    QWidget::mousePressEvent(event);
}

void PictureServer::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragHandle < 0) {
        static const Qt::CursorShape shapes[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        const QList<QRect> hs = handles();
        Qt::CursorShape shape = Qt::ArrowCursor;
        for (int i = 0; i < hs.size(); ++i)
            if (hs[i].contains(event->position().toPoint())) shape = shapes[i];
        setCursor(shape);
        return;
    }
    // The picture keeps its proportions: the scale follows the dragged side.
    const QPoint at = mapToParent(event->position().toPoint());
    // Handles 1 and 5 are the middles of the top and bottom edges; the others, corners included,
    // measure the width.
    const bool vertical = m_dragHandle == 1 || m_dragHandle == 5;
    const int extent = vertical ? qAbs(at.y() - m_anchor.y()) : qAbs(at.x() - m_anchor.x());
    const int own = vertical ? m_picture.height() : m_picture.width();
    // With a picture 200 pixels wide and the pointer 114 from the anchor, 100 remain without the
    // borders, which gives 50 percent. An empty picture has no side to divide by.
    if (own > 0) setScale(qMax(0, extent - 2 * kBorder) * 100 / own);
}

void PictureServer::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragHandle = -1;
    QWidget::mouseReleaseEvent(event);
}

void PictureServer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit cancelRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace objects
