/*
 * Builds a rich text editor widget on QTextEdit, with a helper that can take over the drawing,
 * caret and input of long lines. Many handlers offer an event or command to that helper first and
 * fall back to QTextEdit when it reports that it did not take it. The caret is read through
 * textCursor() and set through setTextCursor(), so both ways of working see the same one.
 * Searching, replacing and pasting compute a new cursor, set it and then scroll it into view. The
 * last search request and replacement are kept here and shared by F3 and the two search dialogs.
 */
#include "richedit/richtextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>

#include "print/tableaders.h"
#include "richedit/cellgrid.h"
#include "richedit/finddialog.h"
#include "richedit/longlineeditor.h"
#include "richedit/pasteformatsdialog.h"
#include "richedit/replacedialog.h"
#include "richedit/richtextmime.h"
#include "richedit/textcontrols.h"
#include "richedit/textbridge.h"
#include "rtf/rtf.h"

namespace richedit {

RichTextEdit::RichTextEdit(QWidget* parent)
    : QTextEdit(parent), m_longText(new LongLineEditor(*this))
{
    // Shown always, as in rich-edit views: a scroll bar that comes and goes changes the width
    // and has a long document laid out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // What is typed next to a list's number or a note's mark is the author's text, not theirs.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& f) {
        // Ordinary text keeps its format untouched; the rest runs only where the caret has picked
        // up the format of generated text.
        if (!rtf::isGeneratedText(f)) return;
        QTextCharFormat typed = f;
        // A field's instruction goes only together with the mark that the field was made here; a
        // format with the instruction but without that mark keeps it. The test reads f, so it does
        // not matter that the loop below clears the mark in the copy.
        if (f.boolProperty(rtf::FieldMadeProperty))
            typed.clearProperty(rtf::FieldInstructionProperty);
        for (const int made :
             {int(rtf::ListMarkerProperty), int(rtf::NoteGroupProperty), int(rtf::NoteTextProperty),
              int(rtf::NoteEndProperty), int(rtf::NoteNumberProperty), int(rtf::FieldMadeProperty),
              int(QTextFormat::TextToolTip)})
            typed.clearProperty(made);
        setCurrentCharFormat(typed);
    });
    // The editor is its parent, so Qt deletes it with the widget and no pointer is kept;
    // setDocument() finds it again through TextControls::of().
    new TextControls(this);  // formatting keys, the text's context menu, links
}

// The editor goes first: it follows the document and Qt's control, which QTextEdit's destructor
// takes away.
RichTextEdit::~RichTextEdit() { delete m_longText; }

// Swaps the document in a fixed order: the controls let go of the old one, the helper prepares,
// QTextEdit switches, and the helper picks up the new document. Setting the same document again
// skips the controls' step but still runs the helper's two.
void RichTextEdit::setDocument(QTextDocument* document)
{
    if (TextControls* controls = TextControls::of(this); controls && document != this->document())
        controls->leaveDocument();  // its extra selections hold cursors into the one left
    m_longText->beforeSetDocument(document);
    QTextEdit::setDocument(document);
    m_longText->afterSetDocument();
}

bool RichTextEdit::wrapsAnywhere() const { return m_longText->wrapsAnywhere(); }

bool RichTextEdit::drawsLongLines() const { return m_longText->drawn(); }

