#include "office/common.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QUrl>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "rtf/extras.h"
#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace office {
namespace {
void appendEscaped(QByteArray& out, QStringView text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == 0x2028 || c == u'\n') {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c >= 0x20) {
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
}
}  // namespace

namespace {
// A picture of a header or note as RTF: its kept bytes, or PNG of what it shows.
QByteArray rtfPicture(const QTextImageFormat& f, const QTextDocument& content,
                      const QTextDocument* resources)
{
    QByteArray type = f.property(rtf::PictureTypeProperty).toString().toLatin1();
    QByteArray bytes = f.property(rtf::PictureDataProperty).toByteArray();
    if (bytes.isEmpty() || type.isEmpty()) {
        QVariant shown = content.resource(QTextDocument::ImageResource, QUrl(f.name()));
        if (shown.isNull() && resources)
            shown = resources->resource(QTextDocument::ImageResource, QUrl(f.name()));
        const QImage image = shown.value<QImage>();
        if (image.isNull()) return {};
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        type = "pngblip";
    }
    const double twips = rtf::twipsPerPixel();
    return "{\\pict\\" + type + "\\picwgoal" + QByteArray::number(qRound(f.width() * twips)) +
           "\\pichgoal" + QByteArray::number(qRound(f.height() * twips)) + ' ' + bytes.toHex() +
           '}';
}
}  // namespace

QByteArray rtfGroup(const QTextDocument& content, const QByteArray& words,
                    const QTextDocument* resources, QMap<int, rtf::KeptFont>* fonts)
{
    auto fontNumber = [&](const QString& family) {
        for (auto it = fonts->cbegin(); it != fonts->cend(); ++it)
            if (it->name == family) return it.key();
        const int number = fonts->isEmpty() ? 0 : fonts->lastKey() + 1;
        fonts->insert(number, {family, 0});
        return number;
    };
    QByteArray out = "{" + words;
    for (QTextBlock b = content.begin(); b.isValid(); b = b.next()) {
        out += "\\pard\\plain";
        switch (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: out += "\\qc"; break;
        case Qt::AlignRight: out += "\\qr"; break;
        case Qt::AlignJustify: out += "\\qj"; break;
        default: break;
        }
        // Its indents and the room above and below it, in twips, where the paragraph has them.
        const QTextBlockFormat bf = b.blockFormat();
        const std::pair<const char*, QTextFormat::Property> spaces[] = {
            {"\\li", QTextFormat::BlockLeftMargin},
            {"\\ri", QTextFormat::BlockRightMargin},
            {"\\fi", QTextFormat::TextIndent},
            {"\\sb", QTextFormat::BlockTopMargin},
            {"\\sa", QTextFormat::BlockBottomMargin}};
        for (const auto& [word, property] : spaces)
            if (bf.hasProperty(property))
                out += word + QByteArray::number(
                                  qRound(rtf::twipsFromPixels(bf.doubleProperty(property))));
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.boolProperty(rtf::ListMarkerProperty) || f.hasProperty(rtf::NoteGroupProperty))
                continue;
            if (f.isImageFormat()) {
                for (int i = 0; i < frag.length(); ++i)
                    out += rtfPicture(f.toImageFormat(), content, resources);
                continue;
            }
            QByteArray looks;
            if (f.fontWeight() >= QFont::Bold) looks += "\\b";
            if (f.fontItalic()) looks += "\\i";
            if (f.fontUnderline()) looks += "\\ul";
            if (f.fontStrikeOut()) looks += "\\strike";
            if (f.fontCapitalization() == QFont::AllUppercase) looks += "\\caps";
            if (f.fontCapitalization() == QFont::SmallCaps) looks += "\\scaps";
            if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) looks += "\\super";
            if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) looks += "\\sub";
            // A header's or note's size: a footer of 9 points is not printed at 12.
            if (const QString family = f.fontFamilies().toStringList().value(0);
                fonts && !family.isEmpty())
                looks += "\\f" + QByteArray::number(fontNumber(family));
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
                looks += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
            QByteArray text;
            appendEscaped(text, frag.text().remove(QChar::ObjectReplacementCharacter));
            const QByteArray field = f.property(rtf::FieldInstructionProperty).toByteArray();
            if (!looks.isEmpty()) looks += ' ';
            if (!field.isEmpty())
                out += "{\\field" + field + "{\\fldrslt{" + looks + text + "}}}";
            else if (!looks.isEmpty())
                out += "{" + looks + text + "}";
            else
                out += text;
        }
        // Each paragraph ends inside the group, where its properties are in force.
        out += "\\par";
    }
    return out + "}";
}

