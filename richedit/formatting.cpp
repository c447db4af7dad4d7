/*
 * Carries out the editor's formatting commands, from the keyboard or called directly. Character
 * commands change the selection's runs, or the format of what is typed next when nothing is
 * selected; paragraph commands take a cursor and change each block the selection touches.
 * applyFormattingKey tries the list-level keys, then looks the key up in a table of commands; the
 * toggles share one routine that decides between on and off. Changes made to a selection sit in
 * edit blocks, so one command is one undo step. Size steps and indent or list changes measure
 * raised text or tab stops first and restore them afterwards.
 */
#include "richedit/formatting.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "richedit/richtextedit.h"
#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/raised.h"
#include "rtf/rtf.h"

namespace richedit {

namespace {

// Calls `run` with the start, end and format of each run of the selection, the text the
// reader made (a list's number) left out.
void forEachRun(const QTextCursor& cursor,
                const std::function<void(int, int, const QTextCharFormat&)>& run)
{
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    for (QTextBlock b = cursor.document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Runs are cut to the selection: with 4 to 7 selected, a run from 0 to 10 is passed as
            // 4 to 7. An empty selection gives from == to and no call. `run` should not change
            // formats during the walk, since that can split or join the fragments being visited;
            // callers that edit collect the runs first.
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to && !rtf::isGeneratedText(fragment.charFormat()))
                run(from, to, fragment.charFormat());
        }
}

// True when every character of the selection, or the typing format, has `has`.
bool wholeSelectionHas(RichTextEdit& edit, const std::function<bool(const QTextCharFormat&)>& has)
{
    const QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection()) return has(edit.currentCharFormat());
    // Without `any`, a selection holding only paragraph breaks would count as having the format,
    // since no run contradicts it; it counts as not having it, and toggle switches it on.
    bool all = true, any = false;
    forEachRun(cursor, [&](int, int, const QTextCharFormat& f) {
        any = true;
        all = all && has(f);
    });
    return any && all;
}

void toggle(RichTextEdit& edit, const std::function<bool(const QTextCharFormat&)>& has,
            const std::function<void(QTextCharFormat&, bool)>& set)
{
    // A partly formatted selection is switched on as a whole: with "ab" bold and "c" plain, the
    // first press makes all three bold and the next takes bold away. `format` holds only what
    // `set` puts there, so the merge leaves other properties alone.
    QTextCharFormat format;
    set(format, !wholeSelectionHas(edit, has));
    mergeCharFormat(edit, format);
}

void eachBlock(const QTextCursor& cursor, const std::function<void(const QTextBlock&)>& visit)
{
    const QTextDocument* doc = cursor.document();
    // The last block is fetched once as a handle, not a position, because a visit may delete a
    // list marker and shift the text after it. It is included even when the selection ends at its
    // very start, and with no selection it is the caret's own block.
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        visit(b);
        if (b == last) break;
    }
}

// The list that a paragraph of `style` at `indent` joins: the one of the nearest paragraph
// before it at that indent, as long as list paragraphs lead there without a shallower one.
QTextList* listToJoin(const QTextBlock& block, QTextListFormat::Style style, int indent)
{
    // Deeper paragraphs are stepped over: after items at indents 1 and 2, a new one at 1 of the
    // same style joins the first one's list. One wanted at 2 right after an item at 1 meets a
    // shallower paragraph and gets null, so the caller starts a new list.
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
        QTextList* list = b.textList();
        if (!list || list->format().indent() < indent) return nullptr;
        if (list->format().indent() == indent)
            return list->format().style() == style ? list : nullptr;
    }
    return nullptr;
}

