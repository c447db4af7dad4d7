// The editing of long texts in a RichTextEdit.
//
// A document that LongLineWrap hides from Qt's layout (one of its paragraphs millions of
// characters long) is drawn by LongLineView, and while it is, the editor keeps the edit's
// cursor: Qt's control measures its cursor whenever it is set, which after each change of a
// drawn paragraph has Qt analyse all of it (a second for 100 million characters). Clicks, the
// keys that move, typing, deleting, undo and the clipboard then go by document positions, and
// the caret moves and deletes a grapheme at a time (an emoji, a letter with its marks). Qt's
// control is given the cursor only for what it does itself (keys the editor leaves to it, the
// context menu, input methods).
//
// Long texts that Qt does lay out are selected, undone, replaced and gone through to the end
// (Ctrl+End) without Qt laying all of them out at once.
//
// The editor belongs to its edit and works on the edit's current document.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QObject>
#include <QTextCursor>
#include <QTimer>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QRect;
class QTextDocument;

namespace richedit {

class LongLineView;
class LongLineWrap;
class RichTextEdit;

// Ctrl+End in a long text that Qt has not laid out to the end: the layout goes on a slice per
// event-loop turn, and keys pressed meanwhile wait for the cursor to get there.
struct MoveToEnd {
    bool keepAnchor = false;
    int laidOutTo = 0;
    std::vector<std::unique_ptr<QKeyEvent>> heldKeys;
};

class LongLineEditor : public QObject {
    Q_OBJECT
public:
    explicit LongLineEditor(RichTextEdit& edit);
    ~LongLineEditor() override;

    // True while the document is drawn by the edit.
    bool drawn() const;
    bool wrapsAnywhere() const;
    // Chooses the wrap mode for the document plus `incoming`, before it goes in.
    void prepareFor(QStringView incoming);

    // Around QTextEdit::setDocument.
    void beforeSetDocument(QTextDocument* next);
    void afterSetDocument();

    // The edit's cursor while the document is drawn; null otherwise.
    std::optional<QTextCursor> cursor() const;
    // Takes `cursor` as the edit's cursor when the document is drawn; false when it is Qt's
    // control's to set.
    bool setCursor(const QTextCursor& cursor);
    // Runs Qt's own handling of something on a drawn document with Qt's control holding the
    // edit's cursor, and takes the cursor back from it after.
    void withControlCursor(const std::function<void()>& handle);
    // Scrolls the cursor into view, whoever draws the document.
    void revealCursor();
    // The edit's own cursor has followed an edit to where `cursor` is: sets it only when it
    // has not, which spares Qt finding the cursor's line in a drawn paragraph.
    void setCursorAfterEdit(const QTextCursor& cursor);

    // What the edit does otherwise on a long or drawn document; each returns false when the
    // edit's ordinary handling applies.
    bool paint(QPaintEvent* event);
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    // Keys held for Ctrl+End, and Ctrl+End itself in a long text.
    bool moveToEndKey(QKeyEvent* event);
    // The keys a drawn document handles itself.
    bool drawnKey(QKeyEvent* event);
    bool selectAll();
    bool undoStep(bool undo);
    bool copy();
    bool cut();
    QRect caretRect() const;
    // Replaces the selection with `text`, a long one piece by piece (see
    // RichTextEdit::replaceSelectionUtf8).
    void replaceSelection(const QString& text);

    // Sets the scroll range for the rows drawn, after a change or a resize.
    void refresh();

    // A click, Escape, a cursor set by a command or a change of the text abandon the move to
    // the end, and the keys held for it.
    void cancelMoveToEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followDocument();
    void onDrawnChanged();
    bool typing(QKeyEvent* event);
    void startMoveToEnd(bool keepAnchor);
    void layOutTowardsEnd();

    RichTextEdit& m_edit;
    LongLineWrap* m_wrap;
    std::unique_ptr<LongLineView> m_view;
    QObject* m_control = nullptr;  // Qt's text control inside the edit
    QTextCursor m_cursor;          // the edit's cursor while the document is drawn
    bool m_inserting = false;      // between the pieces of a long text going in
    // Where the last text typed into a drawn document ended, and the document's revision then:
    // typing on from there joins the same undo step, as Qt's own typing does.
    int m_typedEnd = -1, m_typedRevision = -1;
    std::optional<MoveToEnd> m_moveToEnd;
    QTimer m_layoutSlice;
    QMetaObject::Connection m_contentsConnection, m_sizeConnection;
};

}  // namespace richedit