// While long lines are drawn, QTextEdit's own focus handling is bypassed for that of its base
// class, and the viewport is repainted in full so that what depends on the focus is shown anew.
// focusOutEvent() mirrors this, and the two must stay in step.
void RichTextEdit::focusInEvent(QFocusEvent* event)
{
    if (!drawsLongLines()) {
        QTextEdit::focusInEvent(event);
        return;
    }
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void RichTextEdit::focusOutEvent(QFocusEvent* event)
{
    if (!drawsLongLines()) {
        QTextEdit::focusOutEvent(event);
        return;
    }
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QVariant RichTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods place their windows by these rectangles, and for drawn lines the helper knows
    // where the caret is. The anchor gets the caret's rectangle too; other queries still go to
    // QTextEdit.
    if (drawsLongLines() && (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle))
        return m_longText->caretRect();
    return QTextEdit::inputMethodQuery(query);
}

void RichTextEdit::revealCursor() { m_longText->revealCursor(); }

void RichTextEdit::paintEvent(QPaintEvent* event)
{
    // When the helper reports that it painted, nothing else is drawn. Otherwise the order sets the
    // layers: the grid beneath the text and the leaders above it.
    if (m_longText->paint(event)) return;
    paintCellGrid(event->rect());
    QTextEdit::paintEvent(event);
    paintLeaders(event->rect());
}

// Where the viewport's top left corner lies in the document, as QTextEdit paints it.
QPoint RichTextEdit::viewOffset() const
{
    // In a right-to-left layout the horizontal bar counts from the right edge, so its value is
    // turned round: with a maximum of 300 and a value of 100 the offset is 200.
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
    // The painter moves by minus the offset and the rectangle by plus the offset, so that both are
    // in document coordinates. Scrolled down by 500, a strip at 20 in the viewport is looked up at
    // 520 in the document and still lands at 20.
    painter.translate(-offset);
    // A third of the way from the background to the text, opaque: where the sides of two
    // cells meet, the line drawn twice stays as faint.
    const QColor base = palette().color(QPalette::Base), text = palette().color(QPalette::Text);
    // Works on one colour channel in whole numbers: from white (255) to black (0) it gives 255 -
    // 85 = 170, and from black to white 85, so the grid stays faint in dark palettes too.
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
    // Leaders are painted after the text and so over the selection's background; passing the
    // selection on lets those inside it take the highlighted text colour, for the active or
    // inactive window state according to the focus.
    if (textCursor().hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = textCursor();
        selection.format.setForeground(palette().brush(
            hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    print::drawTabLeaders(painter, *document(), context);
}

void RichTextEdit::resizeEvent(QResizeEvent* event)
{
    // QTextEdit first adjusts its layout to the new size; the helper refreshes afterwards so that
    // it works from the new width.
    QTextEdit::resizeEvent(event);
    m_longText->refresh();
}

// Walks the document from the start, fragment by fragment, and stops at the first one that carries
// the anchor name. The caret goes to the start of that fragment without a selection. An unknown
// name returns false and leaves the caret where it was.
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
    m_longText->cancelMoveToEnd();  // the click places the cursor instead
    // A link within the document goes to its bookmark.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // With Ctrl held, a link such as "#intro" looks for the bookmark "intro". If there is no
        // such bookmark, or the link points elsewhere, the click goes on as an ordinary one.
        const QString href = anchorAt(event->position().toPoint());
        if (href.startsWith(u'#') && goToBookmark(href.mid(1))) return;
    }
    if (!m_longText->mousePress(event)) QTextEdit::mousePressEvent(event);
}

void RichTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_longText->mouseMove(event)) QTextEdit::mouseMoveEvent(event);
}

void RichTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // In drawn lines the second click of a double click is treated as one more press, which goes
    // through the same path as a single click.
    if (drawsLongLines())
        mousePressEvent(event);
    else
        QTextEdit::mouseDoubleClickEvent(event);
}

void RichTextEdit::selectAll()
{
    if (!m_longText->selectAll()) QTextEdit::selectAll();
}

void RichTextEdit::undo()
{
    if (!m_longText->undoStep(true)) QTextEdit::undo();
}

void RichTextEdit::redo()
{
    if (!m_longText->undoStep(false)) QTextEdit::redo();
}

QTextCursor RichTextEdit::textCursor() const
{
    // The helper's cursor wins whenever it has one. The argument of value_or() is evaluated in
    // either case, so QTextEdit's cursor is copied even when it is not used.
    return m_longText->cursor().value_or(QTextEdit::textCursor());
}

// setTextCursor() ends up here, so every caret set through it also cancels a pending move to the
// end, which would otherwise carry the caret away later.
void RichTextEdit::doSetTextCursor(const QTextCursor& cursor)
{
    m_longText->cancelMoveToEnd();
    if (!m_longText->setCursor(cursor)) QTextEdit::doSetTextCursor(cursor);
}

void RichTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt's handler acts on the control's own cursor, which can differ from the one textCursor()
    // reports, so it runs inside withControlCursor(). Input method events and ordinary keys do the
    // same.
    m_longText->withControlCursor([&] { QTextEdit::contextMenuEvent(event); });
}

void RichTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_longText->withControlCursor([&] { QTextEdit::inputMethodEvent(event); });
}

void RichTextEdit::copy()
{
    if (!m_longText->copy()) QTextEdit::copy();
}

void RichTextEdit::cut()
{
    if (!m_longText->cut()) QTextEdit::cut();
}

QByteArray RichTextEdit::selectedTextUtf8() const
{
    return richedit::selectedTextUtf8(textCursor());
}

void RichTextEdit::replaceSelectionUtf8(QByteArrayView utf8)
{
    m_longText->replaceSelection(textFromUtf8(utf8));
}

// Messages

void RichTextEdit::setMessageHandler(MessageHandler handler)
{
    m_messageHandler = std::move(handler);
}

// Picks the search dialog that is active as the parent, so that the message appears over it and
// not behind it. A dialog not created yet is null and is passed over.
QWidget* RichTextEdit::messageParent()
{
    for (QDialog* dialog :
         {static_cast<QDialog*>(m_findDialog), static_cast<QDialog*>(m_replaceDialog)})
        if (dialog && dialog->isActiveWindow()) return dialog;
    return this;
}

