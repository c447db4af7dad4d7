#include "print/pagedecor.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTextLayout>

#include "print/tableaders.h"
#include "rtf/extras.h"
#include "rtf/language.h"
#include "rtf/lengths.h"
#include "rtf/metafile.h"
#include "rtf/rtf.h"

namespace print {

namespace {

constexpr double kNotePointSize = 10;

void prepare(QTextDocument& doc, double width)
{
    rtf::drawMetafilesAsVectors(doc);  // as the body's pictures
    doc.setDocumentMargin(0);
    doc.setTextWidth(width);
}

}  // namespace

int pageOf(const QTextDocument& doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    const double pageHeight = doc.pageSize().height();
    if (!block.isValid() || pageHeight <= 0) return 1;
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    double y = rect.top();
    if (const QTextLayout* layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid()) y += line.y();
    }
    // A line moved to the next page may start a sliver above its edge.
    return int((y + 1) / pageHeight) + 1;
}

namespace {

// The name of a field from its kept {\*\fldinst ...} group: "PAGE", "NUMPAGES", ...
QString fieldName(const QByteArray& instruction)
{
    static const QRegularExpression words(QStringLiteral(R"(\\[a-z]+-?\d* ?|[{}]|\\\*)"));
    QString text = QString::fromLatin1(instruction);
    text.remove(words);
    return text.simplified().section(u' ', 0, 0).toUpper();
}

// What the page field named `name` shows on a page of `numbers`; 0 for other fields.
int fieldNumber(const QString& name, const PageNumbers& numbers)
{
    if (name == u"PAGE") return numbers.page;
    if (name == u"NUMPAGES") return numbers.pages;
    if (name == u"SECTIONPAGES") return numbers.sectionPages;
    return 0;
}

// Calls `visit(fragment, name)` for each field's result in `doc`, with the field's name.
template <typename Visit>
void forEachField(const QTextDocument& doc, Visit visit)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (!f.hasProperty(rtf::FieldInstructionProperty) || f.isImageFormat()) continue;
            visit(frag, fieldName(f.property(rtf::FieldInstructionProperty).toByteArray()));
        }
}

// The time a print shows in its date fields: now, or the time SOURCE_DATE_EPOCH gives (seconds
// since 1970, taken as UTC), so that a print can be made again alike.
QDateTime printingTime()
{
    bool given = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&given);
    return given ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC) : QDateTime::currentDateTime();
}

