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

// A field's group, instruction and result, a form field's words and bookmarks.
bool Reader::fieldWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Field:
        if (m_fields.open.size() >= 64) {
            s.dest = Dest::Skip;
            return true;
        }
        m_fields.open.push_back(FieldState::Field{});
        s.ownsField = true;
        return true;
    case Kw::FldInst:
        // Of a field's instructions the last is kept and written back: what it shows is read
        // from that one alone. One in its result comes after the instruction kept with the
        // result, and is skipped.
        if (s.dest == Dest::Body && !m_fields.open.empty() && m_fields.open.back().inResult) {
            s.dest = Dest::Skip;
            return true;
        }
        if (s.dest != Dest::FieldInst && !m_fields.open.empty())
            m_fields.open.back().instruction.clear();
        s.dest = Dest::FieldInst;
        s.ownsFieldInst = true;
        return true;
    case Kw::FldRslt:
        // One inside the instruction is kept with it and written back there: shown, it would
        // be shown again.
        if (s.dest == Dest::FieldInst) {
            s.dest = Dest::Skip;
        } else if (s.dest == Dest::Body) {
            startFieldResult();
        }
        return true;
    case Kw::FormField:
        s.dest = s.dest == Dest::FieldInst ? Dest::FieldInst : Dest::Skip;
        return true;
    case Kw::FfRes:
        if (!m_fields.open.empty()) m_fields.open.back().checked = w.param;
        return true;
    case Kw::FfDefRes:
        if (!m_fields.open.empty()) m_fields.open.back().defaultChecked = w.param;
        return true;
    case Kw::Chpgn:
        // The page number, which printing fills in: a PAGE field of its own.
        if (s.dest == Dest::Body) insertFieldText("{\\*\\fldinst PAGE}", QStringLiteral("1"));
        return true;
    case Kw::BkmkStart:
        s.dest = s.dest == Dest::Body ? Dest::Bookmark : Dest::Skip;
        m_fields.bookmark.clear();
        return true;
    case Kw::BkmkEnd: s.dest = Dest::Skip; return true;
    default: return false;
    }
}

void Reader::startFieldResult()
{
    if (m_fields.open.empty()) return;
    m_fields.open.back().inResult = true;
    QString target = hyperlinkTarget(m_fields.open.back().instruction);
    target.removeIf(unwritable);  // written back, the link would be another
    if (target.isEmpty()) {
        // The result is the field's: its text carries the instruction, written back with it.
        // Its own instruction: a field nested before its result closed one of its own since.
        const QByteArray& instruction = m_fields.open.back().group;
        if (!instruction.isEmpty() && m_fields.instructions.size() < limits::kMaxFields) {
            m_fields.instructions.append(instruction);
            m_fields.open.back().result = int(m_fields.instructions.size() - 1);
            st().chr.field = m_fields.open.back().result;
        }
        return;
    }
    m_fields.hrefs.append(target);
    st().chr.href = int(m_fields.hrefs.size() - 1);
}

// Content in a field's result shows the field whose result it is, not one nested in that
// result without a result of its own, which would then show nothing made up in its place.
void Reader::fieldShown()
{
    const int field = st().chr.field;
    if (field < 0) return;
    const auto owner = std::find_if(m_fields.open.rbegin(), m_fields.open.rend(),
                                    [&](const FieldState::Field& f) { return f.result == field; });
    if (owner != m_fields.open.rend()) owner->shown = true;
}

void Reader::fieldGroupEnd(const State& closed)
{
    if (closed.dest == Dest::Bookmark && st().dest == Dest::Body) {
        m_fields.anchor = m_fields.bookmark;
        m_fields.anchor.removeIf(unwritable);  // written back, the name would be another
        m_fields.anchor = m_fields.anchor.trimmed();
    }
    if (closed.ownsFieldInst && !m_truncated) {
        // What a field without a result shows is the instruction's text in the font around it.
        m_fields.lastInstruction = keptGroupAsRead(closed);
        if (!m_fields.open.empty()) m_fields.open.back().group = m_fields.lastInstruction;
    }
    if (closed.ownsField && !m_fields.open.empty()) {
        finishField();
        m_fields.open.pop_back();
    }
}

// A field whose result put nothing in the document shows what it stands for.
void Reader::finishField()
{
    const FieldState::Field& field = m_fields.open.back();
    if (field.shown || m_truncated || st().dest != Dest::Body || st().chr.hidden) return;
    if (!hyperlinkTarget(field.instruction).isEmpty()) return;
    const QByteArray instruction =
        field.result >= 0 ? m_fields.instructions[field.result] : field.group;
    if (instruction.isEmpty()) return;
    const QString name = fieldName(field.instruction);
    if (name == u"FORMCHECKBOX") {
        const int checked =
            field.checked == 25 || field.checked < 0 ? field.defaultChecked : field.checked;
        QTextImageFormat f =
            checkBox(*m_cursor.document(), checked != 0, st().chr.halfPoints / 2.0);
        f.setProperty(FieldInstructionProperty, instruction);
        f.setProperty(FieldMadeProperty, true);
        f.setProperty(FieldNumberProperty, -1 - m_fields.made++);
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
    if (const auto font = m_fonts.table.constFind(st().chr.font);
        font != m_fonts.table.constEnd() && font->codePage < 0)
        f.clearProperty(QTextFormat::FontFamilies);
    if (raise != 0) setRaise(f, qRound(raise * 2), m_cursor.document()->defaultFont());
    f.setProperty(FieldInstructionProperty, instruction);
    f.setProperty(FieldMadeProperty, true);
    f.setProperty(FieldNumberProperty, -1 - m_fields.made++);
    m_builder.text(text, f, freshFormatId());
}

}  // namespace rtf
