// Fields other than hyperlinks: their results carry their instructions (kept as read, to be
// written back with them); a field the file gives no result shows what it stands for: a
// date, a check box, a page number (which printing fills in), else its instruction's text.
// Bookmarks name the text they start at.
#include <QDateTime>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include "rtf/hyperlink.h"
#include "rtf/keywords.h"
#include "rtf/lengths.h"
#include "rtf/raised.h"
#include "rtf/reader.h"

namespace rtf {

namespace {

// The field's name: the instruction's first word, in capitals.
QString fieldName(const QString& instruction)
{
    return instruction.trimmed()
        .section(QRegularExpression(QStringLiteral("\\s+")), 0, 0)
        .toUpper();
}

// A date in the field's \@ picture, whose letters Qt reads alike (d, M, y, H, h, m, s), or
// in the locale's short form.
QString dateText(const QString& instruction, const QString& name)
{
    static const QRegularExpression picture(QStringLiteral(R"(\\@\s*"([^"]*)\")"));
    const QDateTime now = QDateTime::currentDateTime();
    const auto m = picture.match(instruction);
    if (m.hasMatch()) {
        QString format = m.captured(1);
        format.replace(QLatin1String("AM/PM"), QLatin1String("AP"));
        return QLocale().toString(now, format);
    }
    return name == u"TIME" ? QLocale().toString(now.time(), QLocale::ShortFormat)
                           : QLocale().toString(now.date(), QLocale::ShortFormat);
}

// What an instruction shows without its name, switches and the brackets of its syntax:
// "EQ \s\do5(1)" shows "1".
QString visibleText(const QString& instruction)
{
    QString s = instruction.trimmed();
    s = s.mid(fieldName(s).size());
    static const QRegularExpression switches(
        QStringLiteral(R"(\\[*@#!]?\s*("[^"]*"|[A-Za-z]+\d*))"));
    s.remove(switches);
    s.remove(QRegularExpression(QStringLiteral("[(),;]")));
    return s.simplified();
}

// A check box as a picture (a box, crossed when checked) the size of a letter, as word
// processors draw a form's check box: a picture, not text.
QTextImageFormat checkBox(QTextDocument& doc, bool checked, double points)
{
    const QString name =
        checked ? QStringLiteral("qn-checkbox:checked") : QStringLiteral("qn-checkbox:empty");
    const double side = points * layoutDpi() / 72.0 * 0.8;
    if (!doc.resource(QTextDocument::ImageResource, QUrl(name)).isValid()) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(QRectF(1, 1, 30, 30));
        if (checked) {
            p.drawLine(QPointF(6, 6), QPointF(26, 26));
            p.drawLine(QPointF(26, 6), QPointF(6, 26));
        }
        p.end();
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(side);
    f.setHeight(side);
    return f;
}

}  // namespace

bool Reader::fieldWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::FormField:
        s.dest = s.dest == Dest::FieldInst ? Dest::FieldInst : Dest::Skip;
        return true;
    case Kw::FfRes:
        if (!m_fields.empty()) m_fields.back().checked = w.param;
        return true;
    case Kw::FfDefRes:
        if (!m_fields.empty()) m_fields.back().defaultChecked = w.param;
        return true;
    case Kw::Chpgn:
        // The page number, which printing fills in: a PAGE field of its own.
        if (s.dest == Dest::Body) insertFieldText("{\\*\\fldinst PAGE}", QStringLiteral("1"));
        return true;
    case Kw::BkmkStart:
        s.dest = s.dest == Dest::Body ? Dest::Bookmark : Dest::Skip;
        m_bookmark.clear();
        return true;
    case Kw::BkmkEnd: s.dest = Dest::Skip; return true;
    default: return false;
    }
}

// A field whose result put nothing in the document shows what it stands for.
void Reader::finishField()
{
    const Field& field = m_fields.back();
    if (field.shown || m_truncated || st().dest != Dest::Body || st().chr.hidden) return;
    if (!hyperlinkTarget(field.instruction).isEmpty()) return;
    const QByteArray instruction =
        field.result >= 0 ? m_fieldInstructions[field.result] : field.group;
    if (instruction.isEmpty()) return;
    const QString name = fieldName(field.instruction);
    if (name == u"FORMCHECKBOX") {
        const int checked =
            field.checked == 25 || field.checked < 0 ? field.defaultChecked : field.checked;
        QTextImageFormat f =
            checkBox(*m_cursor.document(), checked != 0, st().chr.halfPoints / 2.0);
        f.setProperty(FieldInstructionProperty, instruction);
        f.setProperty(FieldMadeProperty, true);
        f.setProperty(FieldNumberProperty, -1 - m_madeFields++);
        beforeContent();
        m_builder.image(f);
        return;
    }
    QString text;
    if (name == u"PAGE" || name == u"NUMPAGES" || name == u"SECTIONPAGES")
        text = QStringLiteral("1");
    else if (name == u"DATE" || name == u"TIME" || name == u"CREATEDATE" || name == u"SAVEDATE" ||
             name == u"PRINTDATE")
        text = dateText(field.instruction, name);
    else
        text = visibleText(field.instruction);
    if (text.isEmpty()) return;
    // EQ's \doN and \upN lower and raise what they show by N points.
    static const QRegularExpression shift(QStringLiteral(R"(\\(do|up)(\d+))"));
    const auto m = shift.match(field.instruction);
    const double points = m.hasMatch() && name == u"EQ"
                              ? m.captured(2).toDouble() * (m.captured(1) == u"do" ? -1 : 1)
                              : 0;
    insertFieldText(instruction, text, points);
}

void Reader::insertFieldText(const QByteArray& instruction, const QString& shown, double raise)
{
    // What the instruction's text holds that the document cannot (a NUL, say) would not be
    // made again from the instruction written back.
    QString text = shown;
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    text.removeIf(unwritable);
    if (text.isEmpty()) return;
    beforeContent();
    QTextCharFormat f = charFormat();
    // Text of a symbol font has become the characters of its glyphs, which any font shows;
    // written back, the instruction names that font, not the text around it.
    if (const auto font = m_fonts.constFind(st().chr.font);
        font != m_fonts.constEnd() && font->codePage < 0)
        f.clearProperty(QTextFormat::FontFamilies);
    if (raise != 0) setRaise(f, qRound(raise * 2), m_cursor.document()->defaultFont());
    f.setProperty(FieldInstructionProperty, instruction);
    f.setProperty(FieldMadeProperty, true);
    f.setProperty(FieldNumberProperty, -1 - m_madeFields++);
    m_builder.text(text, f, freshFormatId());
}

}  // namespace rtf
