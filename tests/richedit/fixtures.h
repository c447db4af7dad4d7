// Small documents and helpers shared by the rich-edit tests.
#pragma once

#include <ostream>

#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "richedit/richtextmime.h"
#include "rtf/rtf.h"
#include "tests/support/testsupport.h"

namespace richedit::test {

inline QImage redSquare(int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Empty paragraphs give empty strings, so the index in the list is the block number.
inline QStringList blockTexts(const QTextDocument& doc)
{
    QStringList texts;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

// Positions of every picture in the document.
inline QList<int> picturePositions(const QTextDocument& doc)
{
    QList<int> positions;
    // QTextCursor takes only a non-const document; the cursor is just moved and read, so the
    // document stays unchanged.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    // charFormat() describes the character before the cursor: position 1 tells about character 0,
    // hence the start at 1 and the position - 1 stored.
    for (int position = 1; position < doc.characterCount(); ++position) {
        cursor.setPosition(position);
        if (!imageOf(doc, cursor.charFormat()).isNull()) positions << position - 1;
    }
    return positions;
}

}  // namespace richedit::test