// A date field's \@ picture in the letters Qt reads (d, M, y, H, h, m, s alike; AM/PM as AP), from
// the field's kept instruction group; empty when it gives none.
QString datePicture(const QByteArray& instruction)
{
    // The group's text: RTF escapes its backslashes and braces.
    QString text = QString::fromLatin1(instruction);
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"))
        .replace(QLatin1String("\\{"), QLatin1String("{"))
        .replace(QLatin1String("\\}"), QLatin1String("}"));
    static const QRegularExpression picture(QStringLiteral(R"re(\\@\s*"([^"]*)")re"));
    const auto m = picture.match(text);
    if (!m.hasMatch()) return {};
    // A backslash makes the character after it text, as quotes do in both.
    QString form;
    const QString given = m.captured(1);
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given.at(i) == u'\\' && i + 1 < given.size())
            form += u'\'' + given.at(++i) + u'\'';
        else
            form += given.at(i);
    }
    form.replace(QLatin1String("AM/PM"), QLatin1String("AP"));
    form.replace(QLatin1String("am/pm"), QLatin1String("ap"));
    return form.replace(QLatin1String("''"), QString());
}

// What a date field (DATE, TIME, PRINTDATE) shows on paper: the time of printing, as the
// field's picture has it, in the language of the field's text; empty for other fields. A word
// processor brings these up to date as it prints, whatever result the file holds. Without a
// picture the file's result stays (its form may be one the field does not state, as a
// converted ODT's), unless the reader made it up.
QString dateFieldText(const QString& name, const QTextCharFormat& format)
{
    if (name != u"DATE" && name != u"TIME" && name != u"PRINTDATE") return {};
    const int lcid = format.intProperty(rtf::LanguageProperty);
    const QString language = lcid > 0 ? rtf::languageName(lcid) : QString();
    const QLocale locale =
        language.isEmpty() || language.startsWith(u"lcid") ? QLocale() : QLocale(language);
    const QDateTime now = printingTime();
    const QString form = datePicture(format.property(rtf::FieldInstructionProperty).toByteArray());
    if (!form.isEmpty()) return locale.toString(now, form);
    if (!format.boolProperty(rtf::FieldMadeProperty)) return {};
    return name == u"TIME" ? locale.toString(now.time(), QLocale::ShortFormat)
                           : locale.toString(now.date(), QLocale::ShortFormat);
}

// Gives each field of `doc` the text that `textOf(fragment, name)` gives it, if any.
template <typename TextOf>
void setFieldTexts(QTextDocument& doc, TextOf textOf)
{
    struct Range {
        int from, to;
        QString text;
        QTextCharFormat format;
    };
    QList<Range> ranges;
    forEachField(doc, [&](const QTextFragment& frag, const QString& name) {
        const QString text = textOf(frag, name);
        if (!text.isEmpty() && frag.text() != text)
            ranges.append(
                {frag.position(), frag.position() + frag.length(), text, frag.charFormat()});
    });
    // From the end, so that the positions before stay true.
    for (auto r = ranges.crbegin(); r != ranges.crend(); ++r) {
        QTextCursor c(&doc);
        c.setPosition(r->from);
        c.setPosition(r->to, QTextCursor::KeepAnchor);
        c.insertText(r->text, r->format);
    }
}

// Gives the page fields of `doc` (PAGE, NUMPAGES, SECTIONPAGES) the numbers of this page.
void fillPageFields(QTextDocument& doc, const PageNumbers& numbers)
{
    setFieldTexts(doc, [&](const QTextFragment& frag, const QString& name) {
        if (QString date = dateFieldText(name, frag.charFormat()); !date.isEmpty()) return date;
        const int n = fieldNumber(name, numbers);
        return n > 0 ? QString::number(n) : QString();
    });
}

}  // namespace

void numberPageFields(QTextDocument& part, int columns,
                      const std::function<PageNumbers(int sheet)>& numbersOf)
{
    setFieldTexts(part, [&](const QTextFragment& frag, const QString& name) {
        if (QString date = dateFieldText(name, frag.charFormat()); !date.isEmpty()) return date;
        if (fieldNumber(name, PageNumbers{1, 1, 1}) == 0) return QString();
        const int n =
            fieldNumber(name, numbersOf((pageOf(part, frag.position()) - 1) / columns + 1));
        return n > 0 ? QString::number(n) : QString();
    });
}

bool countsPages(const QTextDocument& doc)
{
    bool counts = false;
    forEachField(doc, [&](const QTextFragment&, const QString& name) {
        counts = counts || name == u"NUMPAGES" || name == u"SECTIONPAGES";
    });
    return counts;
}

struct PageDecorations::Part {
    QByteArray kind;
    int section = 0;
    mutable QTextDocument doc;  // drawing lays it out
};

struct PageDecorations::Note {
    int position = 0;  // of the mark, in the printed copy
    int page = 0;      // where the mark falls; 0 for an endnote
    mutable QTextDocument doc;
};

PageDecorations::PageDecorations(const QTextDocument& doc)
{
    m_gap = kNotePointSize * rtf::layoutDpi() / 72.0;
    m_extras = rtf::extrasOf(doc);
    const rtf::DocumentExtras& extras = m_extras;
    m_titlePage = extras.titlePage;
    m_facingPages = extras.facingPages;
    for (const rtf::PagePart& kept : extras.pageParts) {
        auto part = std::make_unique<Part>();
        part->kind = kept.kind;
        part->section = kept.section;
        // The group, less its destination word, stands as a document of its own in the
        // file's fonts and colours.
        if (!rtf::read(rtf::standaloneRtf(extras, rtf::groupContent(kept.group)), part->doc))
            continue;
        part->doc.setDefaultFont(doc.defaultFont());
        part->doc.setDocumentMargin(0);
        // The group's last \par ends its last paragraph: no empty line follows it.
        if (part->doc.blockCount() > 1 && part->doc.lastBlock().length() == 1) {
            QTextCursor end(&part->doc);
            end.movePosition(QTextCursor::End);
            end.deletePreviousChar();
        }
        m_parts.push_back(std::move(part));
    }
}

