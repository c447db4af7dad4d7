#include "richedit/pagedecor.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "rtf/extras.h"
#include "rtf/rtf.h"

namespace richedit {

struct PageDecorations::Part {
    QByteArray kind;
    mutable QTextDocument doc;  // drawing lays it out
};

PageDecorations::PageDecorations(const QTextDocument& doc, QPaintDevice* device, double width)
{
    const rtf::DocumentExtras extras = rtf::extrasOf(doc);
    titlePage_ = extras.titlePage;
    for (const rtf::PagePart& kept : extras.pageParts) {
        auto part = std::make_unique<Part>();
        part->kind = kept.kind;
        // The group stands as a document of its own in the file's fonts and colours.
        // ... less its destination word.
        const QByteArray group = "{" + kept.group.mid(2 + kept.kind.size());
        if (!rtf::read(rtf::standaloneRtf(extras, group), part->doc))
            continue;
        part->doc.setDefaultFont(doc.defaultFont());
        part->doc.documentLayout()->setPaintDevice(device);
        part->doc.setDocumentMargin(0);
        part->doc.setTextWidth(width);
        parts_.push_back(std::move(part));
    }
}

PageDecorations::~PageDecorations() = default;

// \header applies to every page, \headerl and \headerr to left (even) and right (odd) ones,
// \headerf to the first when the document has \titlepg.
QTextDocument* PageDecorations::partFor(bool header, int page) const
{
    const QByteArray base = header ? "header" : "footer";
    const auto find = [&](const char* suffix) -> QTextDocument* {
        for (const auto& p : parts_)
            if (p->kind == base + suffix) return &p->doc;
        return nullptr;
    };
    if (page == 1 && titlePage_) return find("f");
    if (QTextDocument* side = find(page % 2 ? "r" : "l")) return side;
    return find("");
}

void PageDecorations::paint(QPainter& painter, int page, const QRectF& body) const
{
    for (const bool header : {true, false}) {
        QTextDocument* part = partFor(header, page);
        if (!part || part->isEmpty()) continue;
        const double height = part->size().height();
        // In the margin, next to the body: a header ends above it, a footer starts below it.
        const double top = header ? qMax(0.0, body.top() - height) : body.bottom();
        painter.save();
        painter.translate(body.left(), top);
        part->drawContents(&painter);
        painter.restore();
    }
}

void PageDecorations::appendNotes(QTextDocument& copy)
{
    QList<std::pair<QString, QString>> notes;  // mark and text
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.hasProperty(rtf::NoteTextProperty))
                notes.append({it.fragment().text(), f.stringProperty(rtf::NoteTextProperty)});
        }
    if (notes.isEmpty()) return;
    QTextCursor end(&copy);
    end.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    // A rule parts the notes from the body, as word processors draw it.
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 30));
    end.insertBlock(rule, plain);
    for (const auto& [number, note] : std::as_const(notes)) {
        end.insertBlock(QTextBlockFormat(), plain);
        end.insertText(number, plain);
        QString text = note;
        text.replace(u'\n', QChar::LineSeparator);
        end.insertText(text, plain);
    }
}

}  // namespace richedit
