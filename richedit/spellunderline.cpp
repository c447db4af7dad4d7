/*
 * Marks misspelt words with a red wave in the extra formats of each paragraph's layout, leaving
 * the document's own character formats alone. Edits, scrolling and the checker's signals only
 * queue work and start a timer; its slices then take one step after another, edited ranges first,
 * then the visible part, then a sweep through the whole document. Each step ends in checkBlock,
 * which sets or clears the marks. The context menu reads the marks back to find the word under a
 * position and offers replacements for it.
 */
#include "richedit/spellunderline.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "richedit/longlinewrap.h"
#include "richedit/longtext.h"
#include "richedit/richtextedit.h"
#include "richedit/spelling.h"
#include "rtf/rtf.h"

namespace richedit {

namespace {

// A slice of checking while the window is idle; typing waits for at most one.
constexpr int kSliceMs = 8;
// The visible part is found from the window's corners; a window shows no more paragraphs.
constexpr int kMaxVisibleBlocks = 400;

// The style and colour are also how isMisspeltRange knows the marks again, so the two functions
// must change together.
QTextCharFormat misspeltFormat()
{
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(Qt::red);
    return f;
}

bool isMisspeltRange(const QTextLayout::FormatRange& r)
{
    return r.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
           r.format.underlineColor() == QColor(Qt::red);
}

QString translate(const char* text) { return QCoreApplication::translate("richedit", text); }

QAction* separator(QMenu& menu)
{
    auto* a = new QAction(&menu);
    a->setSeparator(true);
    return a;
}

}  // namespace

SpellUnderline::SpellUnderline(QTextEdit* edit, SpellChecker& checker)
    : QObject(edit), m_edit(edit), m_checker(checker)
{
    // With a zero interval the timer fires once the pending events are handled, so a burst of
    // requests ends in one slice.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellUnderline::slice);
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SpellUnderline::queueVisible);
    // Releases the paragraph whose word was held back while being typed. After "teh" the cursor is
    // at 3 with a letter before it, so the word stays held; after a space it is at 4 with the
    // space before it, and the paragraph is queued.
    connect(edit, &QTextEdit::cursorPositionChanged, this, [this] {
        if (m_heldBlock < 0) return;
        const QTextCursor c = m_edit->textCursor();
        if (c.block().blockNumber() == m_heldBlock && !c.hasSelection()) {
            const QString text = c.block().text();
            const int at = c.positionInBlock();
            // Still in the word being typed: it is checked once the cursor leaves it.
            if (at > 0 && at <= text.size() && text[at - 1].isLetter()) return;
        }
        const QTextBlock held = m_doc ? m_doc->findBlockByNumber(m_heldBlock) : QTextBlock();
        m_heldBlock = -1;
        if (held.isValid()) {
            // A cursor without a selection is enough, since step() checks the whole paragraph that
            // the range starts in.
            QTextCursor range(held);
            m_edited.append(range);
            schedule();
        }
    });
    connect(&checker, &SpellChecker::enabledChanged, this, &SpellUnderline::restart);
    connect(&checker, &SpellChecker::wordAccepted, this, &SpellUnderline::restart);
    attach();
}

// Follows the edit to its present document. No signal here reports a change of document, so
// slice(), checkAll() and addEntries() call this before they use m_doc.
void SpellUnderline::attach()
{
    if (m_doc == m_edit->document()) return;
    if (m_doc) disconnect(m_doc, nullptr, this, nullptr);
    m_doc = m_edit->document();
    connect(m_doc, &QTextDocument::contentsChange, this, &SpellUnderline::onContentsChange);
    restart();
}

// Everything again, what the window shows first: checking was turned on or off, or a word
// became right everywhere. Paragraphs whose lines do not change are not laid out again.
void SpellUnderline::restart()
{
    m_edited.clear();
    m_heldBlock = -1;
    // Pending edits can be dropped because the sweep starts over from the top. It keeps its place
    // in a cursor, which Qt moves along when text before it is inserted or removed.
    m_sweep = QTextCursor(m_doc);
    m_sweepDone = false;
    m_visiblePending = true;
    schedule();
}

