#include "richedit/richtextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>

#include "richedit/cellgrid.h"
#include "richedit/finddialog.h"
#include "richedit/longlineview.h"
#include "richedit/longlinewrap.h"
#include "richedit/pasteformatsdialog.h"
#include "richedit/replacedialog.h"
#include "richedit/richtextmime.h"
#include "richedit/tableaders.h"
#include "richedit/textcontrols.h"
#include "richedit/textbridge.h"
#include "rtf/rtf.h"

namespace richedit {

RichTextEdit::RichTextEdit(QWidget* parent)
    : QTextEdit(parent),
      m_wrap(new LongLineWrap(this)),
      m_longLines(std::make_unique<LongLineView>(this))
{
    // Shown always, as in rich-edit views: a scroll bar that comes and goes changes the width
    // and has a long document laid out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(m_wrap, &LongLineWrap::drawnChanged, this, &RichTextEdit::onDrawnChanged);
    // What is typed next to a list's number or a note's mark is the author's text, not theirs.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& f) {
        if (!rtf::isGeneratedText(f)) return;
        QTextCharFormat typed = f;
        if (f.boolProperty(rtf::FieldMadeProperty))
            typed.clearProperty(rtf::FieldInstructionProperty);
        for (const int made :
             {int(rtf::ListMarkerProperty), int(rtf::NoteGroupProperty), int(rtf::NoteTextProperty),
              int(rtf::NoteEndProperty), int(rtf::NoteNumberProperty), int(rtf::FieldMadeProperty),
              int(QTextFormat::TextToolTip)})
            typed.clearProperty(made);
        setCurrentCharFormat(typed);
    });
    followDocument();
    // Qt's control finds the caret's line whenever the caret blinks or the focus changes,
    // which for a drawn paragraph means analysing all of it (a second for 100 million
    // characters) after each edit; while the document is drawn, those events stop here.
    for (QObject* child : children())
        if (child->inherits("QWidgetTextControl")) m_control = child;
    if (m_control) m_control->installEventFilter(this);
    m_layoutSlice.setSingleShot(true);
    m_layoutSlice.setInterval(0);
    connect(&m_layoutSlice, &QTimer::timeout, this, &RichTextEdit::layOutTowardsEnd);
    new TextControls(this);  // formatting keys, the text's context menu, links
}

RichTextEdit::~RichTextEdit() = default;

void RichTextEdit::setDocument(QTextDocument* document)
{
    if (TextControls* controls = TextControls::of(this); controls && document != this->document())
        controls->leaveDocument();  // its extra selections hold cursors into the one left
    cancelMoveToEnd();
    if (document) m_wrap->prepareForDocument(*document);
    QTextEdit::setDocument(document);
    m_wrap->attach();
    if (m_wrap->drawn()) m_drawnCursor = QTextEdit::textCursor();
    followDocument();
    refreshDrawn();
}

bool RichTextEdit::wrapsAnywhere() const { return m_wrap->wrapsAnywhere(); }

bool RichTextEdit::drawsLongLines() const { return m_wrap->drawn(); }

// Drawn documents

// The edit's own scroll range follows Qt's layout, which holds nothing of a drawn document:
// after each change the range is set again, for the rows drawn.
void RichTextEdit::followDocument()
{
    disconnect(m_contentsConnection);
    disconnect(m_sizeConnection);
    m_contentsConnection = connect(document(), &QTextDocument::contentsChanged, this, [this] {
        cancelMoveToEnd();
        refreshDrawn();
    });
    m_sizeConnection =
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                this, &RichTextEdit::refreshDrawn);
}

void RichTextEdit::refreshDrawn()
{
    if (!m_wrap->drawn()) return;
    m_longLines->updateScrollBars();
    viewport()->update();
}

// Leaving the drawn state, the paragraphs are laid out again, which sets the scroll range.
void RichTextEdit::onDrawnChanged()
{
    // Drawn from now on, the cursor is the edit's; undrawn, it is the control's again, which
    // the edit sets after each change that undraws the document.
    if (m_wrap->drawn()) m_drawnCursor = QTextEdit::textCursor();
    refreshDrawn();
    viewport()->update();
    // The control saw no focus change while the document was drawn.
    if (!m_wrap->drawn()) {
        QFocusEvent focus(hasFocus() ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        hasFocus() ? QTextEdit::focusInEvent(&focus) : QTextEdit::focusOutEvent(&focus);
    }
}

// The caret of a drawn document does not blink (LongLineView draws it), and nothing of the
// control's timers is needed then: its drag and triple-click timers serve mouse handling that
// the edit does itself while drawn.
bool RichTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::Timer && m_wrap->drawn()) return true;
    return QTextEdit::eventFilter(watched, event);
}

void RichTextEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_wrap->drawn()) {
        QTextEdit::focusInEvent(event);
        return;
    }
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void RichTextEdit::focusOutEvent(QFocusEvent* event)
{
    if (!m_wrap->drawn()) {
        QTextEdit::focusOutEvent(event);
        return;
    }
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QVariant RichTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (m_wrap->drawn() && (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle))
        return m_longLines->caretRect(textCursor().position());
    return QTextEdit::inputMethodQuery(query);
}

void RichTextEdit::revealCursor()
{
    if (m_wrap->drawn()) {
        m_longLines->reveal(textCursor().position());
        viewport()->update();
    } else {
        ensureCursorVisible();
    }
}

void RichTextEdit::paintEvent(QPaintEvent* event)
{
    if (m_inserting) {  // half in: neither drawn nor laid out yet
        QPainter(viewport()).fillRect(event->rect(), palette().base());
        return;
    }
    if (!m_wrap->drawn()) {
        paintCellGrid(event->rect());
        QTextEdit::paintEvent(event);
        paintLeaders(event->rect());
        return;
    }
    QPainter painter(viewport());
    m_longLines->paint(painter, event->rect(), textCursor(), hasFocus());
}

// Where the viewport's top left corner lies in the document, as QTextEdit paints it.
QPoint RichTextEdit::viewOffset() const
{
    const QScrollBar* across = horizontalScrollBar();
    return {isRightToLeft() ? across->maximum() - across->value() : across->value(),
            verticalScrollBar()->value()};
}

// Under the text in `rect` of the viewport: the faint grid of cells without borders, for
// editing only (printing leaves it out).
void RichTextEdit::paintCellGrid(const QRect& rect)
{
    QPainter painter(viewport());
    const QPoint offset = viewOffset();
    painter.translate(-offset);
    // A third of the way from the background to the text, opaque: where the sides of two
    // cells meet, the line drawn twice stays as faint.
    const QColor base = palette().color(QPalette::Base), text = palette().color(QPalette::Text);
    const auto mix = [](int from, int to) { return from + (to - from) / 3; };
    const QColor faint(mix(base.red(), text.red()), mix(base.green(), text.green()),
                       mix(base.blue(), text.blue()));
    drawCellGrid(painter, *document(), QRectF(rect.translated(offset)), faint);
}

// Tab leaders, which Qt's layout leaves out, over the text in `rect` of the viewport.
void RichTextEdit::paintLeaders(const QRect& rect)
{
    QPainter painter(viewport());
    const QPoint offset = viewOffset();
    painter.translate(-offset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(rect.translated(offset));
    context.palette = palette();
    if (textCursor().hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = textCursor();
        selection.format.setForeground(palette().brush(
            hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    drawTabLeaders(painter, *document(), context);
}

void RichTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    refreshDrawn();
}

bool RichTextEdit::goToBookmark(const QString& name)
{
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name)) {
                QTextCursor cursor(document());
                cursor.setPosition(it.fragment().position());
                setTextCursor(cursor);
                revealCursor();
                return true;
            }
    return false;
}

void RichTextEdit::mousePressEvent(QMouseEvent* event)
{
    cancelMoveToEnd();  // the click places the cursor instead
    // A link within the document goes to its bookmark.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(event->position().toPoint());
        if (href.startsWith(u'#') && goToBookmark(href.mid(1))) return;
    }
    if (!m_wrap->drawn() || event->button() != Qt::LeftButton) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = textCursor();
    const int position = m_longLines->positionAt(event->position().toPoint());
    placeCursor(cursor, position,
                event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                       : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    revealCursor();
}

void RichTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_wrap->drawn()) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) return;
    QTextCursor cursor = textCursor();
    placeCursor(cursor, m_longLines->positionAt(event->position().toPoint()),
                QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    revealCursor();
}

void RichTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_wrap->drawn())
        mousePressEvent(event);
    else
        QTextEdit::mouseDoubleClickEvent(event);
}

