// The built-in picture server: edits a picture in place, over the object's place in the text,
// inside a hatched border with sizing handles, with a menu of its own for the main frame to
// merge while it is active.
#pragma once

#include <QImage>
#include <QWidget>

class QMenu;

namespace objects {

class PictureServer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 7;  // the hatched frame around the picture, pixels
    static constexpr int kHandleSide = 7;
    // The tile of the hatched frame, drawn for `devicePixelRatio` device pixels per pixel.
    static QImage hatch(qreal devicePixelRatio);

    PictureServer(const QImage& picture, int scale, QWidget* parent = nullptr);
    ~PictureServer() override;

    QImage picture() const { return m_picture; }
    int scale() const { return m_scale; }  // percent
    QSize shownSize() const;
    bool isModified() const { return m_modified; }
    // The server's menu: "&Picture" with the entries below.
    QMenu* menu() const { return m_menu; }

    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();
    void originalSize();
    void setScale(int percent);
    void askScale();  // "Scale...": asks for a percentage

    // Places the widget so that the picture covers `pictureRect` (in the parent's coordinates).
    void placeOver(const QRect& pictureRect);

signals:
    void changed();
    void cancelRequested();  // Escape

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPicture(const QImage& picture);
    QList<QRect> handles() const;
    void resizeToShown();

    QImage m_picture;
    int m_scale;
    bool m_modified = false;
    QMenu* m_menu;
    int m_dragHandle = -1;
    QPoint m_anchor;  // the corner that stays put while a handle is dragged
};

}  // namespace objects
