// Drawing objects ({\do ...}: lines, rectangles and ellipses) as the document model keeps
// them: on the paragraph that follows them, which anchors them. The reader sets them, the
// writer writes them back, printing draws them where the file puts them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QMetaType>
#include <QTextFormat>

#include "rtf/properties.h"

namespace rtf {

// QVariant of QList<Drawing>, on the format of the paragraph after them.
constexpr int DrawingsProperty = kFrameProperties.first + 8;

struct Drawing {
    enum Kind : quint8 { Line, Rectangle, Ellipse };
    enum Base : quint8 { Column, Margin, Page, Paragraph };
    Kind kind = Rectangle;
    Base horizontal = Column;                 // \dobxcolumn, \dobxmargin, \dobxpage
    Base vertical = Paragraph;                // \dobypara, \dobymargin, \dobypage
    int x = 0, y = 0, width = 0, height = 0;  // twips: \dpx, \dpy, \dpxsize, \dpysize
    int lineWidth = 15;                       // twips: \dplinew
    QColor line = Qt::black;                  // \dplinecor ...; invalid: \dplinehollow
    QColor fill;                              // \dpfillbgcr ... with \dpfillpat1; invalid: none
    bool reversed = false;  // a line from the bottom left to the top right (its \dpptx points)

    friend bool operator==(const Drawing&, const Drawing&) = default;
};

// Reads the words of drawing objects, one group after another, for the paragraph after them.
class DrawingWords {
public:
    // Takes `word` when it is one of a drawing object's; false otherwise.
    bool take(QByteArrayView word, bool hasParam, int param);
    // The drawings read since the last paragraph.
    QList<Drawing> pending() const;
    void clear();

private:
    QList<Drawing> m_done;
    Drawing m_current;
    bool m_started = false;
    int m_lineColour[3] = {0, 0, 0}, m_fillColour[3] = {255, 255, 255};
    bool m_filled = false, m_hollow = false;
    QList<int> m_points;  // \dpptx, \dppty, in turn
};

// The groups that give `drawings` back.
QByteArray drawingGroups(const QList<Drawing>& drawings);

}  // namespace rtf

Q_DECLARE_METATYPE(rtf::Drawing)