// Keys that move by rows, and those whose Qt handling asks the layout for the whole paragraph
// (moving by characters, deleting one), move and delete by document positions instead.
bool RichTextEdit::drawnKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier, control = modifiers & Qt::ControlModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) return false;
    QTextCursor cursor = textCursor();
    const int position = cursor.position(), end = document()->characterCount() - 1;
    int to = -1;
    switch (event->key()) {
    case Qt::Key_Left: to = control ? -1 : qMax(0, position - 1); break;
    case Qt::Key_Right: to = control ? -1 : qMin(end, position + 1); break;
    case Qt::Key_Up: to = m_longLines->positionRowsAway(position, -1); break;
    case Qt::Key_Down: to = m_longLines->positionRowsAway(position, 1); break;
    case Qt::Key_PageUp:
        to = m_longLines->positionRowsAway(position, -m_longLines->rowsInView());
        break;
    case Qt::Key_PageDown:
        to = m_longLines->positionRowsAway(position, m_longLines->rowsInView());
        break;
    case Qt::Key_Home: to = control ? 0 : m_longLines->rowStart(position); break;
    case Qt::Key_End: to = control ? end : m_longLines->rowEnd(position); break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (isReadOnly() || shift || control) return false;
        if (!cursor.hasSelection()) {
            const bool back = event->key() == Qt::Key_Backspace;
            if (back ? position == 0 : position == end) return true;
            placeCursor(cursor, back ? position - 1 : position + 1, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
        setCursorAfterEdit(cursor);
        return true;
    default: return drawnTyping(event);
    }
    if (to < 0) return false;
    placeCursor(cursor, to, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    revealCursor();
    return true;
}

// Typed text goes in inside an edit block: Qt's own typing then finds the caret's line, which
// in a drawn paragraph means analysing all of it.
bool RichTextEdit::drawnTyping(QKeyEvent* event)
{
    const QString text = event->text();
    if (isReadOnly() || overwriteMode() || text.isEmpty() ||
        (event->modifiers() & Qt::ControlModifier))
        return false;
    for (const QChar ch : text)
        if (!ch.isPrint() && ch != u'\t') return false;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.position() == m_typedEnd &&
        document()->revision() == m_typedRevision)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    m_typedEnd = cursor.position();
    m_typedRevision = document()->revision();
    setCursorAfterEdit(cursor);
    return true;
}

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

// Past this many characters Qt takes more than a tenth of a second to lay a text out.
constexpr int kLongDocument = 1 << 20;
// How long a long text goes in before the window has its events.
constexpr int kPieceMs = 50;
}  // namespace

void RichTextEdit::selectAll()
{
    QTextDocument& doc = *document();
    if (m_wrap->drawn()) {
        QTextCursor cursor = textCursor();
        placeCursor(cursor, 0, QTextCursor::MoveAnchor);
        placeCursor(cursor, doc.characterCount() - 1, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return;
    }
    if (doc.characterCount() <= kLongDocument) {
        QTextEdit::selectAll();
        return;
    }
    // The caret at the start, where the layout begins: Qt finds the caret's line whenever it
    // blinks, and at the end of the text that would have it lay out everything first.
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.setPosition(doc.characterCount() - 1);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    const LayoutHold hold(doc, true);
    setTextCursor(cursor);
}

void RichTextEdit::undo() { undoStep(true); }

void RichTextEdit::redo() { undoStep(false); }

void RichTextEdit::undoStep(bool undo)
{
    QTextDocument& doc = *document();
    const bool drawn = m_wrap->drawn();
    if (!drawn && doc.characterCount() <= kLongDocument) {
        undo ? QTextEdit::undo() : QTextEdit::redo();
        return;
    }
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
            const bool longText = doc.characterCount() > kLongDocument && drawn;
            QTextCursor cursor(&doc);
            placeCursor(cursor, qMin(longText ? from : to, doc.characterCount() - 1));
            setTextCursor(cursor);
        }
    }
    revealCursor();
}

// Qt's Ctrl+End measures the caret at the end, which has Qt lay out all of a long text at once
// (6 s for 500,000 lines). Instead the layout is taken there a slice at a time, the view following
// it down, and the cursor goes to the end once the layout is there, where measuring costs nothing.
void RichTextEdit::startMoveToEnd(bool keepAnchor)
{
    m_moveToEnd.emplace();
    m_moveToEnd->keepAnchor = keepAnchor;
    layOutTowardsEnd();  // at once when the layout is already there
}

