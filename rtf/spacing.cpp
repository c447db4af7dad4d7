#include "rtf/spacing.h"

#include <algorithm>
#include <set>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "rtf/properties.h"

namespace rtf {

namespace {

QList<double> given(const QTextBlockFormat& f)
{
    return f.property(ContextualSpaceProperty).value<QList<double>>();
}

// `other` comes right before or after `block` in the same run of text: not in another cell
// or frame, where the space between them is no paragraphs' space.
bool sameFlow(const QTextBlock& block, const QTextBlock& other)
{
    if (!other.isValid()) return false;
    const QTextCursor a(block), b(other);
    if (a.currentFrame() != b.currentFrame()) return false;
    const QTextTable* table = a.currentTable();
    return !table || table->cellAt(block.position()) == table->cellAt(other.position());
}

bool sameStyle(const QTextBlock& block, const QTextBlock& other)
{
    // The document's empty last paragraph is where the caret goes after the file's last one.
    if (other == block.document()->lastBlock() && other.length() <= 1) return false;
    return sameFlow(block, other) && other.blockFormat().intProperty(ParagraphStyleProperty) ==
                                         block.blockFormat().intProperty(ParagraphStyleProperty);
}

}  // namespace

void applyContextualSpace(QTextDocument& doc, int from, int to)
{
    QTextBlock first = doc.findBlock(from);
    if (first.previous().isValid()) first = first.previous();
    const QTextBlock last = to < 0 ? doc.lastBlock() : doc.findBlock(to).next();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        const QList<double> space = given(f);
        if (space.size() == 2) {
            const double before = sameStyle(b, b.previous()) ? 0 : space[0];
            const double after = sameStyle(b, b.next()) ? 0 : space[1];
            if (f.topMargin() != before || f.bottomMargin() != after) {
                f.setTopMargin(before);
                f.setBottomMargin(after);
                QTextCursor(b).setBlockFormat(f);
            }
        }
        if (b == last) break;
    }
}

// A margin of 0 is one left out (or one the file gives as 0); any other was set since.
double spaceBefore(const QTextBlockFormat& f)
{
    const QList<double> space = given(f);
    return f.topMargin() == 0 && space.size() == 2 ? space[0] : f.topMargin();
}

double spaceAfter(const QTextBlockFormat& f)
{
    const QList<double> space = given(f);
    return f.bottomMargin() == 0 && space.size() == 2 ? space[1] : f.bottomMargin();
}

QByteArray styleSheet(const QTextDocument& doc)
{
    // Most documents have no format with the word: a look at the formats (a few) saves a
    // look at every paragraph's.
    const QList<QTextFormat> formats = doc.allFormats();
    if (std::none_of(formats.begin(), formats.end(),
                     [](const QTextFormat& f) { return f.hasProperty(ContextualSpaceProperty); }))
        return {};
    bool contextual = false;
    std::set<int> styles;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        contextual = contextual || f.hasProperty(ContextualSpaceProperty);
        if (const int style = f.intProperty(ParagraphStyleProperty); style > 0)
            styles.insert(style);
    }
    if (!contextual) return {};
    QByteArray out = "{\\stylesheet{\\s0 Normal;}";
    for (const int style : styles) {
        const QByteArray n = QByteArray::number(style);
        out += "{\\s" + n + "\\sbasedon0 Style " + n + ";}";
    }
    return out + "}\n";
}

QByteArray styleWords(const QTextBlockFormat& f)
{
    QByteArray out;
    if (const int style = f.intProperty(ParagraphStyleProperty); style > 0)
        out += "\\s" + QByteArray::number(style);
    if (given(f).size() == 2) out += "\\contextualspace";
    return out;
}

}  // namespace rtf
