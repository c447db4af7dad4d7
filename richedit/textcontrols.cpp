/*
 * Adds keys, a context menu and links to a rich-text edit from outside, by filtering the events of
 * the edit and its viewport before they handle them. Keys and menu requests arrive in eventFilter,
 * pointer events go on to viewportEvent, and a handler that returns true ends the event there.
 * Menu entries open modal dialogs whose result is applied to the edit. Link styling runs beside
 * this: document changes lead to styleLinks, which rebuilds m_links for the changed range and
 * passes it to setExtraSelections, where it is merged with other owners' selections. These hold
 * cursors into one document, so leaveDocument has to run before another is styled.
 */
#include "richedit/textcontrols.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QToolTip>

#include "richedit/datetimedialog.h"
#include "richedit/fontdialog.h"
#include "richedit/formatting.h"
#include "richedit/linkdialog.h"
#include "richedit/listdialog.h"
#include "richedit/paragraphdialog.h"
#include "richedit/richtextedit.h"
#include "richedit/tabsdialog.h"

namespace richedit {

// The edit becomes the QObject parent, which gives it ownership and lets of() find this object
// among its children.
TextControls::TextControls(RichTextEdit* edit)
    : QObject(edit), m_edit(edit), m_viewport(edit->viewport())
{
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
    // Without tracking, move events come only while a button is held, and viewportEvent ignores
    // those, so the pointer would never change over a link.
    edit->viewport()->setMouseTracking(true);
    // Link styling follows the text: the whole of a document the edit takes, and after a
    // change only the paragraphs it touched (a keystroke must not cost a pass over a long text).
    connect(edit, &QTextEdit::textChanged, this, [this] {
        QTextDocument* doc = m_edit->document();
        // Ordinary typing ends here, since the document is the one already styled; contentsChange
        // deals with it. Only a document swapped in goes further.
        if (doc == m_styledDocument || !doc) return;
        // Has to come before m_styledDocument is reassigned, because it disconnects whichever
        // document that pointer still names.
        leaveDocument();
        m_styledDocument = doc;
        connect(doc, &QTextDocument::contentsChange, this, &TextControls::styleLinks);
        // Once the edit has taken the document in: it is still doing so now.
        QMetaObject::invokeMethod(
            this,
            [this, doc = QPointer<QTextDocument>(doc)] {
                // By the time the queued call runs, the document may have been deleted (the
                // QPointer is then null) or replaced by yet another one; either way there is
                // nothing to style.
                if (doc && doc == m_edit->document()) styleLinks(0, 0, doc->characterCount());
            },
            Qt::QueuedConnection);
    });
    styleLinks(0, 0, edit->document()->characterCount());
    // Recording the first document here keeps the textChanged handler from taking the first
    // keystroke for a change of document.
    m_styledDocument = edit->document();
    connect(m_styledDocument, &QTextDocument::contentsChange, this, &TextControls::styleLinks);
}

// Clears the selections of every owner, not just the links, as they all point into the same
// document. Calling it twice, or after the document is gone, does no harm: the QPointer is null
// and the early return skips the edit.
void TextControls::leaveDocument()
{
    if (m_styledDocument) disconnect(m_styledDocument, nullptr, this, nullptr);
    m_styledDocument = nullptr;
    m_links.clear();
    if (m_extraSelections.isEmpty()) return;
    m_extraSelections.clear();
    // The qualified call goes straight to QTextEdit's own function, with an empty list.
    m_edit->QTextEdit::setExtraSelections({});
}

// An empty name matches a child of any name, so the type alone decides. The search stops at direct
// children because the constructor makes the edit the parent. Null in gives null out.
TextControls* TextControls::of(const QTextEdit* edit)
{
    return edit ? edit->findChild<TextControls*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* TextControls::dialogParent() const { return m_edit->window(); }

bool TextControls::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by the pointers kept: while the edit is being destroyed its events still come
    // here, and it is no longer a scroll area to ask for its viewport.
    if (watched == m_viewport) return viewportEvent(event);
    if (watched != m_edit) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The text's keys come before any window shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // firing a shortcut; that second event then reaches keyPress(), which does the formatting.
        if (!m_edit->isReadOnly() && isFormattingKey(*key)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // A mouse request is left to viewportEvent, which knows the position clicked. Requests
        // from the keyboard have no useful position, so the menu opens under the caret.
        if (menu->reason() == QContextMenuEvent::Mouse) return false;  // the viewport's
        const QTextCursor at = m_edit->textCursor();
        showMenu(m_edit->viewport()->mapToGlobal(m_edit->cursorRect(at).bottomLeft()), at);
        return true;
    }
    default: return false;
    }
}