void PageDecorations::setBandWidth(double width)
{
    for (const auto& p : m_parts) prepare(p->doc, width);
}

PageDecorations::~PageDecorations() = default;

// \header applies to every page, \headerl and \headerr to left (even) and right (odd) ones,
// \headerf to the first when the document has \titlepg; without \facingp, left and right
// are the same, and a header of either kind is every page's. A section without a header of a
// kind keeps the one of the section before it.
QTextDocument* PageDecorations::partFor(bool header, int page, int section) const
{
    const QByteArray base = header ? "header" : "footer";
    const auto find = [&](const char* suffix) -> QTextDocument* {
        QTextDocument* found = nullptr;
        int foundSection = -1;
        for (const auto& p : m_parts)
            if (p->kind == base + suffix && p->section <= section && p->section > foundSection) {
                found = &p->doc;
                foundSection = p->section;
            }
        return found;
    };
    if (page == 1 && m_titlePage) return find("f");
    if (m_facingPages) {
        if (QTextDocument* side = find(page % 2 ? "r" : "l")) return side;
        return find("");
    }
    for (const char* kind : {"", "r", "l"})
        if (QTextDocument* part = find(kind)) return part;
    return nullptr;
}

double PageDecorations::notesHeight(int page) const
{
    double height = 0;
    for (const auto& n : m_notes)
        if (n->page == page) height += n->doc.size().height();
    return height > 0 ? height + m_gap : 0;
}

// The note as its group formats it, its \chftn the mark's number; as plain text when the
// group cannot be read.
void PageDecorations::readNote(Note& note, const QTextCharFormat& mark, const QString& number,
                               const QTextCharFormat& plain) const
{
    const QByteArray group = mark.property(rtf::NoteGroupProperty).toByteArray();
    static const QRegularExpression chftn(QStringLiteral("\\\\chftn(?![a-z]) ?"));
    QString inside = QString::fromLatin1(rtf::groupContent(group));
    // An empty group ends a control word before the number, which would take it; a note
    // without a \chftn of its own starts with the number all the same.
    if (inside.contains(chftn))
        inside.replace(chftn, QStringLiteral("{}") + number);
    else
        inside.insert(1, number + QStringLiteral("{}"));
    if (!rtf::read(rtf::standaloneRtf(m_extras, inside.toLatin1()), note.doc) ||
        note.doc.isEmpty()) {
        QTextCursor c(&note.doc);
        QString text = number + mark.stringProperty(rtf::NoteTextProperty);
        text.replace(u'\n', QChar::LineSeparator);
        c.insertText(text, plain);
    }
    // Notes print smaller than the body.
    QTextCursor all(&note.doc);
    all.select(QTextCursor::Document);
    QTextCharFormat size;
    size.setFontPointSize(kNotePointSize);
    all.mergeCharFormat(size);
    prepare(note.doc, m_width);
}

int PageDecorations::sectionOf(int partPage) const
{
    int section = m_section;
    for (const auto& [page, index] : m_sectionStarts)
        if (page <= partPage) section = index;
    return section;
}

