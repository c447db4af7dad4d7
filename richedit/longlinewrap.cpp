#include "richedit/longlinewrap.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include "richedit/longtext.h"

namespace richedit {

static bool breaksLine(QChar ch)
{
    switch (ch.unicode()) {
    case 0x00A0:  // no-break spaces join words
    case 0x2007:
    case 0x202F: return false;
    case u'-': return true;
    default: return ch.isSpace();
    }
}

bool LongLineWrap::hasLongRun(QStringView text)
{
    // A run starting at `start` is long when the character kLongRun - 1 further on, and every
    // one back from there, breaks nothing; the first break found going back is where the next
    // possible run starts. Ordinary text, with a break every few characters, is mostly skipped.
    for (qsizetype start = 0; start + longtext::kLongRun <= text.size();) {
        qsizetype at = start + longtext::kLongRun - 1;
        while (at >= start && !breaksLine(text[at])) --at;
        if (at < start) return true;
        start = at + 1;
    }
    return false;
}

QString LongLineWrap::textAt(const QTextDocument& doc, int from, int count)
{
    QString text(qMax(0, count), Qt::Uninitialized);
    for (int i = 0; i < count; ++i) text[i] = doc.characterAt(from + i);
    return text;
}

// Looks at a long paragraph piece by piece: a run is mostly found in the first piece, and a
// copy of the whole text of a paragraph of millions of characters costs more than the search.
static bool blockHasLongRun(const QTextBlock& block)
{
    constexpr int kPiece = 1 << 16;
    if (block.length() <= longtext::kLongRun) return false;
    const QTextDocument& doc = *block.document();
    const int end = block.position() + block.length() - 1;
    for (int from = block.position(); from < end; from += kPiece) {
        // Overlapping pieces, so that a run across two of them is seen whole.
        const int start = from == block.position() ? from : from - longtext::kLongRun;
        if (LongLineWrap::hasLongRun(
                LongLineWrap::textAt(doc, start, qMin(end, from + kPiece) - start)))
            return true;
    }
    return false;
}

bool LongLineWrap::documentHasLongRun(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (blockHasLongRun(block)) return true;
    return false;
}

bool LongLineWrap::isDrawn(const QTextDocument& doc)
{
    if (doc.blockCount() > longtext::kMaxDrawnBlocks || !doc.rootFrame()->childFrames().isEmpty())
        return false;
    // A drawn document (its paragraphs hidden, in whichever edit) stays drawn until its long
    // paragraph is an eighth shorter than it takes to be drawn: typing and deleting about the
    // limit would have Qt lay all of it out, then not, with every key.
    const bool drawnNow = !doc.begin().isVisible();
    const auto longer = [drawnNow](const QTextBlock& block, int limit) {
        return block.length() > (drawnNow ? limit - limit / 8 : limit);
    };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (longer(block, longtext::kDrawnTextParagraph) ||
            (longer(block, longtext::kDrawnParagraph) && blockHasLongRun(block)))
            return true;
    return false;
}

void LongLineWrap::setHidden(QTextDocument& doc, bool hidden)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        block.setVisible(!hidden);
}

// Called before the document's layout sees a change, so that a paragraph that is drawn is
// never laid out.
void LongLineWrap::updateDrawn()
{
    const bool drawn = isDrawn(*m_doc);
    if (drawn || m_drawn) setHidden(*m_doc, drawn);
    if (drawn == m_drawn) return;
    m_drawn = drawn;
    emit drawnChanged(drawn);
}

void LongLineWrap::prepareDocument(QTextDocument& doc, QStringView incoming)
{
    QTextOption option = doc.defaultTextOption();
    if (option.wrapMode() == QTextOption::WrapAnywhere || !hasLongRun(incoming)) return;
    option.setWrapMode(QTextOption::WrapAnywhere);
    doc.setDefaultTextOption(option);
}

LongLineWrap::LongLineWrap(QTextEdit* edit) : QObject(edit), m_edit(edit) { attach(); }

void LongLineWrap::attach()
{
    if (m_doc == m_edit->document()) return;
    if (m_doc) disconnect(m_doc, nullptr, this, nullptr);
    m_doc = m_edit->document();
    connect(m_doc, &QTextDocument::contentsChange, this, &LongLineWrap::onContentsChange);
    apply(documentHasLongRun(*m_doc));
    const bool wasDrawn = m_drawn;
    updateDrawn();
    if (wasDrawn && !m_drawn)  // paragraphs the layout skipped
        m_doc->markContentsDirty(0, m_doc->characterCount());
}

// Only the hiding: switching the edit's wrap mode here would lay its old document out again,
// which costs more than the new one's second layout saves.
void LongLineWrap::prepareForDocument(QTextDocument& next)
{
    if (isDrawn(next)) setHidden(next, true);
}

void LongLineWrap::prepareFor(QStringView incoming)
{
    apply(hasLongRun(incoming) || documentHasLongRun(*m_doc));
}

void LongLineWrap::onContentsChange(int position, int, int added)
{
    if (longtext::isLookOnlyChange(*m_doc)) return;  // the text is as it was
    // Emitted before the document's layout handles the change, so a switch made here still
    // spares the slow layout.
    updateDrawn();
    if (m_anywhere) {
        apply(documentHasLongRun(*m_doc));
        return;
    }
    // A new long run overlaps the change, so only the text around it is read: reading the
    // whole of a long paragraph of words after each key costs milliseconds a million characters.
    const int from = std::max(0, position - longtext::kLongRun),
              to = std::min(m_doc->characterCount() - 1, position + added + longtext::kLongRun);
    const QTextBlock last = m_doc->findBlock(to);
    for (QTextBlock block = m_doc->findBlock(from); block.isValid(); block = block.next()) {
        const int start = std::max(from, block.position()),
                  end = std::min(to, block.position() + block.length() - 1);
        if (end - start >= longtext::kLongRun && hasLongRun(textAt(*m_doc, start, end - start))) {
            apply(true);
            return;
        }
        if (block == last) break;
    }
}

void LongLineWrap::apply(bool anywhere)
{
    m_anywhere = anywhere;
    const auto mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (m_edit->wordWrapMode() != mode) m_edit->setWordWrapMode(mode);
}

}  // namespace richedit
