#include "richdoc/richeditview.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMimeDatabase>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

#include "framework/application.h"
#include "framework/mdichild.h"
#include "framework/menus.h"
#include "framework/messagebox.h"
#include "objects/programcheck.h"
#include "objects/verbs.h"
#include "richedit/textcontrols.h"
#include "objects/objecttable.h"
#include "objects/pasteobjects.h"
#include "objects/pictureedit.h"
#include "objects/textgeometry.h"
#include "richedit/longlinewrap.h"
#include "richedit/partedit.h"
#include "richedit/richtextedit.h"
#include "richedit/spelling.h"
#include "richedit/spellunderline.h"
#include "richdoc/richeditdoc.h"

namespace richdoc {

namespace {

// "Check Spelling as You Type" is one setting for every window, kept across runs.
richedit::SpellChecker& spellChecker()
{
    richedit::SpellChecker& checker = richedit::SpellChecker::shared();
    static const bool followed = [&checker] {
        fw::Application* app = fw::Application::instance();
        if (!app) return false;
        const QString key = QStringLiteral("Spelling/CheckAsYouType");
        checker.setEnabled(app->settings().value(key, true).toBool());
        QObject::connect(&checker, &richedit::SpellChecker::enabledChanged, [key](bool on) {
            if (fw::Application* app = fw::Application::instance())
                app->settings().setValue(key, on);
        });
        return true;
    }();
    Q_UNUSED(followed);
    return checker;
}

}  // namespace

FW_IMPLEMENT_DYNAMIC(RichEditView, fw::View)

// clang-format off
FW_BEGIN_COMMAND_MAP(RichEditView, fw::View)
    fw::onCommand<&RichEditView::onEditUndo>(ID_EDIT_UNDO),
    fw::onUpdate<&RichEditView::onUpdateEditUndo>(ID_EDIT_UNDO),
    fw::onCommand<&RichEditView::onEditCut>(ID_EDIT_CUT),
    fw::onUpdate<&RichEditView::onUpdateNeedSelection>(ID_EDIT_CUT),
    fw::onCommand<&RichEditView::onEditCopy>(ID_EDIT_COPY),
    fw::onUpdate<&RichEditView::onUpdateNeedSelection>(ID_EDIT_COPY),
    fw::onCommand<&RichEditView::onEditPaste>(ID_EDIT_PASTE),
    fw::onUpdate<&RichEditView::onUpdateEditPaste>(ID_EDIT_PASTE),
    fw::onCommand<&RichEditView::onEditPasteSpecial>(ID_EDIT_PASTE_SPECIAL),
    fw::onUpdate<&RichEditView::onUpdateEditPasteSpecial>(ID_EDIT_PASTE_SPECIAL),
    fw::onCommand<&RichEditView::onEditSelectAll>(ID_EDIT_SELECT_ALL),
    fw::onUpdate<&RichEditView::onUpdateNeedText>(ID_EDIT_SELECT_ALL),
    fw::onCommand<&RichEditView::onEditFind>(ID_EDIT_FIND),
    fw::onUpdate<&RichEditView::onUpdateNeedText>(ID_EDIT_FIND),
    fw::onCommand<&RichEditView::onEditRepeat>(ID_EDIT_REPEAT),
    fw::onUpdate<&RichEditView::onUpdateNeedText>(ID_EDIT_REPEAT),
    fw::onCommand<&RichEditView::onEditReplace>(ID_EDIT_REPLACE),
    fw::onUpdate<&RichEditView::onUpdateNeedWritable>(ID_EDIT_REPLACE),
    fw::onCommand<&RichEditView::onCancelEditCntr>(ID_CANCEL_EDIT_CNTR),
    fw::onUpdate<&RichEditView::onUpdateCancelEditCntr>(ID_CANCEL_EDIT_CNTR),
FW_END_COMMAND_MAP()
// clang-format on

RichEditView::RichEditView() : m_edit(new richedit::RichTextEdit(this))
{
    // Find's "not found" and the widget's other messages are the application's message boxes.
    m_edit->setMessageHandler([](const QString& text) { fw::messageBox(text); });
    // Paste Special also offers files to embed or link, and pictures as picture objects.
    m_edit->addPasteOptionProvider(objects::addObjectPasteOptions);
    // Double clicks on objects and dropped files reach the viewport first.
    m_edit->viewport()->installEventFilter(this);
    setUpTextControls();
    setContentWidget(m_edit);
}

// Links and the text's context menu as the application has them: questions are its message
// boxes, `file:` links pass the check that objects pass, and an object under the pointer
// offers its verbs and properties as the Edit menu does.
void RichEditView::setUpTextControls()
{
    richedit::TextControls* controls = richedit::TextControls::of(m_edit);
    if (!controls) return;
    controls->setQuestion([](const QString& question) {
        return fw::messageBox(question, fw::MessageButtons::YesNo, fw::MessageIcon::Question) ==
               fw::IDYES;
    });
    controls->setFileCheck([](const QString& path, QString* why) {
        const objects::DocumentCheck check = objects::checkDocumentFile(path);
        if (!check.document && why) *why = check.description();
        return check.document;
    });
    controls->setLauncher([](const QUrl& url, QString*) {
        // qn's own kinds open in qn, the rest on the desktop.
        const QString path = url.toLocalFile();
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        fw::Application* app = fw::Application::instance();
        if (url.isLocalFile() && app &&
            (type.inherits(QStringLiteral("text/rtf")) ||
             type.inherits(QStringLiteral("application/rtf")) ||
             type.name() == QLatin1String("text/plain")))
            return app->openDocumentFile(path) != nullptr;
        return QDesktopServices::openUrl(url);
    });
    auto* spelling = new richedit::SpellUnderline(m_edit, spellChecker());
    controls->addTopSection([spelling](QMenu& menu, const QTextCursor& at) {
        spelling->addEntries(menu, at.position());
    });
    // Headers, footers and notes; an object's verbs come after them, last.
    new richedit::PageParts(m_edit);
    controls->addObjectSection(
        [this](QMenu& menu, const QTextCursor& at) { addObjectEntries(menu, at); });
}

// The verbs of the object at `at`, or just before it, and its properties; the object is
// selected first, as the verbs act on the selected one.
void RichEditView::addObjectEntries(QMenu& menu, const QTextCursor& at)
{
    RichEditDocument* doc = richEditDocument();
    int id = 0;
    for (int position : {at.position(), at.position() - 1})
        if (!id) id = objects::objectIdAt(*m_edit->document(), position);
    const objects::Object* object = doc && id ? doc->objectTable()->object(id) : nullptr;
    if (!object) return;
    if (objects::selectedObject(m_edit->textCursor()) != id)
        m_edit->setTextCursor(objects::selectObject(m_edit->document(), id));
    auto send = [this](int command) {
        if (fw::ChildFrame* frame = parentFrame()) frame->executeCommand(command);
    };
    const QList<objects::VerbEntry> verbs = objects::verbs(*object);
    for (int i = 0; i < verbs.size(); ++i) {
        QAction* verb =
            menu.addAction(verbs[i].text, this, [send, i] { send(ID_OLE_VERB_FIRST + i); });
        verb->setStatusTip(fw::commandPrompt(ID_OLE_VERB_FIRST));
    }
    QString properties = fw::commandPrompt(ID_OLE_EDIT_PROPERTIES);
    QAction* edit =
        menu.addAction(tr("Object P&roperties"), this, [send] { send(ID_OLE_EDIT_PROPERTIES); });
    edit->setStatusTip(properties);
}

RichEditView::~RichEditView() = default;

RichEditDocument* RichEditView::richEditDocument() const
{
    return qobject_cast<RichEditDocument*>(document());
}

void RichEditView::selectAll() { m_edit->selectAll(); }

QByteArray RichEditView::selectedTextUtf8() const { return m_edit->selectedTextUtf8(); }

void RichEditView::replaceSelectionUtf8(QByteArrayView utf8) { m_edit->replaceSelectionUtf8(utf8); }

print::TwipsMargins RichEditView::printMargins() const { return m_edit->printMargins(); }

void RichEditView::setPrintMargins(const print::TwipsMargins& margins)
{
    m_edit->setPrintMargins(margins);
}

void RichEditView::onInitialUpdate()
{
    if (RichEditDocument* doc = richEditDocument()) {
        QTextDocument* text = doc->textDocument();
        // The editor lays the text out as it takes it, in its own wrap mode: a very long line
        // (a compressed document) must find it wrapping anywhere already, or that first layout
        // takes seconds.
        if (richedit::LongLineWrap::documentHasLongRun(*text))
            m_edit->setWordWrapMode(QTextOption::WrapAnywhere);
        m_edit->setDocument(text);
        // The clipboard's RTF carries the document's objects, so copies within qn keep them.
        m_edit->setRtfOptions(doc->readOptions(), doc->writeOptions());
    }
    fw::View::onInitialUpdate();
}

void RichEditView::onDestroy()
{
    // The text belongs to the document, which may outlive this window by a moment; the editor
    // lets go of it now.
    if (RichEditDocument* doc = richEditDocument();
        doc && m_edit->document() == doc->textDocument())
        m_edit->setDocument(nullptr);
    fw::View::onDestroy();
}

bool RichEditView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit->viewport()) return fw::View::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_edit->isReadOnly() || !drag->mimeData() ||
            objects::localFiles(*drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop:
        if (dropFiles(static_cast<QDropEvent*>(event))) return true;
        break;
    case QEvent::MouseButtonPress: {
        // A click on an object selects it whole, as Shift+Left does, so that Object Properties
        // and the verbs apply to it; a press on the object already selected may start a drag.
        auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton || click->modifiers() != Qt::NoModifier) break;
        const int id = objects::objectAt(m_edit, click->position().toPoint());
        if (!id || objects::selectedObject(m_edit->textCursor()) == id) break;
        QTextCursor cursor = m_edit->cursorForPosition(click->position().toPoint());
        const int at = objectPositionNear(id, cursor.position());
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        m_edit->setFocus(Qt::MouseFocusReason);
        m_edit->setTextCursor(cursor);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* click = static_cast<QMouseEvent*>(event);
        RichEditDocument* doc = richEditDocument();
        const int id = click->button() == Qt::LeftButton && doc
                           ? objects::objectAt(m_edit, click->position().toPoint())
                           : 0;
        if (!id) break;
        // The object's first verb, on the object selected as a single click would.
        m_edit->setTextCursor(objects::selectObject(m_edit->document(), id));
        doc->doVerb(id, 0, this);
        return true;
    }
    default: break;
    }
    return fw::View::eventFilter(watched, event);
}