bool TextControls::keyPress(QKeyEvent* event)
{
    // The keypad bit is dropped so that it cannot spoil the exact comparison below: Shift with the
    // keypad bit still equals Shift, while Ctrl+Shift+F10 does not match.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        const QTextCursor at = m_edit->textCursor();
        showMenu(m_edit->viewport()->mapToGlobal(m_edit->cursorRect(at).bottomLeft()), at);
        return true;
    }
    // The result is the filter's answer: true keeps the key from the edit, false lets the edit
    // type or move as usual.
    return applyFormattingKey(*m_edit, *event);
}

bool TextControls::viewportEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    // Other events, painting among them, leave before m_edit is used at all. That keeps them
    // cheap, and keeps late events during the edit's destruction from calling into it.
    if (type != QEvent::ContextMenu && type != QEvent::MouseMove && type != QEvent::ToolTip &&
        type != QEvent::MouseButtonPress)
        return false;
    QWidget* viewport = m_viewport;
    // A document the edit draws itself holds no links, and asking Qt's layout what lies under
    // the pointer would have it analyse the whole paragraph.
    const bool drawn = m_edit->drawsLongLines();
    switch (type) {
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (drawn) {
            showMenu(menu->globalPos(), m_edit->textCursor());
            return true;
        }
        QTextCursor at = m_edit->cursorForPosition(menu->pos());
        // A click inside the selection keeps it (Cut and Copy act on it); elsewhere the
        // caret moves there first, as editors do.
        const QTextCursor current = m_edit->textCursor();
        // Both ends count as inside. With a selection from 5 to 9, a click at 9 keeps it and a
        // click at 10 moves the caret. This must precede showMenu, because createMenu reads the
        // edit's own cursor to decide whether Cut, Copy and Delete are enabled.
        if (!(current.hasSelection() && at.position() >= current.selectionStart() &&
              at.position() <= current.selectionEnd()))
            m_edit->setTextCursor(at);
        showMenu(menu->globalPos(), at);
        return true;
    }
    case QEvent::MouseMove: {
        if (drawn) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // While a button is down the user is dragging out a selection, so the pointer keeps its
        // shape.
        if (mouse->buttons() != Qt::NoButton) return false;
        const bool onLink = !m_edit->anchorAt(mouse->position().toPoint()).isEmpty();
        // The shape is reset only if it is the hand set here, so another cursor on the viewport is
        // left alone. The move itself still goes on to the edit.
        if (onLink)
            viewport->setCursor(Qt::PointingHandCursor);
        else if (viewport->cursor().shape() == Qt::PointingHandCursor)
            viewport->setCursor(Qt::IBeamCursor);
        return false;
    }
    case QEvent::ToolTip: {
        if (drawn) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QString href = m_edit->anchorAt(help->pos());
        if (href.isEmpty()) return false;
        QToolTip::showText(help->globalPos(), tr("%1\nCtrl+click to follow the link").arg(href),
                           viewport);
        return true;
    }
    case QEvent::MouseButtonPress: {
        if (drawn) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier))
            return false;
        const QString href = m_edit->anchorAt(mouse->position().toPoint());
        // Links within the document are the edit's own (they go to their bookmark).
        if (href.isEmpty() || href.startsWith(u'#')) return false;
        // The press is consumed whatever followLink returns, so a refused or declined link does
        // not move the caret either.
        followLink(href);
        return true;
    }
    default: return false;
    }
}