// A paragraph of a list read from the file has its number as text the reader made, and the
// file's list in its format: both give way when the editor's list takes the paragraph.
void dropFileList(const QTextBlock& block)
{
    QTextCursor cursor(block);
    const auto first = block.begin();
    if (!first.atEnd() && first.fragment().charFormat().boolProperty(rtf::ListMarkerProperty)) {
        cursor.setPosition(first.fragment().position() + first.fragment().length(),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(rtf::ListOverrideProperty)) return;
    format.clearProperty(rtf::ListOverrideProperty);
    format.clearProperty(rtf::ListLevelProperty);
    cursor.setBlockFormat(format);
}

// Puts `block` into a list of `style` at `indent` (from 1), joining its neighbour's.
void placeInList(const QTextBlock& block, QTextListFormat::Style style, int indent, int start)
{
    dropFileList(block);
    QTextList* current = block.textList();
    // Already in the right list: at most the start number changes, and as that belongs to the
    // list's format, it changes for all paragraphs of the list.
    if (current && current->format().style() == style && current->format().indent() == indent) {
        if (start > 0 && current->format().intProperty(rtf::ListStartProperty) != start) {
            QTextListFormat format = current->format();
            format.setProperty(rtf::ListStartProperty, start);
            current->setFormat(format);
        }
        return;
    }
    if (current) current->remove(block);
    // A start above 0 asks for a numbering of its own, so joining is for those without one. With
    // `start` 5 over three unlisted paragraphs, setList passes 5, 0 and 0: the first makes the
    // list and the others find it through listToJoin.
    if (QTextList* join = listToJoin(block, style, indent); join && start <= 0) {
        join->add(block);
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    format.setIndent(indent);
    if (start > 1) format.setProperty(rtf::ListStartProperty, start);
    QTextCursor(block).createList(format);
}

// Going into a list, out of one or to another level moves the paragraph's lines by the indent
// Qt gives the list; its stops, measured from the margin, stay where they were (`before`).
void keepTabsOnThePage(const QTextBlock& block, double before)
{
    // `before` must be the tab origin read before the list change, as the block already has its
    // new indent here. The format is written back only when the stops changed.
    QTextBlockFormat f = block.blockFormat();
    rtf::keepTabsAcrossIndents(f, before, rtf::pixelsFromTwips(rtf::defaultTab(*block.document())),
                               rtf::listIndent(block));
    if (f != block.blockFormat()) QTextCursor(block).setBlockFormat(f);
}

void takeOutOfList(const QTextBlock& block)
{
    if (QTextList* list = block.textList()) {
        list->remove(block);
        QTextCursor cursor(block);
        // Leaving a QTextList gives the paragraph the list's indent as its own; setting 0 brings
        // it back to the margin.
        QTextBlockFormat format = block.blockFormat();
        format.setIndent(0);
        format.setObjectIndex(-1);
        cursor.setBlockFormat(format);
    }
}

}  // namespace

double nextFontSize(double points, int direction)
{
    // kFontSizes has to be in ascending order for both searches. The 0.01 keeps a size a rounding
    // error away from an entry from stepping onto that same entry. Past the last entry sizes go to
    // the next multiple of ten, so 85 gives 90; below the first they drop to a whole point, 7.5 to
    // 7, and stop at 1.
    if (direction > 0) {
        for (int size : kFontSizes)
            if (size > points + 0.01) return size;
        return std::floor(points / 10 + 1) * 10;
    }
    for (auto it = kFontSizes.crbegin(); it != kFontSizes.crend(); ++it)
        if (*it < points - 0.01) return *it;
    return std::max(1.0, std::ceil(points - 1));
}

void mergeCharFormat(RichTextEdit& edit, const QTextCharFormat& format)
{
    QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection()) {
        edit.mergeCurrentCharFormat(format);
        return;
    }
    cursor.beginEditBlock();
    cursor.mergeCharFormat(format);
    cursor.endEditBlock();
}

QList<RaisedText> raisedText(const QTextCursor& cursor)
{
    QList<RaisedText> raised;
    // Runs without a raise are left out, so raiseAgain has nothing to do for ordinary text.
    // Positions are absolute; the list is good only until text is inserted or removed.
    const QFont base = cursor.document()->defaultFont();
    forEachRun(cursor, [&](int from, int to, const QTextCharFormat& f) {
        if (const int halfPoints = rtf::raiseHalfPoints(f, base); halfPoints != 0)
            raised.append({from, to, halfPoints});
    });
    return raised;
}