void RichTextEdit::layOutTowardsEnd()
{
    if (!m_moveToEnd) return;
    // About 200 lines of 100 characters a stride, 2 ms; the slices leave the window its events.
    constexpr int kStride = 1 << 14;
    constexpr int kSliceMs = 40;
    QTextDocument& doc = *document();
    QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    const int end = doc.characterCount() - 1;
    QElapsedTimer clock;
    clock.start();
    while (m_moveToEnd->laidOutTo < end && clock.elapsed() < kSliceMs) {
        m_moveToEnd->laidOutTo = qMin(end, m_moveToEnd->laidOutTo + kStride);
        layout.blockBoundingRect(doc.findBlock(m_moveToEnd->laidOutTo));
    }
    if (m_moveToEnd->laidOutTo < end) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        m_layoutSlice.start();
        return;
    }
    MoveToEnd move = std::move(*m_moveToEnd);
    m_moveToEnd.reset();
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End,
                        move.keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    for (const std::unique_ptr<QKeyEvent>& key : move.heldKeys) keyPressEvent(key.get());
}

// A click, Escape, a cursor set by a command or a change of the text abandon the move, and the
// keys held for it.
void RichTextEdit::cancelMoveToEnd()
{
    m_moveToEnd.reset();
    m_layoutSlice.stop();
}

QTextCursor RichTextEdit::textCursor() const
{
    if (m_wrap->drawn() && m_drawnCursor.document() == document()) return m_drawnCursor;
    return QTextEdit::textCursor();
}

void RichTextEdit::doSetTextCursor(const QTextCursor& cursor)
{
    cancelMoveToEnd();
    if (!m_wrap->drawn() || cursor.document() != document()) {
        QTextEdit::doSetTextCursor(cursor);
        return;
    }
    const QTextCursor old = textCursor();
    m_drawnCursor = cursor;
    viewport()->update();
    if (cursor.position() != old.position()) emit cursorPositionChanged();
    if (cursor.selectionStart() != old.selectionStart() ||
        cursor.selectionEnd() != old.selectionEnd()) {
        emit selectionChanged();
        if (cursor.hasSelection() != old.hasSelection()) emit copyAvailable(cursor.hasSelection());
    }
}

void RichTextEdit::withControlCursor(const std::function<void()>& handle)
{
    if (!m_wrap->drawn()) {
        handle();
        return;
    }
    QTextEdit::doSetTextCursor(m_drawnCursor);
    handle();
    if (m_wrap->drawn()) m_drawnCursor = QTextEdit::textCursor();
}

void RichTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    withControlCursor([&] { QTextEdit::contextMenuEvent(event); });
}

void RichTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    withControlCursor([&] { QTextEdit::inputMethodEvent(event); });
}

