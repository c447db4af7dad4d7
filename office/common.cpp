#include "office/common.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "rtf/extras.h"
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

QByteArray rtfGroup(const QTextDocument& content, const QByteArray& words)
{
    QByteArray out = "{" + words;
    for (QTextBlock b = content.begin(); b.isValid(); b = b.next()) {
        out += "\\pard\\plain";
        switch (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: out += "\\qc"; break;
        case Qt::AlignRight: out += "\\qr"; break;
        case Qt::AlignJustify: out += "\\qj"; break;
        default: break;
        }
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.boolProperty(rtf::ListMarkerProperty) || f.hasProperty(rtf::NoteGroupProperty))
                continue;
            QByteArray looks;
            if (f.fontWeight() >= QFont::Bold) looks += "\\b";
            if (f.fontItalic()) looks += "\\i";
            if (f.fontUnderline()) looks += "\\ul";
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
    cursor.setPosition(1);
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