// Enabled states are worked out once, while the menu is built, so a menu has to be made afresh for
// each opening. The cursor `at` is only passed on to the sections; the editing entries act on the
// edit's own selection.
QMenu* TextControls::createMenu(const QTextCursor& at, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const MenuSection& section : std::as_const(m_top)) {
        // Comparing the action count before and after gives a separator only to a section that
        // added something, such as suggestions for a misspelt word.
        const int before = int(menu->actions().size());
        section(*menu, at);
        if (menu->actions().size() > before) menu->addSeparator();
    }
    const bool writable = !m_edit->isReadOnly();
    const bool selection = m_edit->textCursor().hasSelection();
    auto add = [&](const QString& text, const QString& tip, bool enabled, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setStatusTip(tip);
        action->setEnabled(enabled);
        return action;
    };
    RichTextEdit* edit = m_edit;
    add(tr("&Undo"), tr("Undo the last action"), writable && edit->document()->isUndoAvailable(),
        [edit] { edit->undo(); });
    add(tr("&Redo"), tr("Redo the previously undone action"),
        writable && edit->document()->isRedoAvailable(), [edit] { edit->redo(); });
    menu->addSeparator();
    add(tr("Cu&t"), tr("Cut the selection and put it on the Clipboard"), writable && selection,
        [edit] { edit->cut(); });
    add(tr("&Copy"), tr("Copy the selection and put it on the Clipboard"), selection,
        [edit] { edit->copy(); });
    add(tr("&Paste"), tr("Insert Clipboard contents"), writable && edit->canPaste(),
        [edit] { edit->paste(); });
    // The cursor is a copy, but removing its text changes the shared document. Unlike Cut, this
    // leaves the clipboard as it was.
    add(tr("&Delete"), tr("Erase the selection"), writable && selection, [edit] {
        QTextCursor cursor = edit->textCursor();
        cursor.removeSelectedText();
    });
    menu->addSeparator();
    add(tr("Select &All"), tr("Select the entire document"), !edit->document()->isEmpty(),
        [edit] { edit->selectAll(); });
    menu->addSeparator();
    add(tr("&Font..."), tr("Change the font, size, colour and effects of the selection"), writable,
        [this] { fontDialog(); });
    add(tr("Para&graph..."), tr("Change the alignment, indents and spacing of the paragraphs"),
        writable, [this] { paragraphDialog(); });
    add(tr("Ta&bs..."), tr("Set and clear the tab stops of the paragraphs"), writable,
        [this] { tabsDialog(); });
    add(tr("Bullets and &Numbering..."), tr("Make the paragraphs a bulleted or numbered list"),
        writable, [this] { listDialog(); });
    add(tr("Insert Date and T&ime..."), tr("Insert today's date or the time at the caret"),
        writable, [this] { dateTimeDialog(); });
    add(tr("&Link..."), tr("Insert, edit or remove a link"), writable, [this] { linkDialog(); });
    for (const MenuSection& section : std::as_const(m_objects)) {
        menu->addSeparator();
        section(*menu, at);
    }
    // A popup is a window of its own, where an entry's prompt would stop: the prompt goes to
    // the text, and from there to the status bar of the window it is in.
    connect(menu, &QMenu::hovered, edit, [edit](QAction* action) {
        QStatusTipEvent tip(action->statusTip());
        QCoreApplication::sendEvent(edit, &tip);
    });
    // An empty tip clears the last prompt, which would otherwise stay in the status bar after the
    // menu has closed.
    connect(menu, &QMenu::aboutToHide, edit, [edit] {
        QStatusTipEvent tip{QString()};
        QCoreApplication::sendEvent(edit, &tip);
    });
    return menu;
}

