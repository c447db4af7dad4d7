#include "framework/richedit/textbridge.h"

#include <QTextDocument>

namespace richedit {

QByteArray selectedTextUtf8(const QTextCursor& cursor)
{
    // selectedText() gives the raw document characters: U+2029 between paragraphs, U+2028 for
    // a line break inside one, U+FFFC for each picture or object, and the frame markers
    // U+FDD0/U+FDD1 around tables, where every cell is a paragraph of its own.
    const QString raw = cursor.selectedText();
    QString text;
    text.reserve(raw.size());
    for (const QChar ch : raw) {
        switch (ch.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            text += u'\n';
            break;
        case QChar::ObjectReplacementCharacter:
            break;
        case 0xFDD0:  // start of a table or frame: begins a paragraph of its own
        case 0xFDD1:  // end of it
            if (!text.isEmpty() && !text.endsWith(u'\n'))
                text += u'\n';
            break;
        default:
            text += ch;
        }
    }
    return text.toUtf8();
}

QString textFromUtf8(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes = bytes.first(zero);
    // Invalid sequences, a cut-off one at the end included, become U+FFFD.
    return withParagraphBreaks(QString::fromUtf8(bytes));
}

QString withParagraphBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QTextCharFormat replacementFormat(const QTextCursor& cursor)
{
    QTextCursor first(cursor);
    first.setPosition(cursor.selectionStart());
    if (cursor.hasSelection())
        first.movePosition(QTextCursor::NextCharacter);
    QTextCharFormat format = first.charFormat();
    if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
        format = first.blockCharFormat();
    const int dropped[] = {QTextFormat::ObjectType, QTextFormat::ImageName,
                           QTextFormat::ImageWidth, QTextFormat::ImageHeight,
                           QTextFormat::IsAnchor,   QTextFormat::AnchorHref,
                           QTextFormat::AnchorName, QTextFormat::ObjectIndex};
    for (const int property : dropped)
        format.clearProperty(property);
    for (const int property : format.properties().keys())
        if (property >= QTextFormat::UserProperty)
            format.clearProperty(property);
    return format;
}

void replaceSelection(QTextCursor& cursor, const QString& text,
                      const std::function<void()>& afterRemove)
{
    const QTextCharFormat format = replacementFormat(cursor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (afterRemove)
        afterRemove();
    cursor.insertText(text, format);
    cursor.endEditBlock();
}

}  // namespace richedit