void SpellUnderline::onContentsChange(int position, int, int added)
{
    // Setting underlines reports a change as well; without this test each marked paragraph would
    // queue itself again.
    if (m_applying) return;
    // A key typed adds at most a character; a file read or a paste adds more, and its words
    // are whole.
    m_typed = added <= 1;
    QTextCursor range(m_doc);
    // characterCount() includes the final paragraph end, so the last position a cursor can take is
    // one less; an empty document has count 1 and position 0.
    range.setPosition(qMin(position, m_doc->characterCount() - 1));
    range.setPosition(qMin(position + added, m_doc->characterCount() - 1), QTextCursor::KeepAnchor);
    if (!m_edited.isEmpty()) {
        QTextCursor& last = m_edited.last();
        if (range.selectionStart() <= last.selectionEnd() &&
            range.selectionEnd() >= last.selectionStart()) {
            // Ranges that touch or overlap become one: 5 to 6 and 6 to 7 give 5 to 7. Both ends
            // are read first, because setPosition without KeepAnchor drops the selection they come
            // from.
            const int from = qMin(range.selectionStart(), last.selectionStart());
            const int to = qMax(range.selectionEnd(), last.selectionEnd());
            last.setPosition(from);
            last.setPosition(to, QTextCursor::KeepAnchor);
            schedule();
            return;
        }
    }
    m_edited.append(range);
    schedule();
}

void SpellUnderline::queueVisible()
{
    m_visiblePending = true;
    schedule();
}

void SpellUnderline::schedule()
{
    if (!m_timer.isActive()) m_timer.start();
}

void SpellUnderline::slice()
{
    attach();
    // Whether the document is drawn goes through its paragraphs: asked once a slice, not once
    // a paragraph.
    m_drawn = m_doc && LongLineWrap::isDrawn(*m_doc);
    QElapsedTimer clock;
    clock.start();
    // The clock is read after a step, so each slice gets something done however slow that step is.
    // done() is sent only when no work is left.
    while (step())
        if (clock.elapsed() >= kSliceMs) {
            m_timer.start();
            return;
        }
    emit done();
}

// Does all the queued work at once, without giving way to events and without sending done().
void SpellUnderline::checkAll()
{
    attach();
    m_timer.stop();
    m_drawn = m_doc && LongLineWrap::isDrawn(*m_doc);
    while (step()) {}
}

bool SpellUnderline::isDone() const
{
    // An edit that has switched to a document not yet attached is not done, whatever the queues
    // say.
    return m_edited.isEmpty() && !m_visiblePending && m_sweepDone && m_doc == m_edit->document();
}

// One piece of work; false when there is none left.
bool SpellUnderline::step()
{
    if (!m_doc) return false;
    if (!m_edited.isEmpty()) {
        QTextCursor& range = m_edited.first();
        const QTextBlock block = m_doc->findBlock(range.selectionStart());
        checkBlock(block, m_typed);
        // `next` is where the following paragraph starts. With paragraphs of length 6 and a range
        // of 3 to 12, it is 6, then 12, then 18; only 18 lies beyond the end, so the third
        // paragraph, where the range ends, is checked too.
        const int next = block.position() + block.length();
        if (!block.isValid() || next > range.selectionEnd()) {
            m_edited.removeFirst();
        } else {
            const int end = range.selectionEnd();
            range.setPosition(next);
            range.setPosition(end, QTextCursor::KeepAnchor);
        }
        return true;
    }
    if (m_visiblePending) {
        // Cleared before the work, so that a scroll during it queues the visible part again. A
        // hidden edit has nothing to show and leaves its paragraphs to the sweep.
        m_visiblePending = false;
        if (!m_drawn && m_edit->isVisible()) {
            const QRect r = m_edit->viewport()->rect();
            QTextBlock b = m_edit->cursorForPosition(r.topLeft()).block();
            const QTextBlock last = m_edit->cursorForPosition(r.bottomRight()).block();
            for (int n = 0; b.isValid() && n < kMaxVisibleBlocks; b = b.next(), ++n) {
                checkBlock(b, false);
                if (b == last) break;
            }
        }
        return true;
    }
    if (!m_sweepDone) {
        const QTextBlock block = m_sweep.block();
        checkBlock(block, false);
        const QTextBlock next = block.next();
        if (next.isValid())
            m_sweep.setPosition(next.position());
        else
            m_sweepDone = true;
        return true;
    }
    return false;
}

