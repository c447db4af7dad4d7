#include "richedit/longlineeditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "richedit/longlineview.h"
#include "richedit/longlinewrap.h"
#include "richedit/longtext.h"
#include "richedit/richtextedit.h"
#include "richedit/textbridge.h"

namespace richedit {

namespace {
// Keeps Qt's layout from a long document while cursors are placed and text replaced: with no
// page, Qt neither lays out nor measures. Given back its page, it lays the document out again
// from the start, a slice at a time between events, as it does a document just loaded.
class LayoutHold {
public:
    explicit LayoutHold(QTextDocument& doc, bool hold) : m_doc(hold ? &doc : nullptr)
    {
        if (!m_doc) return;
        m_page = doc.pageSize();
        doc.setPageSize(QSizeF(0, 0));
    }
    ~LayoutHold()
    {
        if (m_doc) m_doc->setPageSize(m_page);
    }
    LayoutHold(const LayoutHold&) = delete;
    LayoutHold& operator=(const LayoutHold&) = delete;

private:
    QTextDocument* m_doc;
    QSizeF m_page;
};
}  // namespace

LongLineEditor::LongLineEditor(RichTextEdit& edit)
    : QObject(&edit),
      m_edit(edit),
      m_wrap(new LongLineWrap(&edit)),
      m_view(std::make_unique<LongLineView>(&edit))
{
    connect(m_wrap, &LongLineWrap::drawnChanged, this, &LongLineEditor::onDrawnChanged);
    followDocument();
    // Qt's control finds the caret's line whenever the caret blinks or the focus changes,
    // which for a drawn paragraph means analysing all of it (a second for 100 million
    // characters) after each edit; while the document is drawn, those events stop here.
    for (QObject* child : edit.children())
        if (child->inherits("QWidgetTextControl")) m_control = child;
    if (m_control) m_control->installEventFilter(this);
    m_layoutSlice.setSingleShot(true);
    m_layoutSlice.setInterval(0);
    connect(&m_layoutSlice, &QTimer::timeout, this, &LongLineEditor::layOutTowardsEnd);
}

LongLineEditor::~LongLineEditor() = default;

bool LongLineEditor::drawn() const { return m_wrap->drawn(); }

bool LongLineEditor::wrapsAnywhere() const { return m_wrap->wrapsAnywhere(); }

void LongLineEditor::prepareFor(QStringView incoming) { m_wrap->prepareFor(incoming); }

void LongLineEditor::beforeSetDocument(QTextDocument* next)
{
    cancelMoveToEnd();
    if (next) m_wrap->prepareForDocument(*next);
}

void LongLineEditor::afterSetDocument()
{
    m_wrap->attach();
    if (m_wrap->drawn()) m_cursor = m_edit.QTextEdit::textCursor();
    followDocument();
    refresh();
}

// The edit's own scroll range follows Qt's layout, which holds nothing of a drawn document:
// after each change the range is set again, for the rows drawn.
void LongLineEditor::followDocument()
{
    disconnect(m_contentsConnection);
    disconnect(m_sizeConnection);
    QTextDocument* doc = m_edit.document();
    m_contentsConnection = connect(doc, &QTextDocument::contentsChanged, this, [this, doc] {
        if (longtext::isLookOnlyChange(*doc)) return;
        cancelMoveToEnd();
        refresh();
    });
    m_sizeConnection =
        connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &LongLineEditor::refresh);
}

void LongLineEditor::refresh()
{
    if (!m_wrap->drawn()) return;
    m_view->updateScrollBars();
    m_edit.viewport()->update();
}

// Leaving the drawn state, the paragraphs are laid out again, which sets the scroll range.
void LongLineEditor::onDrawnChanged()
{
    // Drawn from now on, the cursor is the editor's; undrawn, it is the control's again, which
    // the edit sets after each change that undraws the document.
    if (m_wrap->drawn()) m_cursor = m_edit.QTextEdit::textCursor();
    refresh();
    m_edit.viewport()->update();
    // The control saw no focus change while the document was drawn.
    if (!m_wrap->drawn()) {
        const bool focused = m_edit.hasFocus();
        QFocusEvent focus(focused ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        focused ? m_edit.QTextEdit::focusInEvent(&focus) : m_edit.QTextEdit::focusOutEvent(&focus);
    }
}

// The caret of a drawn document does not blink (LongLineView draws it), and nothing of the
// control's timers is needed then: its drag and triple-click timers serve mouse handling that
// the editor does itself while drawn.
bool LongLineEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::Timer && m_wrap->drawn()) return true;
    return QObject::eventFilter(watched, event);
}