void raiseAgain(QTextDocument& doc, const QList<RaisedText>& raised)
{
    const QFont base = doc.defaultFont();
    QTextCursor change(&doc);
    for (const RaisedText& r : raised) {
        QTextCursor range(&doc);
        range.setPosition(r.from);
        range.setPosition(r.to, QTextCursor::KeepAnchor);
        QList<std::pair<std::pair<int, int>, QTextCharFormat>> runs;
        // The runs are gathered before any is changed, as setCharFormat can split or join
        // fragments. One raised range may hold several runs, so each keeps its own format and gets
        // the raise on top.
        forEachRun(range, [&](int from, int to, const QTextCharFormat& f) {
            runs.append({{from, to}, f});
        });
        for (auto& [span, f] : runs) {
            rtf::setRaise(f, r.halfPoints, base);
            change.setPosition(span.first);
            change.setPosition(span.second, QTextCursor::KeepAnchor);
            change.setCharFormat(f);
        }
    }
}

QTextCharFormat mergedKeepingRaise(const QTextCharFormat& format, const QTextCharFormat& change,
                                   const QFont& documentFont)
{
    QTextCharFormat merged = format;
    merged.merge(change);
    // The raise is read from the old `format`, as `merged` may already have a new size; with no
    // raise the change is taken as it is.
    if (const int halfPoints = rtf::raiseHalfPoints(format, documentFont); halfPoints != 0)
        rtf::setRaise(merged, halfPoints, documentFont);
    return merged;
}

void mergeBlockFormat(QTextCursor cursor, const QTextBlockFormat& format)
{
    cursor.beginEditBlock();
    if (!format.hasProperty(QTextFormat::BlockLeftMargin) &&
        !format.hasProperty(QTextFormat::TextIndent)) {
        cursor.mergeBlockFormat(format);
    } else {
        // A paragraph's stops are kept from where its first line starts; measured from the
        // margin, as the file has them, they stay where they were when its indents change.
        QTextDocument& doc = *cursor.document();
        const double defaultTab = rtf::pixelsFromTwips(rtf::defaultTab(doc));
        const QTextBlock last = doc.findBlock(cursor.selectionEnd());
        for (QTextBlock b = doc.findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
            QTextBlockFormat f = b.blockFormat();
            // Read while the block still has its old format; after setBlockFormat the old origin
            // could not be recovered.
            const double before = rtf::tabOrigin(b);
            f.merge(format);
            rtf::keepTabsAcrossIndents(f, before, defaultTab, rtf::listIndent(b));
            QTextCursor(b).setBlockFormat(f);
            if (b == last) break;
        }
    }
    cursor.endEditBlock();
}