void RichTextEdit::copy()
{
    if (!m_wrap->drawn()) {
        QTextEdit::copy();
        return;
    }
    if (textCursor().hasSelection())
        QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void RichTextEdit::cut()
{
    if (!m_wrap->drawn()) {
        QTextEdit::cut();
        return;
    }
    if (isReadOnly() || !textCursor().hasSelection()) return;
    copy();
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setCursorAfterEdit(cursor);
}

QByteArray RichTextEdit::selectedTextUtf8() const
{
    return richedit::selectedTextUtf8(textCursor());
}

void RichTextEdit::replaceSelectionUtf8(QByteArrayView utf8)
{
    const QString text = textFromUtf8(utf8);
    QTextCursor cursor = textCursor();
    QTextDocument& doc = *document();
    const int start = cursor.selectionStart();
    const bool longText = text.size() > kLongDocument;
    {
        // A long text in place of a drawn line goes in piece by piece, the window painting and
        // running its timers in between; what the user does meanwhile waits for the text to be
        // in. Qt takes 0.8 s to insert 500,000 paragraphs. Not in place of a text that Qt lays
        // out: its layout, on a timer, would go on over the half-changed text.
        const bool inPieces = longText && m_wrap->drawn();
        const LayoutHold hold(doc, longText || doc.characterCount() > kLongDocument);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        const auto betweenPieces = [&] {
            if (sinceEvents.elapsed() < kPieceMs) return;
            m_inserting = true;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        };
        // Choose the wrap mode once the old text is out and before the new one is laid out.
        replaceSelection(
            cursor, text, [&] { m_wrap->prepareFor(text); },
            inPieces ? std::function<void()>(betweenPieces) : nullptr);
        m_inserting = false;
        if (longText && !m_wrap->drawn()) {
            placeCursor(cursor, start);
            setTextCursor(cursor);
        }
    }
    setCursorAfterEdit(cursor);
}

// The edit's own cursor has followed the edit to where `cursor` is. Setting it would have Qt
// find the cursor's line in the layout, which for a drawn paragraph means analysing all of it,
// about a second for a hundred million characters.
void RichTextEdit::setCursorAfterEdit(const QTextCursor& cursor)
{
    if (m_wrap->drawn() && textCursor() == cursor)
        revealCursor();
    else
        setTextCursor(cursor);
}

// Messages

void RichTextEdit::setMessageHandler(MessageHandler handler)
{
    m_messageHandler = std::move(handler);
}

QWidget* RichTextEdit::messageParent()
{
    for (QDialog* dialog :
         {static_cast<QDialog*>(m_findDialog), static_cast<QDialog*>(m_replaceDialog)})
        if (dialog && dialog->isActiveWindow()) return dialog;
    return this;
}

void RichTextEdit::showMessage(const QString& text)
{
    if (m_messageHandler) {
        m_messageHandler(text);
        return;
    }
    QMessageBox::information(messageParent(), QGuiApplication::applicationDisplayName(), text);
}

// Find and Replace

static QString searchTextFromSelection(const QTextCursor& cursor, const QString& fallback)
{
    const QString selected = cursor.selectedText();
    if (selected.isEmpty() || selected.contains(QChar::ParagraphSeparator) ||
        selected.contains(QChar::ObjectReplacementCharacter))
        return fallback;
    return selected;
}

void RichTextEdit::showFindDialog()
{
    if (!m_findDialog) {
        m_findDialog = new FindDialog(this);
        connect(m_findDialog, &FindDialog::findNext, this, &RichTextEdit::find);
    }
    FindRequest request = m_lastFind;
    request.text = searchTextFromSelection(textCursor(), m_lastFind.text);
    m_findDialog->setRequest(request);
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void RichTextEdit::showReplaceDialog()
{
    if (!m_replaceDialog) {
        m_replaceDialog = new ReplaceDialog(this);
        connect(m_replaceDialog, &ReplaceDialog::findNext, this, &RichTextEdit::find);
        connect(m_replaceDialog, &ReplaceDialog::replace, this, &RichTextEdit::replace);
        connect(m_replaceDialog, &ReplaceDialog::replaceAll, this, &RichTextEdit::replaceAll);
    }
    FindRequest request = m_lastFind;
    request.text = searchTextFromSelection(textCursor(), m_lastFind.text);
    m_replaceDialog->setRequest(request, m_lastReplacement);
    m_replaceDialog->show();
    m_replaceDialog->raise();
    m_replaceDialog->activateWindow();
}

FindDialog* RichTextEdit::findDialog() const { return m_findDialog; }

ReplaceDialog* RichTextEdit::replaceDialog() const { return m_replaceDialog; }

void RichTextEdit::notFound(const FindRequest& request)
{
    showMessage(tr("Cannot find the string '%1'.").arg(request.text));
}

bool RichTextEdit::find(const FindRequest& request)
{
    m_lastFind = request;
    const QTextCursor found = findText(*document(), textCursor(), request);
    if (found.isNull()) {
        notFound(request);
        return false;
    }
    setTextCursor(found);
    revealCursor();
    return true;
}

bool RichTextEdit::findNext()
{
    if (m_lastFind.text.isEmpty()) {
        showFindDialog();
        return false;
    }
    return find(m_lastFind);
}

bool RichTextEdit::replace(const FindRequest& request, const QString& replacement)
{
    m_lastReplacement = replacement;
    QTextCursor cursor = textCursor();
    if (selectionMatches(cursor, request)) {
        cursor.insertText(replacement);
        setTextCursor(cursor);
    }
    return find(request);
}

int RichTextEdit::replaceAll(const FindRequest& request, const QString& replacement)
{
    m_lastFind = request;
    m_lastReplacement = replacement;
    const int count = richedit::replaceAll(*document(), request, replacement);
    if (count == 0) notFound(request);
    return count;
}

void RichTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_moveToEnd) {
        if (event->key() == Qt::Key_Escape)
            cancelMoveToEnd();
        else
            m_moveToEnd->heldKeys.emplace_back(event->clone());
        return;
    }
    const bool toEnd = event == QKeySequence::MoveToEndOfDocument;
    if ((toEnd || event == QKeySequence::SelectEndOfDocument) && !m_wrap->drawn() &&
        document()->characterCount() > kLongDocument) {
        startMoveToEnd(!toEnd);
        return;
    }
    // Reached only when no window shortcut took F3 first.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        findNext();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (m_wrap->drawn() && !isReadOnly() &&
        (event == QKeySequence::Undo || event == QKeySequence::Redo)) {
        event == QKeySequence::Undo ? undo() : redo();
        return;
    }
    if (m_wrap->drawn()) {
        if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
            event == QKeySequence::Copy ? copy() : cut();
            return;
        }
        if (event == QKeySequence::Paste) {  // goes through insertFromMimeData, at the cursor
            if (!isReadOnly()) paste();
            return;
        }
        if (drawnKey(event)) return;
    }
    withControlCursor([&] { QTextEdit::keyPressEvent(event); });
    if (m_wrap->drawn()) revealCursor();
}