std::optional<QTextCursor> LongLineEditor::cursor() const
{
    // Null when the document became drawn while Qt's control had no cursor (setPlainText).
    if (m_wrap->drawn() && !m_cursor.isNull() && m_cursor.document() == m_edit.document())
        return m_cursor;
    return std::nullopt;
}

bool LongLineEditor::setCursor(const QTextCursor& cursor)
{
    if (!m_wrap->drawn() || cursor.document() != m_edit.document()) return false;
    const QTextCursor old = m_edit.textCursor();
    m_cursor = cursor;
    m_edit.viewport()->update();
    if (cursor.position() != old.position()) emit m_edit.cursorPositionChanged();
    if (cursor.selectionStart() != old.selectionStart() ||
        cursor.selectionEnd() != old.selectionEnd()) {
        emit m_edit.selectionChanged();
        if (cursor.hasSelection() != old.hasSelection())
            emit m_edit.copyAvailable(cursor.hasSelection());
    }
    return true;
}

void LongLineEditor::withControlCursor(const std::function<void()>& handle)
{
    if (!m_wrap->drawn()) {
        handle();
        return;
    }
    m_edit.QTextEdit::doSetTextCursor(m_cursor);
    handle();
    if (m_wrap->drawn()) m_cursor = m_edit.QTextEdit::textCursor();
}

void LongLineEditor::revealCursor()
{
    if (m_wrap->drawn()) {
        m_view->reveal(m_edit.textCursor().position());
        m_edit.viewport()->update();
    } else {
        m_edit.ensureCursorVisible();
    }
}

// Setting the cursor would have Qt find its line in the layout, which for a drawn paragraph
// means analysing all of it, about a second for a hundred million characters.
void LongLineEditor::setCursorAfterEdit(const QTextCursor& cursor)
{
    if (m_wrap->drawn() && m_edit.textCursor() == cursor)
        revealCursor();
    else
        m_edit.setTextCursor(cursor);
}

bool LongLineEditor::paint(QPaintEvent* event)
{
    if (m_inserting) {  // half in: neither drawn nor laid out yet
        QPainter(m_edit.viewport()).fillRect(event->rect(), m_edit.palette().base());
        return true;
    }
    if (!m_wrap->drawn()) return false;
    QPainter painter(m_edit.viewport());
    m_view->paint(painter, event->rect(), m_edit.textCursor(), m_edit.hasFocus());
    return true;
}

bool LongLineEditor::mousePress(QMouseEvent* event)
{
    if (!m_wrap->drawn() || event->button() != Qt::LeftButton) return false;
    m_edit.setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = m_edit.textCursor();
    placeCursor(cursor, m_view->positionAt(event->position().toPoint()),
                event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                       : QTextCursor::MoveAnchor);
    m_edit.setTextCursor(cursor);
    revealCursor();
    return true;
}

bool LongLineEditor::mouseMove(QMouseEvent* event)
{
    if (!m_wrap->drawn()) return false;
    if (!(event->buttons() & Qt::LeftButton)) return true;
    QTextCursor cursor = m_edit.textCursor();
    placeCursor(cursor, m_view->positionAt(event->position().toPoint()), QTextCursor::KeepAnchor);
    m_edit.setTextCursor(cursor);
    revealCursor();
    return true;
}

QRect LongLineEditor::caretRect() const
{
    return m_view->caretRect(m_edit.textCursor().position());
}