void toggleBold(RichTextEdit& edit)
{
    toggle(
        edit, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; },
        [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void toggleItalic(RichTextEdit& edit)
{
    toggle(
        edit, [](const QTextCharFormat& f) { return f.fontItalic(); },
        [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
}

void toggleUnderline(RichTextEdit& edit)
{
    toggle(
        edit,
        [](const QTextCharFormat& f) { return f.underlineStyle() != QTextCharFormat::NoUnderline; },
        [](QTextCharFormat& f, bool on) {
            f.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline
                                   : QTextCharFormat::NoUnderline);
            f.setProperty(rtf::UnderlineKindProperty, 0);  // nor double, nor words only
        });
}

static void toggleVertical(RichTextEdit& edit, QTextCharFormat::VerticalAlignment alignment)
{
    // Only the same alignment counts as on: the subscript command on superscript text makes it
    // subscript, and a second press returns it to normal.
    toggle(
        edit, [&](const QTextCharFormat& f) { return f.verticalAlignment() == alignment; },
        [&](QTextCharFormat& f, bool on) {
            f.setVerticalAlignment(on ? alignment : QTextCharFormat::AlignNormal);
        });
}

void toggleSubscript(RichTextEdit& edit) { toggleVertical(edit, QTextCharFormat::AlignSubScript); }

void toggleSuperscript(RichTextEdit& edit)
{
    toggleVertical(edit, QTextCharFormat::AlignSuperScript);
}

void stepFontSize(RichTextEdit& edit, int direction)
{
    QTextCursor cursor = edit.textCursor();
    const double documentSize = cursor.document()->defaultFont().pointSizeF();
    auto sizeOf = [&](const QTextCharFormat& f) {
        return f.fontPointSize() > 0 ? f.fontPointSize() : documentSize;
    };
    if (!cursor.hasSelection()) {
        QTextCharFormat format;
        format.setFontPointSize(nextFontSize(sizeOf(edit.currentCharFormat()), direction));
        edit.setCurrentCharFormat(
            mergedKeepingRaise(edit.currentCharFormat(), format, cursor.document()->defaultFont()));
        return;
    }
    struct Run {
        int from, to;
        double size;
    };
    // New sizes are worked out for all runs before any is changed, each from its own size, so a
    // selection of mixed sizes is not levelled to one. Raises are noted in the same way before the
    // first merge and restored inside the edit block.
    QList<Run> runs;
    forEachRun(cursor, [&](int from, int to, const QTextCharFormat& f) {
        runs.append({from, to, nextFontSize(sizeOf(f), direction)});
    });
    const QList<RaisedText> raised = raisedText(cursor);
    QTextCursor change(cursor.document());
    change.beginEditBlock();
    for (const Run& run : runs) {
        change.setPosition(run.from);
        change.setPosition(run.to, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(run.size);
        change.mergeCharFormat(format);
    }
    raiseAgain(*cursor.document(), raised);
    change.endEditBlock();
}

void setAlignment(QTextCursor cursor, Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    mergeBlockFormat(cursor, format);
}

void setLineSpacing(QTextCursor cursor, int percent)
{
    QTextBlockFormat format;
    if (percent == 100)
        format.setLineHeight(0, QTextBlockFormat::SingleHeight);
    else
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    mergeBlockFormat(cursor, format);
}

QTextListFormat::Style listStyle(const QTextCursor& cursor)
{
    const QTextList* list = cursor.block().textList();
    return list ? list->format().style() : QTextListFormat::ListStyleUndefined;
}

void setList(QTextCursor cursor, QTextListFormat::Style style, int level, int start)
{
    cursor.beginEditBlock();
    bool first = true;
    eachBlock(cursor, [&](const QTextBlock& block) {
        // `level` counts from 0 and the indent from 1, so level 0 is indent 1. The tab origin is
        // read before the block changes lists. A start of 1 is passed as 0, which lets the
        // paragraph join a neighbouring list.
        const double before = rtf::tabOrigin(block);
        if (style == QTextListFormat::ListStyleUndefined)
            takeOutOfList(block);
        else
            placeInList(block, style, level + 1, first && start != 1 ? start : 0);
        keepTabsOnThePage(block, before);
        first = false;
    });
    cursor.endEditBlock();
}

void cycleList(QTextCursor cursor)
{
    // The caret's paragraph picks the step, and setList applies it to the whole selection.
    // Lettered and roman lists fall under default and are removed.
    switch (listStyle(cursor)) {
    case QTextListFormat::ListStyleUndefined: setList(cursor, QTextListFormat::ListDisc); break;
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: setList(cursor, QTextListFormat::ListDecimal); break;
    default: setList(cursor, QTextListFormat::ListStyleUndefined); break;
    }
}

bool changeListLevel(QTextCursor cursor, int direction)
{
    bool changed = false;
    cursor.beginEditBlock();
    eachBlock(cursor, [&](const QTextBlock& block) {
        const QTextList* list = block.textList();
        if (!list) return;
        const int indent = list->format().indent() + direction;
        // Indents run from 1 to 9. A paragraph that would leave that range is skipped on its own
        // while others still move; the result is true if at least one did.
        if (indent < 1 || indent > 9) return;
        const double before = rtf::tabOrigin(block);
        placeInList(block, list->format().style(), indent, 0);
        keepTabsOnThePage(block, before);
        changed = true;
    });
    cursor.endEditBlock();
    return changed;
}

namespace {

using Command = std::function<void(RichTextEdit&)>;

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    Command command;
};

const QList<Key>& keys()
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    auto align = [](Qt::Alignment a) {
        return [a](RichTextEdit& e) { setAlignment(e.textCursor(), a); };
    };
    auto spacing = [](int percent) {
        return [percent](RichTextEdit& e) { setLineSpacing(e.textCursor(), percent); };
    };
    auto size = [](int direction) {
        return [direction](RichTextEdit& e) { stepFontSize(e, direction); };
    };
    // Shifted keys arrive as their shifted character on most layouts, and as the key itself on
    // some: both are taken.
    static const QList<Key> table = {
        {Qt::Key_B, ctrl, toggleBold},
        {Qt::Key_I, ctrl, toggleItalic},
        {Qt::Key_U, ctrl, toggleUnderline},
        {Qt::Key_L, ctrl, align(Qt::AlignLeft)},
        {Qt::Key_E, ctrl, align(Qt::AlignHCenter)},
        {Qt::Key_R, ctrl, align(Qt::AlignRight)},
        {Qt::Key_J, ctrl, align(Qt::AlignJustify)},
        {Qt::Key_Equal, ctrl, toggleSubscript},
        {Qt::Key_Plus, ctrlShift, toggleSuperscript},
        {Qt::Key_Equal, ctrlShift, toggleSuperscript},
        {Qt::Key_Greater, ctrlShift, size(1)},
        {Qt::Key_Period, ctrlShift, size(1)},
        {Qt::Key_Less, ctrlShift, size(-1)},
        {Qt::Key_Comma, ctrlShift, size(-1)},
        {Qt::Key_1, ctrl, spacing(100)},
        {Qt::Key_5, ctrl, spacing(150)},
        {Qt::Key_2, ctrl, spacing(200)},
        {Qt::Key_L, ctrlShift, [](RichTextEdit& e) { cycleList(e.textCursor()); }},
        {Qt::Key_Y, ctrl, [](RichTextEdit& e) { e.redo(); }},
    };
    return table;
}

const Key* keyOf(const QKeyEvent& event)
{
    // Except for the keypad flag, modifiers must match exactly: Ctrl+Alt+B finds nothing. The
    // pointer stays good, as the table is never changed.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    for (const Key& key : keys())
        if (key.key == event.key() && key.modifiers == modifiers) return &key;
    return nullptr;
}

// Tab at the start of a list paragraph goes a level down, Shift+Tab anywhere in one a level up.
bool isListLevelKey(RichTextEdit& edit, const QKeyEvent& event)
{
    const QTextCursor cursor = edit.textCursor();
    if (!cursor.block().textList()) return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Backtab ||
        (event.key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier))
        return true;
    return event.key() == Qt::Key_Tab && modifiers == Qt::NoModifier &&
           (cursor.hasSelection() || cursor.atBlockStart());
}

}  // namespace

// Tab and Shift+Tab are not reported here, as their meaning depends on the editor's caret.
bool isFormattingKey(const QKeyEvent& event) { return keyOf(event) != nullptr; }

bool applyFormattingKey(RichTextEdit& edit, const QKeyEvent& event)
{
    if (edit.isReadOnly()) return false;
    if (isListLevelKey(edit, event)) {
        changeListLevel(
            edit.textCursor(),
            event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier) ? 1 : -1);
        // The key counts as handled even when no level changed, as with Shift+Tab at indent 1.
        return true;
    }
    const Key* key = keyOf(event);
    if (!key) return false;
    key->command(edit);
    return true;
}

}  // namespace richedit