void PageDecorations::layOut(QTextDocument& copy, bool last, int section)
{
    m_width = copy.pageSize().width();
    m_notes.clear();
    m_section = section;
    m_sectionStarts.clear();
    QTextCharFormat plain;
    plain.setFontPointSize(kNotePointSize);
    std::vector<std::unique_ptr<Note>> endnotes;
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.hasProperty(rtf::NoteTextProperty)) continue;
            auto note = std::make_unique<Note>();
            note->position = it.fragment().position();
            readNote(*note, f, it.fragment().text(), plain);
            (f.boolProperty(rtf::NoteEndProperty) ? endnotes : m_notes).push_back(std::move(note));
        }

    if (!endnotes.empty() && last) {
        QTextCursor end(&copy);
        end.movePosition(QTextCursor::End);
        // A rule parts the notes from the body, as word processors draw it.
        QTextBlockFormat rule;
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 30));
        end.insertBlock(rule, plain);
        for (const auto& n : endnotes) {
            end.insertBlock(QTextBlockFormat(), plain);
            end.insertText(n->doc.toPlainText(), plain);
        }
    }
    if (!m_notes.empty()) makeRoomForNotes(copy);
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().hasProperty(rtf::SectionIndexProperty))
            m_sectionStarts.emplace_back(pageOf(copy, b.position()),
                                         b.blockFormat().intProperty(rtf::SectionIndexProperty));
}

void PageDecorations::makeRoomForNotes(QTextDocument& copy)
{
    // Page by page: a paragraph that runs into the room its page's notes need goes to the next
    // page, taking its own marks along, until the rest fits.
    const double pageHeight = copy.pageSize().height();
    for (int page = 1; page <= copy.pageCount(); ++page) {
        for (int tries = 0; tries < 64; ++tries) {
            for (const auto& n : m_notes) n->page = pageOf(copy, n->position);
            const double need = notesHeight(page);
            if (need <= 0) break;
            const double limit = page * pageHeight - need;
            // The paragraph at the room's top edge.
            const int at = copy.documentLayout()->hitTest(QPointF(0, limit + 1), Qt::FuzzyHit);
            QTextBlock moved = at >= 0 ? copy.findBlock(at) : QTextBlock();
            if (moved.isValid()) {
                const QRectF r = copy.documentLayout()->blockBoundingRect(moved);
                if (r.bottom() <= limit || r.top() >= page * pageHeight) moved = QTextBlock();
            }
            // The first paragraph of a page stays: moving it would only leave the page empty.
            if (!moved.isValid() || moved == copy.begin() ||
                copy.documentLayout()->blockBoundingRect(moved).top() <=
                    (page - 1) * pageHeight + 1)
                break;
            if (QTextCursor(moved).currentTable()) break;  // rows are the table code's to break
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(moved).mergeBlockFormat(f);
        }
    }
    for (const auto& n : m_notes) n->page = pageOf(copy, n->position);
}

std::pair<double, double> PageDecorations::tallestBands(double width)
{
    setBandWidth(width);
    double header = 0, footer = 0;
    for (const auto& p : m_parts)
        if (!p->doc.isEmpty())
            (p->kind.startsWith("header") ? header : footer) =
                qMax(p->kind.startsWith("header") ? header : footer, p->doc.size().height());
    return {header, footer};
}

bool PageDecorations::countsPages() const
{
    for (const auto& p : m_parts)
        if (print::countsPages(p->doc)) return true;
    return false;
}

void PageDecorations::paintBands(QPainter& painter, const PageNumbers& numbers, int partPage,
                                 const QRectF& body) const
{
    for (const bool header : {true, false}) {
        QTextDocument* part = partFor(header, numbers.page, sectionOf(partPage));
        if (!part || part->isEmpty()) continue;
        fillPageFields(*part, numbers);
        const double height = part->size().height();
        // In the margin, next to the body: a header ends above it, a footer starts below it.
        const double top = header ? body.top() - height : body.bottom();
        painter.save();
        painter.translate(body.left(), top);
        drawContentsWithLeaders(painter, *part);
        painter.restore();
    }
}

void PageDecorations::paintNotes(QPainter& painter, int partPage, const QRectF& body) const
{
    const double need = notesHeight(partPage);
    if (need <= 0) return;
    double y = body.bottom() - need;
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(body.left(), y + m_gap / 2),
                     QPointF(body.left() + body.width() * 0.3, y + m_gap / 2));
    y += m_gap;
    for (const auto& n : m_notes) {
        if (n->page != partPage) continue;
        painter.save();
        painter.translate(body.left(), y);
        drawContentsWithLeaders(painter, n->doc);
        painter.restore();
        y += n->doc.size().height();
    }
    painter.restore();
}

}  // namespace print