void RichTextEdit::showMessage(const QString& text)
{
    // An installed handler replaces the message box altogether, so no modal box holds up the
    // caller.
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
    // Qt returns a paragraph break in selected text as U+2029 and an embedded object as U+FFFC. A
    // selection holding either, or an empty one, is no use as a search string, so the earlier
    // search text is offered instead.
    if (selected.isEmpty() || selected.contains(QChar::ParagraphSeparator) ||
        selected.contains(QChar::ObjectReplacementCharacter))
        return fallback;
    return selected;
}

void RichTextEdit::showFindDialog()
{
    // The dialog is created and connected once and then reused; connecting on each call would run
    // every search several times.
    if (!m_findDialog) {
        m_findDialog = new FindDialog(this);
        connect(m_findDialog, &FindDialog::findNext, this, &RichTextEdit::find);
    }
    // Starts from the last request to keep its options and changes only the text. m_lastFind
    // itself stays as it was until a search is run.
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
    // Stored before searching, so that F3 repeats the request even when it found nothing this
    // time.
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
    // Without an earlier search there is nothing to repeat, so the dialog opens; false here means
    // that no search was made.
    if (m_lastFind.text.isEmpty()) {
        showFindDialog();
        return false;
    }
    return find(m_lastFind);
}

// Replaces the selection only if it is itself a match, then searches on. With "cat" and "dog", the
// first call may just select a "cat"; the next turns it into "dog" and looks for another. The
// result tells whether a further match was found, not whether anything was replaced.
bool RichTextEdit::replace(const FindRequest& request, const QString& replacement)
{
    m_lastReplacement = replacement;
    QTextCursor cursor = textCursor();
    if (selectionMatches(cursor, request)) {
        // In an edit block Qt does not reckon the cursor's column after the change, which in a
        // drawn line means analysing all of it.
        cursor.beginEditBlock();
        cursor.insertText(replacement);
        cursor.endEditBlock();
        // The cursor now stands behind the inserted text, and find() starts from it, so the
        // replacement must be set as the caret before the search.
        setTextCursor(cursor);
    }
    return find(request);
}

int RichTextEdit::replaceAll(const FindRequest& request, const QString& replacement)
{
    m_lastFind = request;
    m_lastReplacement = replacement;
    // Works on the whole document, whatever the caret or selection. The namespace is spelled out
    // because this method's own name hides the free function.
    const int count = richedit::replaceAll(*document(), request, replacement);
    if (count == 0) notFound(request);
    return count;
}

void RichTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_longText->moveToEndKey(event)) return;
    // Reached only when no window shortcut took F3 first.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        findNext();
        return;
    }
    // Caught here so that this class's selectAll() runs, which asks the helper first; Qt's control
    // would select by itself.
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // Keys the helper does not take for drawn lines go on to Qt's handler, and the caret is then
    // brought into view here if long lines are drawn after the key has taken effect.
    if (m_longText->drawnKey(event)) return;
    m_longText->withControlCursor([&] { QTextEdit::keyPressEvent(event); });
    if (drawsLongLines()) revealCursor();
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
    // Only for data that will go in as plain text: the helper sees the text before it enters the
    // document, so this has to come before the insertion.
    if (!hasRtf(*source) && !source->hasHtml() && source->hasText())
        m_longText->prepareFor(source->text());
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

// Lists the ways that suit the data, richest first. Providers come last and get the list itself,
// so they can reorder or remove entries as well as add them. Each entry receives its data when it
// is run, not the data it was listed for.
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
    // An empty function would throw when called, so such an option counts as a failed paste.
    if (isReadOnly() || !option.paste) return false;
    QTextCursor cursor = textCursor();
    // The edit block makes all that the option does one undo step. It is closed whether or not the
    // paste worked; the caret moves only on success.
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
    // Applies to later copies and pastes. A list already returned by pasteOptions() keeps the read
    // options it captured.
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
    // The dialog lists the options in the order given, and chosen() is used below as an index into
    // that same list, so the list must not change in between; -1 means that nothing was picked.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0) return;
    // The clipboard may have changed while the dialog was open.
    if (const QMimeData* now = QGuiApplication::clipboard()->mimeData())
        pasteAs(options[dialog.chosen()], *now);
}

// Printing

bool RichTextEdit::printTo(QPrinter& printer)
{
    QString error;
    // Printing uses the editor's own margins, and the reason for a failure is shown through
    // showMessage(), so an installed handler receives it too.
    if (print::printDocument(*document(), printer, m_printMargins, &error)) return true;
    showMessage(error);
    return false;
}

}  // namespace richedit