void SpellUnderline::checkBlock(const QTextBlock& block, bool edited)
{
    if (!block.isValid()) return;
    // The drawn view of a long line has no layout to underline in, and a paragraph that long
    // is not prose.
    const bool checked =
        m_checker.isEnabled() && !m_drawn && block.length() <= longtext::kDrawnParagraph;
    QTextLayout* layout = block.layout();
    const QList<QTextLayout::FormatRange> old = layout->formats();
    // When checking is off but old formats exist, the code goes on, so that earlier marks are
    // taken away.
    if (!checked && old.isEmpty()) return;

    QList<QTextLayout::FormatRange> ranges;
    for (const QTextLayout::FormatRange& r : old)
        if (!isMisspeltRange(r)) ranges.append(r);  // someone else's
    if (checked) {
        const QString text = block.text();
        const QString fallback = SpellChecker::defaultLanguage();
        // The word being typed is not marked until the cursor leaves it.
        const QTextCursor cursor = m_edit->textCursor();
        const int typing = (edited && !cursor.hasSelection() && cursor.block() == block)
                               ? cursor.positionInBlock()
                               : -1;
        QTextBlock::iterator fragment = block.begin();
        for (const WordSpan& word : SpellChecker::checkableWords(text)) {
            // Words come in rising order, so the iterator only moves forward. It stops at the
            // fragment holding the word's first character, whose format decides the language: with
            // fragments 0 to 4 and 4 to 9, a word at 4 belongs to the second.
            while (!fragment.atEnd() &&
                   fragment.fragment().position() + fragment.fragment().length() <=
                       block.position() + word.start)
                ++fragment;
            if (fragment.atEnd()) break;
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (rtf::isGeneratedText(format)) continue;  // a list's number, a note's mark
            const QString language = SpellChecker::languageOf(format, fallback);
            if (language.isEmpty()) continue;
            // Both ends count as inside, so a cursor right after the last letter still holds the
            // word back. The -1 for "not typing" is below any start and never matches.
            if (typing >= word.start && typing <= word.start + word.length) {
                m_heldBlock = block.blockNumber();
                continue;
            }
            if (m_checker.isMisspelt(QStringView(text).mid(word.start, word.length), language))
                ranges.append({word.start, word.length, misspeltFormat()});
        }
    }
    // Equal formats end here, which spares an unchanged paragraph a new layout when everything is
    // checked again.
    if (ranges == old) return;
    layout->setFormats(ranges);
    // The layout lays the paragraph out again with its new formats; the change signal that
    // follows is ours, not an edit.
    m_applying = true;
    longtext::markLookOnlyChange(*m_doc, block.position(), block.length());
    m_applying = false;
}

// Looks for an existing mark rather than checking the word again, so it finds nothing in a
// paragraph not yet reached. Both ends count: a mark from 10 to 14 is found at 14. Without a mark
// the cursor returned is null.
QTextCursor SpellUnderline::misspeltWordAt(int position) const
{
    if (!m_doc) return QTextCursor();
    const QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid()) return QTextCursor();
    const int at = position - block.position();
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (!isMisspeltRange(r) || at < r.start || at > r.start + r.length) continue;
        QTextCursor word(m_doc);
        word.setPosition(block.position() + r.start);
        word.setPosition(block.position() + r.start + r.length, QTextCursor::KeepAnchor);
        return word;
    }
    return QTextCursor();
}