int RichEditView::objectPositionNear(int id, int position) const
{
    // The object may stand in the text more than once: the character beside the click.
    for (int at : {position, position - 1})
        if (objects::objectIdAt(*m_edit->document(), at) == id) return at;
    const QList<int> positions = objects::ObjectTable::of(m_edit->document())->positions(id);
    return positions.isEmpty() ? position : positions.front();
}

bool RichEditView::dropFiles(QDropEvent* event)
{
    RichEditDocument* doc = richEditDocument();
    const QMimeData* data = event->mimeData();
    if (!doc || m_edit->isReadOnly() || !data || objects::localFiles(*data).isEmpty()) return false;
    // Files dropped into the text are embedded where they fall; a failure is told by then.
    QTextCursor cursor = m_edit->cursorForPosition(event->position().toPoint());
    if (objects::insertDroppedFiles(cursor, *data)) {
        m_edit->setTextCursor(cursor);
        doc->updateItems();
    }
    event->acceptProposedAction();
    return true;
}

// The view's margins and the document's paper, unless Print Setup chose others.
bool RichEditView::onPrint(QPrinter& printer, fw::PrintInfo& info)
{
    const fw::PageSetupChoice& choice = fw::pageSetupChoice();
    print::PrintLayout layout;
    layout.margins =
        choice.margins ? fw::printerMarginsTwips(printer).toMargins() : m_edit->printMargins();
    layout.documentPaper = !choice.paper;
    return print::printDocument(*m_edit->document(), printer, layout, &info.error);
}

