#include "richedit/textbridge.h"

#include <QAbstractUndoItem>
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/rtf.h"

namespace richedit {

QByteArray selectedTextUtf8(const QTextCursor& cursor)
{
    // Block by block, since every paragraph is a block, table cells included; within a block,
    // U+2028 stands for a line break and U+FFFC for a picture or object.
    const QTextDocument& doc = *cursor.document();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    if (start == end) return {};
    QString text;
    text.reserve(end - start);
    // Whether a format marks made-up text, for the last format seen: a plain text of 500,000
    // lines has one format throughout, and every position asked of Qt is a search.
    int lastFormat = -1;
    bool generated = false;
    for (QTextBlock block = doc.findBlock(start); block.isValid(); block = block.next()) {
        const int position = block.position();
        if (position > end) break;
        if (position > start) text += u'\n';
        const int from = qMax(start, position);
        const int to = qMin(end, position + block.length() - 1);
        // Fragment by fragment: list numbers and note marks that the reader made are not text.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormatIndex() != lastFormat) {
                lastFormat = frag.charFormatIndex();
                generated = rtf::isGeneratedText(frag.charFormat());
            }
            if (generated) continue;
            const int fragStart = frag.position();
            const int a = qMax(from, fragStart), b = qMin(to, fragStart + frag.length());
            if (a >= b) continue;
            const QString fragText = frag.text();  // the view below must not outlive it
            const QStringView piece = QStringView(fragText).mid(a - fragStart, b - a);
            // Whole, unless it holds a line break or an object: a compressed text is one
            // fragment of a hundred million characters.
            if (!piece.contains(QChar::LineSeparator) &&
                !piece.contains(QChar::ObjectReplacementCharacter)) {
                if (text.isEmpty() && piece.size() == fragText.size())
                    text = fragText;  // shared, not copied
                else
                    text += piece;
                continue;
            }
            for (const QChar ch : piece) {
                if (ch == QChar::LineSeparator)
                    text += u'\n';
                else if (ch != QChar::ObjectReplacementCharacter)
                    text += ch;
            }
        }
    }
    return text.toUtf8();
}

QString textFromUtf8(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes = bytes.first(zero);
    // Invalid sequences, a cut-off one at the end included, become U+FFFD.
    return withParagraphBreaks(QString::fromUtf8(bytes));
}

QString withParagraphBreaks(QString text)
{
    // One look for the common case, a text without carriage returns, instead of two searches.
    if (!text.contains(u'\r')) return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void placeCursor(QTextCursor& cursor, int position, QTextCursor::MoveMode mode)
{
    cursor.beginEditBlock();
    cursor.setPosition(position, mode);
    cursor.endEditBlock();
}

QTextCharFormat replacementFormat(const QTextCursor& cursor)
{
    // The format of the first character replaced, which the cursor just after it reports.
    // Found by position: moving by a character has Qt analyse the whole paragraph, which for
    // a whole compressed document is one line of millions of digits.
    QTextCursor first(cursor);
    placeCursor(first, cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0));
    QTextCharFormat format = first.charFormat();
    if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
        format = first.blockCharFormat();
    const int dropped[] = {QTextFormat::ObjectType, QTextFormat::ImageName,
                           QTextFormat::ImageWidth, QTextFormat::ImageHeight,
                           QTextFormat::IsAnchor,   QTextFormat::AnchorHref,
                           QTextFormat::AnchorName, QTextFormat::ObjectIndex};
    for (const int property : dropped) format.clearProperty(property);
    for (const int property : format.properties().keys())
        if (property >= QTextFormat::UserProperty) format.clearProperty(property);
    return format;
}

namespace {
// Does nothing; it only closes a step whose last command was an insertion.
class StepEnd : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};
}  // namespace

void replaceSelection(QTextCursor& cursor, const QString& text,
                      const std::function<void()>& afterRemove,
                      const std::function<void()>& betweenPieces)
{
    constexpr qsizetype kPiece = 1 << 20;
    const QTextCharFormat format = replacementFormat(cursor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (afterRemove) afterRemove();
    if (!betweenPieces) {
        cursor.insertText(text, format);
    } else {
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = qMin(text.size(), from + kPiece);
            if (to < text.size()) {
                // Whole paragraphs: a long one goes in whole, in one fragment.
                const qsizetype paragraphEnd = text.indexOf(u'\n', to);
                to = paragraphEnd >= 0 ? paragraphEnd + 1 : text.size();
            }
            cursor.insertText(text.mid(from, to - from), format);
            from = to;
            if (from < text.size()) betweenPieces();
        }
    }
    // Qt joins a typed character to a step that ends with an insertion next to it: one Undo
    // after typing would take the replacement back with it.
    cursor.document()->appendUndoItem(new StepEnd);
    cursor.endEditBlock();
}

}  // namespace richedit