// Clipboard

QMimeData* RichTextEdit::createMimeDataFromSelection() const
{
    return createMimeData(textCursor(), m_rtfWrite);
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && canInsertMimeData(*source);
}

void RichTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly()) return;
    QTextCursor cursor = textCursor();
    if (!hasRtf(*source) && !source->hasHtml() && source->hasText())
        m_wrap->prepareFor(source->text());
    if (insertMimeData(cursor, *source, m_rtfRead)) {
        setTextCursor(cursor);
        revealCursor();
    }
}

// Paste Special

void RichTextEdit::addPasteOptionProvider(PasteOptionProvider provider)
{
    m_pasteProviders.append(std::move(provider));
}

QList<PasteOption> RichTextEdit::pasteOptions(const QMimeData& data) const
{
    QList<PasteOption> options;
    if (hasRtf(data))
        options.append({tr("Rich Text (RTF)"),
                        tr("Inserts the contents of the Clipboard as text with font and "
                           "paragraph formatting."),
                        [read = m_rtfRead](QTextCursor& cursor, const QMimeData& data) {
                            return richedit::insertRtf(cursor, data, read);
                        }});
    if (data.hasHtml())
        options.append({tr("HTML Format"),
                        tr("Inserts the contents of the Clipboard as formatted text from a web "
                           "page."),
                        richedit::insertHtml});
    if (data.hasImage())
        options.append({tr("Picture"),
                        tr("Inserts the contents of the Clipboard into your document as a "
                           "picture."),
                        richedit::insertPicture});
    if (data.hasText())
        options.append({tr("Unformatted Text"),
                        tr("Inserts the contents of the Clipboard as text without any "
                           "formatting."),
                        richedit::insertPlainText});
    for (const PasteOptionProvider& provider : m_pasteProviders) provider(data, options);
    return options;
}

bool RichTextEdit::pasteAs(const PasteOption& option, const QMimeData& data)
{
    if (isReadOnly() || !option.paste) return false;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    const bool pasted = option.paste(cursor, data);
    cursor.endEditBlock();
    if (pasted) {
        setTextCursor(cursor);
        revealCursor();
    }
    return pasted;
}

void RichTextEdit::setRtfOptions(rtf::ReadOptions read, rtf::WriteOptions write)
{
    m_rtfRead = std::move(read);
    m_rtfWrite = std::move(write);
}

void RichTextEdit::pasteSpecial()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return;
    const QList<PasteOption> options = pasteOptions(*data);
    if (options.isEmpty()) return;
    PasteSpecialDialog dialog(options, this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0) return;
    // The clipboard may have changed while the dialog was open.
    if (const QMimeData* now = QGuiApplication::clipboard()->mimeData())
        pasteAs(options[dialog.chosen()], *now);
}

// Printing

bool RichTextEdit::printTo(QPrinter& printer)
{
    QString error;
    if (printDocument(*document(), printer, m_printMargins, &error)) return true;
    showMessage(error);
    return false;
}

}  // namespace richedit