void RichEditView::onEditUndo() { m_edit->undo(); }
void RichEditView::onEditCut() { m_edit->cut(); }
void RichEditView::onEditCopy() { m_edit->copy(); }
void RichEditView::onEditPaste() { m_edit->paste(); }
void RichEditView::onEditPasteSpecial()
{
    m_edit->pasteSpecial();
    if (RichEditDocument* doc = richEditDocument()) doc->updateItems();
}
void RichEditView::onEditSelectAll() { m_edit->selectAll(); }
void RichEditView::onEditFind() { m_edit->showFindDialog(); }
void RichEditView::onEditRepeat() { m_edit->findNext(); }
void RichEditView::onEditReplace() { m_edit->showReplaceDialog(); }

void RichEditView::onUpdateEditUndo(fw::CommandUpdate& update)
{
    update.enable(!m_edit->isReadOnly() && m_edit->document()->isUndoAvailable());
}

void RichEditView::onUpdateNeedSelection(fw::CommandUpdate& update)
{
    const bool writable = update.id() == ID_EDIT_COPY || !m_edit->isReadOnly();
    update.enable(writable && m_edit->textCursor().hasSelection());
}

void RichEditView::onUpdateEditPaste(fw::CommandUpdate& update)
{
    update.enable(!m_edit->isReadOnly() && m_edit->canPaste());
}

void RichEditView::onUpdateEditPasteSpecial(fw::CommandUpdate& update)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    update.enable(!m_edit->isReadOnly() && data && !m_edit->pasteOptions(*data).isEmpty());
}

void RichEditView::onUpdateNeedText(fw::CommandUpdate& update)
{
    update.enable(!m_edit->document()->isEmpty());
}

void RichEditView::onUpdateNeedWritable(fw::CommandUpdate& update)
{
    update.enable(!m_edit->isReadOnly() && !m_edit->document()->isEmpty());
}

// The frame's Escape accelerator takes the key before the in-place server sees it: the command
// ends the session.
void RichEditView::onCancelEditCntr()
{
    if (objects::PictureEditSession* session = objects::PictureEditSession::active())
        session->handleCommand(ID_CANCEL_EDIT_CNTR);
}

void RichEditView::onUpdateCancelEditCntr(fw::CommandUpdate& update)
{
    update.enable(objects::PictureEditSession::active() != nullptr);
}

}  // namespace richdoc
