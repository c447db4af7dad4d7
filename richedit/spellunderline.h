// Spelling checked as the user types: misspelt words of an edit's document get a wavy red line.
// The line is a format of the paragraph's layout, not of the text, so it is never saved,
// printed (printing lays out a copy), filtered by Compress, or seen by undo.
//
// Work is done a slice at a time while the window is idle: first what was just edited, then
// what the window shows, then the rest of the document from its start. A paragraph too long for
// Qt to lay out (the drawn view of a very long line) is never checked.
#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

class QTextBlock;
class QTextDocument;
class QTextEdit;

namespace richedit {

class SpellChecker;

class SpellUnderline : public QObject {
    Q_OBJECT
public:
    SpellUnderline(QTextEdit* edit, SpellChecker& checker);

    // Checks whatever is left now, in one go (tests; the end point of a benchmark).
    void checkAll();
    // True when every paragraph has been checked since it last changed.
    bool isDone() const;
    // The misspelt word at `position` of the document, selected; a null cursor when there is
    // none there.
    QTextCursor misspeltWordAt(int position) const;
    // The language the word at `position` is checked in.
    QString languageAt(int position) const;

    // The entries the text's context menu starts with for `position`: up to five suggestions
    // for a misspelt word there (choosing one replaces the word, keeping its format, as one
    // undo step), "Ignore All" and "Add to Dictionary"; then, always, the checked entry "Check
    // Spelling as You Type", which turns checking on or off in every window.
    void addEntries(QMenu& menu, int position);

signals:
    // Emitted when the last slice of work is done.
    void done();

private:
    void attach();
    void onContentsChange(int position, int removed, int added);
    void queueVisible();
    void restart();
    void schedule();
    void slice();
    bool step();
    void checkBlock(const QTextBlock& block, bool edited);
    QList<QAction*> wordEntries(QMenu& menu, const QTextCursor& word);

    QTextEdit* m_edit;
    SpellChecker& m_checker;
    QPointer<QTextDocument> m_doc;
    QTimer m_timer;
    bool m_applying = false;  // the document's change signals are our own relayout
    bool m_visiblePending = false;
    bool m_typed = false;         // the last change was a key typed
    bool m_drawn = false;         // the document is drawn, as of this slice
    QList<QTextCursor> m_edited;  // ranges changed since they were checked, oldest first
    QTextCursor m_sweep;          // where the pass through the whole document has got to
    bool m_sweepDone = true;
    int m_heldBlock = -1;  // the paragraph whose word at the cursor was left for later
};

}  // namespace richedit