void readRtfGroup(const QTextDocument& owner, const QByteArray& group, QTextDocument& into,
                  bool note)
{
    rtf::read(rtf::standaloneRtf(rtf::extrasOf(owner), rtf::groupContent(group)), into);
    // A note's number is the note's mark, which the writers give it again.
    int digits = 0;
    while (digits < into.characterCount() && into.characterAt(digits).isDigit()) ++digits;
    QTextCursor cursor(&into);
    if (digits > 0) cursor.setPosition(1);
    if (note && digits > 0 &&
        cursor.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript) {
        cursor.setPosition(0);
        cursor.setPosition(digits + (into.characterAt(digits) == u' ' ? 1 : 0),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The paragraph end inside the group, where its properties were in force, ends no
    // paragraph of its own.
    const QTextBlock last = into.lastBlock();
    if (into.blockCount() > 1 && last.length() == 1) {
        QTextCursor end(last);
        end.deletePreviousChar();
    }
}

QByteArray fieldGroup(const QString& instruction)
{
    QByteArray out = "{\\*\\fldinst ";
    appendEscaped(out, instruction.trimmed());
    return out + "}";
}

QString fieldInstruction(const QByteArray& group)
{
    // The words of the group, without its control words: enough for the instructions a field
    // of a document keeps (PAGE, DATE \@ "d MMMM yyyy", HYPERLINK "...").
    QTextDocument doc;
    if (!rtf::read("{\\rtf1 " + rtf::groupContent(group) + "}", doc)) return {};
    return doc.toPlainText().simplified();
}

MarkerShape shapeOf(const QString& marker)
{
    static const QRegularExpression number(QStringLiteral(
        "^(\\D*?)((?:[0-9a-zA-Z]+\\.)*)(\\d+|[ivxlc]+|[IVXLC]+|[a-z]|[A-Z])(\\W*)$"));
    MarkerShape shape;
    const QString text = marker.trimmed();
    if (text.isEmpty()) {
        shape.none = true;
        shape.bullet = false;
        return shape;
    }
    const QRegularExpressionMatch m = number.match(text);
    // A lone letter past a, with nothing around it, is a bullet: Courier New's "o", Wingdings'
    // "l" and "q". A list's first marker of a level is seldom its fifteenth letter.
    const bool bullet =
        text.size() == 1 && text[0].isLetter() && !QStringLiteral("aAiI").contains(text[0]);
    if (!m.hasMatch() || bullet) {
        shape.prefix = text;
        return shape;
    }
    shape.bullet = false;
    shape.prefix = m.captured(1);
    shape.suffix = m.captured(4);
    shape.levels = 1 + int(m.captured(2).count(u'.'));
    const QString n = m.captured(3);
    bool digits = false;
    shape.start = n.toInt(&digits);
    if (digits) {
        shape.format = QStringLiteral("decimal");
    } else if (n.size() == 1 && !QStringLiteral("ivxlcIVXLC").contains(n)) {
        shape.format =
            n[0].isLower() ? QStringLiteral("lowerLetter") : QStringLiteral("upperLetter");
        shape.start = n[0].toLower().unicode() - u'a' + 1;
    } else {
        shape.format = n[0].isLower() ? QStringLiteral("lowerRoman") : QStringLiteral("upperRoman");
        shape.start = 1;
    }
    shape.start = qMax(1, shape.start);
    return shape;
}

void mergeCells(QTextTable* table, int row, int column, int rows, int columns)
{
    rows = qMin(rows, table->rows() - row);
    columns = qMin(columns, table->columns() - column);
    if (rows < 1 || columns < 1 || (rows == 1 && columns == 1)) return;
    // Qt keeps the paragraph of every cell it joins: an empty cell's goes.
    int empty = 0;
    QList<QTextTableCell> seen;
    for (int r = row; r < row + rows; ++r)
        for (int c = column; c < column + columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if ((r == row && c == column) || seen.contains(cell)) continue;
            seen.append(cell);
            if (cell.firstPosition() == cell.lastPosition()) ++empty;
        }
    table->mergeCells(row, column, rows, columns);
    QTextCursor end = table->cellAt(row, column).lastCursorPosition();
    const int first = table->cellAt(row, column).firstPosition();
    for (; empty > 0 && end.position() > first && end.block().length() == 1; --empty)
        end.deletePreviousChar();
}

Parts keptParts(const QTextDocument& doc, int property)
{
    Parts parts;
    QByteArray bytes = doc.rootFrame()->frameFormat().property(property).toByteArray();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> parts;
    return in.status() == QDataStream::Ok ? parts : Parts{};
}

void setKeptParts(QTextDocument& doc, int property, const Parts& parts)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << parts;
    QTextFrameFormat f = doc.rootFrame()->frameFormat();
    if (parts.isEmpty())
        f.clearProperty(property);
    else
        f.setProperty(property, bytes);
    doc.rootFrame()->setFrameFormat(f);
}

}  // namespace office