// Keys that move by rows, and those whose Qt handling asks the layout for the whole paragraph
// (moving by characters, deleting one), move and delete by document positions instead.
bool LongLineEditor::drawnKey(QKeyEvent* event)
{
    if (!m_wrap->drawn()) return false;
    if (!m_edit.isReadOnly() && (event == QKeySequence::Undo || event == QKeySequence::Redo)) {
        undoStep(event == QKeySequence::Undo);
        return true;
    }
    if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
        event == QKeySequence::Copy ? copy() : cut();
        return true;
    }
    if (event == QKeySequence::Paste) {  // goes through insertFromMimeData, at the cursor
        if (!m_edit.isReadOnly()) m_edit.paste();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier, control = modifiers & Qt::ControlModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) return false;
    QTextCursor cursor = m_edit.textCursor();
    const int position = cursor.position(), end = m_edit.document()->characterCount() - 1;
    int to = -1;
    switch (event->key()) {
    case Qt::Key_Left: to = m_view->previous(position, control); break;
    case Qt::Key_Right: to = m_view->next(position, control); break;
    case Qt::Key_Up: to = m_view->positionRowsAway(position, -1); break;
    case Qt::Key_Down: to = m_view->positionRowsAway(position, 1); break;
    case Qt::Key_PageUp: to = m_view->positionRowsAway(position, -m_view->rowsInView()); break;
    case Qt::Key_PageDown: to = m_view->positionRowsAway(position, m_view->rowsInView()); break;
    case Qt::Key_Home: to = control ? 0 : m_view->rowStart(position); break;
    case Qt::Key_End: to = control ? end : m_view->rowEnd(position); break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_edit.isReadOnly() || shift) return false;
        if (!cursor.hasSelection()) {  // with Ctrl, to the start of the word before or after
            const bool back = event->key() == Qt::Key_Backspace;
            if (back ? position == 0 : position == end) return true;
            placeCursor(cursor,
                        back ? m_view->previous(position, control)
                             : m_view->next(position, control),
                        QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
        setCursorAfterEdit(cursor);
        return true;
    default: return typing(event);
    }
    if (to < 0) return false;
    placeCursor(cursor, to, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_edit.setTextCursor(cursor);
    revealCursor();
    return true;
}

// Typed text goes in inside an edit block: Qt's own typing then finds the caret's line, which
// in a drawn paragraph means analysing all of it.
bool LongLineEditor::typing(QKeyEvent* event)
{
    const QString text = event->text();
    if (m_edit.isReadOnly() || m_edit.overwriteMode() || text.isEmpty() ||
        (event->modifiers() & Qt::ControlModifier))
        return false;
    for (const QChar ch : text)
        if (!ch.isPrint() && ch != u'\t') return false;
    QTextDocument& doc = *m_edit.document();
    QTextCursor cursor = m_edit.textCursor();
    if (!cursor.hasSelection() && cursor.position() == m_typedEnd &&
        doc.revision() == m_typedRevision)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    m_typedEnd = cursor.position();
    m_typedRevision = doc.revision();
    setCursorAfterEdit(cursor);
    return true;
}

bool LongLineEditor::selectAll()
{
    QTextDocument& doc = *m_edit.document();
    if (m_wrap->drawn()) {
        QTextCursor cursor = m_edit.textCursor();
        placeCursor(cursor, 0, QTextCursor::MoveAnchor);
        placeCursor(cursor, doc.characterCount() - 1, QTextCursor::KeepAnchor);
        m_edit.setTextCursor(cursor);
        return true;
    }
    if (doc.characterCount() <= longtext::kLongDocument) return false;
    // The caret at the start, where the layout begins: Qt finds the caret's line whenever it
    // blinks, and at the end of the text that would have it lay out everything first.
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.setPosition(doc.characterCount() - 1);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    const LayoutHold hold(doc, true);
    m_edit.setTextCursor(cursor);
    return true;
}

bool LongLineEditor::undoStep(bool undo)
{
    QTextDocument& doc = *m_edit.document();
    const bool drawn = m_wrap->drawn();
    if (!drawn && doc.characterCount() <= longtext::kLongDocument) return false;
    // Where the step changed the text: Qt puts the cursor after what came back.
    int from = -1, to = -1;
    const QMetaObject::Connection watch =
        connect(&doc, &QTextDocument::contentsChange, this, [&](int at, int, int added) {
            from = from < 0 ? at : qMin(from, at);
            to = qMax(to, at + added);
        });
    {
        // A step in a drawn line may bring a long text back (the one Compress replaced).
        const LayoutHold hold(doc, drawn);
        undo ? doc.undo() : doc.redo();
        disconnect(watch);
        if (!m_wrap->drawn() && from >= 0) {
            const bool longText = doc.characterCount() > longtext::kLongDocument && drawn;
            QTextCursor cursor(&doc);
            placeCursor(cursor, qMin(longText ? from : to, doc.characterCount() - 1));
            m_edit.setTextCursor(cursor);
        }
    }
    revealCursor();
    return true;
}

bool LongLineEditor::copy()
{
    if (!m_wrap->drawn()) return false;
    if (m_edit.textCursor().hasSelection())
        QGuiApplication::clipboard()->setMimeData(m_edit.createMimeDataFromSelection());
    return true;
}

bool LongLineEditor::cut()
{
    if (!m_wrap->drawn()) return false;
    if (m_edit.isReadOnly() || !m_edit.textCursor().hasSelection()) return true;
    copy();
    QTextCursor cursor = m_edit.textCursor();
    cursor.removeSelectedText();
    setCursorAfterEdit(cursor);
    return true;
}

void LongLineEditor::replaceSelection(const QString& text)
{
    QTextCursor cursor = m_edit.textCursor();
    QTextDocument& doc = *m_edit.document();
    const int start = cursor.selectionStart();
    const bool longText = text.size() > longtext::kLongDocument;
    {
        // A long text in place of a drawn line goes in piece by piece, the window painting and
        // running its timers in between; what the user does meanwhile waits for the text to be
        // in. Qt takes 0.8 s to insert 500,000 paragraphs. Not in place of a text that Qt lays
        // out: its layout, on a timer, would go on over the half-changed text.
        const bool inPieces = longText && m_wrap->drawn();
        const LayoutHold hold(doc, longText || doc.characterCount() > longtext::kLongDocument);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        const auto betweenPieces = [&] {
            if (sinceEvents.elapsed() < longtext::kPieceMs) return;
            m_inserting = true;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        };
        // Choose the wrap mode once the old text is out and before the new one is laid out.
        richedit::replaceSelection(
            cursor, text, [&] { m_wrap->prepareFor(text); },
            inPieces ? std::function<void()>(betweenPieces) : nullptr);
        m_inserting = false;
        if (longText && !m_wrap->drawn()) {
            placeCursor(cursor, start);
            m_edit.setTextCursor(cursor);
        }
    }
    setCursorAfterEdit(cursor);
}

// Qt's Ctrl+End measures the caret at the end, which has Qt lay out all of a long text at once
// (6 s for 500,000 lines). Instead the layout is taken there a slice at a time, the view following
// it down, and the cursor goes to the end once the layout is there, where measuring costs nothing.
bool LongLineEditor::moveToEndKey(QKeyEvent* event)
{
    if (m_moveToEnd) {
        if (event->key() == Qt::Key_Escape)
            cancelMoveToEnd();
        else
            m_moveToEnd->heldKeys.emplace_back(event->clone());
        return true;
    }
    const bool toEnd = event == QKeySequence::MoveToEndOfDocument;
    if (!(toEnd || event == QKeySequence::SelectEndOfDocument) || m_wrap->drawn() ||
        m_edit.document()->characterCount() <= longtext::kLongDocument)
        return false;
    startMoveToEnd(!toEnd);
    return true;
}

void LongLineEditor::startMoveToEnd(bool keepAnchor)
{
    m_moveToEnd.emplace();
    m_moveToEnd->keepAnchor = keepAnchor;
    layOutTowardsEnd();  // at once when the layout is already there
}

void LongLineEditor::layOutTowardsEnd()
{
    if (!m_moveToEnd) return;
    QTextDocument& doc = *m_edit.document();
    QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    const int end = doc.characterCount() - 1;
    QElapsedTimer clock;
    clock.start();
    while (m_moveToEnd->laidOutTo < end && clock.elapsed() < longtext::kSliceMs) {
        m_moveToEnd->laidOutTo = qMin(end, m_moveToEnd->laidOutTo + longtext::kLayoutStride);
        layout.blockBoundingRect(doc.findBlock(m_moveToEnd->laidOutTo));
    }
    if (m_moveToEnd->laidOutTo < end) {
        QScrollBar* bar = m_edit.verticalScrollBar();
        bar->setValue(bar->maximum());
        m_layoutSlice.start();
        return;
    }
    MoveToEnd move = std::move(*m_moveToEnd);
    m_moveToEnd.reset();
    QTextCursor cursor = m_edit.textCursor();
    cursor.movePosition(QTextCursor::End,
                        move.keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_edit.setTextCursor(cursor);
    m_edit.ensureCursorVisible();
    for (const std::unique_ptr<QKeyEvent>& key : move.heldKeys) m_edit.keyPressEvent(key.get());
}

void LongLineEditor::cancelMoveToEnd()
{
    m_moveToEnd.reset();
    m_layoutSlice.stop();
}

}  // namespace richedit
