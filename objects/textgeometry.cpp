/*
 * Converts between character positions in a text edit and places in its viewport. objectRect
 * computes a picture's rectangle from the text layout, the picture's format and the scroll bars.
 * objectAt goes the other way: it takes the text position nearest the point, then uses objectRect
 * to check that the point really lies on the picture.
 */
#include "objects/textgeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "objects/objecttable.h"

namespace objects {

QRect objectRect(QTextEdit* editor, int position)
{
    QTextDocument* doc = editor->document();
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid() || !block.layout()) return {};
    const int inBlock = position - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid()) return {};
    QTextCursor c(doc);
    c.setPosition(position);
    // With a selection, charFormat describes the character before the cursor's position, so
    // selecting one character forward gives the format of the one at `position`.
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat()) return {};
    const QTextImageFormat image = f.toImageFormat();
    const QSize size(qRound(image.width()), qRound(image.height()));
    // The block's corner is in document coordinates and the line's offsets are relative to the
    // block. With a line at y 0, an ascent of 40 and a picture 30 high, the picture's top is 10
    // below the block's top.
    const QPointF blockAt = doc->documentLayout()->blockBoundingRect(block).topLeft();
    // An inline picture stands on the line's baseline.
    const QPointF at =
        blockAt + QPointF(line.cursorToX(inBlock), line.y() + line.ascent() - size.height());
    const QPoint scroll(editor->horizontalScrollBar()->value(),
                        editor->verticalScrollBar()->value());
    // Taking off the scroll offset turns document coordinates into viewport ones: a top of 500
    // with the bar at 450 gives 50.
    return QRect(at.toPoint() - scroll, size);
}

int objectAt(QTextEdit* editor, QPoint viewportPoint)
{
    // A point on the right half of a picture gives the position after it, hence the second try
    // with hit - 1.
    const int hit = editor->cursorForPosition(viewportPoint).position();
    // The nearest cursor position is on either side of the picture.
    for (int position : {hit, hit - 1}) {
        if (position < 0) continue;
        const int id = objectIdAt(*editor->document(), position);
        // The rectangle test rejects clicks in empty space beside the picture, for which the
        // nearest position is still the picture's.
        if (id && objectRect(editor, position).contains(viewportPoint)) return id;
    }
    return 0;
}

}  // namespace objects