QString SpellUnderline::languageAt(int position) const
{
    if (!m_doc) return QString();
    QTextCursor c(m_doc);
    c.setPosition(position);
    c.movePosition(QTextCursor::NextCharacter);  // the format of the character at `position`
    return SpellChecker::languageOf(c.charFormat(), SpellChecker::defaultLanguage());
}

void SpellUnderline::addEntries(QMenu& menu, int position)
{
    attach();
    QList<QAction*> entries;
    if (m_checker.isEnabled()) entries = wordEntries(menu, misspeltWordAt(position));
    QAction* toggle = new QAction(translate("Check Spelling as You Type"), &menu);
    toggle->setCheckable(true);
    toggle->setChecked(m_checker.isEnabled());
    toggle->setStatusTip(translate("Underlines misspelt words as you type, in every window"));
    // Connected after setChecked, so giving the entry its first state does not call setEnabled.
    connect(toggle, &QAction::toggled, &m_checker, &SpellChecker::setEnabled);
    entries.append(toggle);
    // The entries go above those the menu already has; with a null action, as for an empty menu,
    // Qt appends them.
    menu.insertActions(menu.actions().isEmpty() ? nullptr : menu.actions().first(), entries);
}

// The suggestions for a misspelt word, "Ignore All" and "Add to Dictionary"; none for a null
// cursor.
QList<QAction*> SpellUnderline::wordEntries(QMenu& menu, const QTextCursor& word)
{
    QList<QAction*> entries;
    if (word.isNull()) return entries;
    const QString text = word.selectedText();
    const QStringList suggestions = m_checker.suggestions(text, languageAt(word.selectionStart()));
    QPointer<QTextEdit> edit = m_edit;
    for (const QString& s : suggestions) {
        QAction* a = new QAction(s, &menu);
        a->setStatusTip(translate("Replaces the word with this one"));
        connect(a, &QAction::triggered, this, [edit, word, s] {
            if (!edit) return;
            QTextCursor c = word;
            QTextCursor first(c.document());
            // A cursor's charFormat() is that of the character before it, so standing one past the
            // start gives the first letter's format, which the replacement then takes.
            first.setPosition(c.selectionStart() + 1);
            const QTextCharFormat format = first.charFormat();  // the word's own
            c.beginEditBlock();
            c.insertText(s, format);
            c.endEditBlock();
            edit->setTextCursor(c);
        });
        entries.append(a);
    }
    if (suggestions.isEmpty()) {
        QAction* none = new QAction(translate("(No Suggestions)"), &menu);
        none->setEnabled(false);
        entries.append(none);
    }
    entries.append(separator(menu));
    QAction* ignore = new QAction(translate("Ignore All"), &menu);
    ignore->setStatusTip(translate("Leaves this word unmarked everywhere until qn quits"));
    // The signal that follows runs restart(), which clears this word's marks throughout the
    // document.
    connect(ignore, &QAction::triggered, this, [this, text] { m_checker.ignoreAll(text); });
    entries.append(ignore);
    QAction* add = new QAction(translate("Add to Dictionary"), &menu);
    add->setStatusTip(translate("Adds this word to your own word list, for good"));
    connect(add, &QAction::triggered, this, [this, text] {
        QString error;
        // On failure the word is accepted all the same; the reason is shown only when the edit is
        // a RichTextEdit, which has showMessage.
        if (m_checker.addToDictionary(text, &error)) return;
        if (auto* rich = qobject_cast<RichTextEdit*>(m_edit)) rich->showMessage(error);
    });
    entries.append(add);
    entries.append(separator(menu));
    return entries;
}

}  // namespace richedit