void TextControls::showMenu(const QPoint& globalPos, const QTextCursor& at)
{
    QMenu* menu = createMenu(at, m_edit);
    // popup() returns at once, so the menu must outlive this function; it deletes itself on
    // closing, or goes with the edit, its parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void TextControls::fontDialog()
{
    FontDialog dialog(*m_edit, dialogParent());
    if (dialog.exec() == QDialog::Accepted) dialog.apply(*m_edit);
}

void TextControls::paragraphDialog()
{
    ParagraphDialog dialog(m_edit->textCursor(), dialogParent());
    // The cursor is fetched again after exec(), so the settings go to the selection as it stands
    // when the dialog closes. The tabs and list dialogs do the same.
    if (dialog.exec() == QDialog::Accepted) dialog.apply(m_edit->textCursor());
}

void TextControls::tabsDialog()
{
    TabsDialog dialog(m_edit->textCursor(), dialogParent());
    if (dialog.exec() == QDialog::Accepted) dialog.apply(m_edit->textCursor());
}

void TextControls::listDialog()
{
    ListDialog dialog(m_edit->textCursor(), dialogParent());
    if (dialog.exec() == QDialog::Accepted) dialog.apply(m_edit->textCursor());
}

void TextControls::dateTimeDialog()
{
    DateTimeDialog dialog(QDateTime::currentDateTime(), dialogParent());
    if (dialog.exec() == QDialog::Accepted) dialog.apply(*m_edit);
}

void TextControls::linkDialog()
{
    LinkDialog dialog(m_edit->textCursor(), dialogParent());
    const int result = dialog.exec();
    if (result == QDialog::Accepted) dialog.apply(*m_edit);
    // Removed is a result code of the dialog's own beside Accepted; any other result, such as
    // cancelling, changes nothing.
    if (result == LinkDialog::Removed) removeLink(*m_edit);
}

// The checks run before the question, so the user is not asked about a link that will be refused.
// True means that the launcher, or the desktop service, reported success; a refusal, a No and a
// failed launch all give false.
bool TextControls::followLink(const QString& href)
{
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    QString why;
    bool allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                   scheme == QLatin1String("mailto");
    if (scheme == QLatin1String("file")) {
        // With no file check set, every file link is refused: m_fileCheck is tested before it is
        // called, and `why` stays empty, which selects the general reason below.
        allowed = url.isLocalFile() && m_fileCheck && m_fileCheck(url.toLocalFile(), &why);
        if (!allowed) {
            m_edit->showMessage(
                tr("The link to %1 was not opened: %2")
                    .arg(url.toLocalFile(),
                         why.isEmpty() ? tr("it is not known to be a document") : why));
            return false;
        }
    }
    if (!allowed) {
        // Both values go in through one arg() call, so a "%2" within the address is not taken for
        // the second placeholder. An address such as "notes.txt" has no scheme and ends up here
        // too.
        m_edit->showMessage(
            tr("The link %1 was not opened: qn opens only web (http, https), mail (mailto) "
               "and document (file) links, not \"%2\" links.")
                .arg(href, scheme.isEmpty() ? tr("(no scheme)") : scheme));
        return false;
    }
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const QString question = tr("Open %1?").arg(address);
    const bool yes =
        m_question ? m_question(question)
                   : QMessageBox::question(dialogParent(), QString(), question) == QMessageBox::Yes;
    if (!yes) return false;
    QString error;
    const bool opened = m_launcher ? m_launcher(url, &error) : QDesktopServices::openUrl(url);
    if (!opened)
        m_edit->showMessage(error.isEmpty() ? tr("The desktop could not open %1.").arg(address)
                                            : error);
    return opened;
}

void TextControls::setExtraSelections(const QString& owner,
                                      const QList<QTextEdit::ExtraSelection>& list)
{
    // Clearing an owner that has nothing set leaves the edit untouched and saves a needless
    // update.
    if (list.isEmpty() && !m_extraSelections.contains(owner)) return;
    if (list.isEmpty())
        m_extraSelections.remove(owner);
    else
        m_extraSelections.insert(owner, list);
    // QTextEdit keeps a single list and replaces it whole, so the lists of all owners are joined
    // again on each change, in the order of the owners' names.
    QList<QTextEdit::ExtraSelection> all;
    for (const QList<QTextEdit::ExtraSelection>& some : std::as_const(m_extraSelections))
        all += some;
    m_edit->setExtraSelections(all);
}

// A link that has no look of its own in the file is shown underlined in the link colour,
// without changing the document (it is written back as it was read). The selections' cursors
// follow the text; those of the changed paragraphs are made again.
void TextControls::styleLinks(int from, int, int added)
{
    const QTextDocument* doc = m_edit->document();
    if (!doc) return;
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(from + added);
    const int start = first.position();
    // The full pass gives characterCount() as `added`, one past the last position, where no block
    // is found; the end of the document is used then.
    const int end = last.isValid() ? last.position() + last.length() : doc->characterCount();
    const qsizetype before = m_links.size();
    m_links.removeIf([&](const QTextEdit::ExtraSelection& link) {
        return !link.cursor.hasSelection() ||
               (link.cursor.selectionEnd() > start && link.cursor.selectionStart() < end);
    });
    // A link that was only removed counts as a change too, or its old styling would stay in the
    // edit.
    bool changed = m_links.size() != before;
    const QColor linkColour = m_edit->palette().color(QPalette::Link);
    // A link with mixed formatting, say one bold word, consists of several fragments, and each
    // gets a selection of its own.
    for (QTextBlock b = first; b.isValid() && b.position() < end; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (!f.isAnchor() || f.anchorHref().isEmpty()) continue;
            if (f.underlineStyle() != QTextCharFormat::NoUnderline ||
                f.foreground().style() != Qt::NoBrush)
                continue;
            QTextEdit::ExtraSelection link;
            // QTextCursor takes a non-const document, hence the cast; the cursor is only
            // positioned here and edits nothing.
            link.cursor = QTextCursor(const_cast<QTextDocument*>(doc));
            link.cursor.setPosition(fragment.position());
            link.cursor.setPosition(fragment.position() + fragment.length(),
                                    QTextCursor::KeepAnchor);
            link.format.setForeground(linkColour);
            link.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            m_links.append(link);
            changed = true;
        }
    // Typing in paragraphs without links stops here, so the edit's selections are not set again at
    // each keystroke.
    if (changed) setExtraSelections(QStringLiteral("links"), m_links);
}

}  // namespace richedit
