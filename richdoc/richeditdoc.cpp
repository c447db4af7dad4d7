#include "richdoc/richeditdoc.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/mainframe.h"
#include "objects/insertobjectdialog.h"
#include "objects/linksdialog.h"
#include "objects/links.h"
#include "objects/objectcodec.h"
#include "objects/objectopener.h"
#include "objects/objectrtf.h"
#include "objects/objecttable.h"
#include "objects/pictureedit.h"
#include "objects/propertiesdialog.h"
#include "objects/verbs.h"
#include "richedit/richtextedit.h"
#include "richedit/textfile.h"
#include "richdoc/richedititem.h"
#include "richdoc/richeditview.h"
#include "rtf/picture.h"
#include "res/resource.h"

namespace richdoc {

FW_IMPLEMENT_DYNAMIC(RichEditDocument, fw::Document)

FW_BEGIN_COMMAND_MAP(RichEditDocument, fw::Document)
    fw::onUpdate<&RichEditDocument::onUpdateEditLinksMenu>(ID_OLE_EDIT_LINKS),
    fw::onCommand<&RichEditDocument::onEditLinks>(ID_OLE_EDIT_LINKS),
    fw::onUpdateRange<&RichEditDocument::onUpdateObjectVerbMenu>(ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST),
    fw::onCommandRange<&RichEditDocument::onObjectVerb>(ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST),
    fw::onUpdate<&RichEditDocument::onUpdateInsertObject>(ID_OLE_INSERT_NEW),
    fw::onCommand<&RichEditDocument::onInsertObject>(ID_OLE_INSERT_NEW),
    fw::onUpdate<&RichEditDocument::onUpdateEditProperties>(ID_OLE_EDIT_PROPERTIES),
    fw::onCommand<&RichEditDocument::onEditProperties>(ID_OLE_EDIT_PROPERTIES),
FW_END_COMMAND_MAP()

namespace {
fw::MainFrame* mainFrameOf(const RichEditView* view) {
    fw::ChildFrame* frame = view ? view->parentFrame() : nullptr;
    return frame ? frame->mainFrame() : nullptr;
}

// Commands that a verb's menu entry sends go the way of the view's window.
fw::CommandSender sendFrom(RichEditView* view) {
    return [view = QPointer<RichEditView>(view)](int id) {
        if (fw::ChildFrame* frame = view ? view->parentFrame() : nullptr) frame->executeCommand(id);
    };
}

objects::VerbSite siteOf(RichEditView* view) {
    return {view ? view->editor() : nullptr, mainFrameOf(view)};
}

QWidget* dialogParent(const RichEditView* view) { return view ? view->window() : nullptr; }

// What an item made here (not read) knows of its object: its kind, class and size. The table
// holds the data.
rtf::ObjectInfo describe(const objects::Object& object) {
    rtf::ObjectInfo info;
    info.linked = object.linked;
    info.className = objects::ObjectClassName;
    const QSize shown = object.shownSize();
    info.widthTwips = qRound(shown.width() * rtf::twipsPerPixel());
    info.heightTwips = qRound(shown.height() * rtf::twipsPerPixel());
    return info;
}
}  // namespace

RichEditDocument::RichEditDocument()
    : m_text(new QTextDocument(this)), m_objects(objects::ObjectTable::of(m_text)) {
    // The text's own flag follows every edit and undo; the document's follows it, and a save
    // or a load that clears the document's flag clears the text's too.
    connect(m_text, &QTextDocument::modificationChanged, this,
            [this](bool modified) { setModified(modified); });
    connect(this, &fw::Document::modifiedChanged, m_text, [this](bool modified) {
        if (m_text->isModified() != modified) m_text->setModified(modified);
    });
    // The files that Open wrote for the objects go at exit even when the document is never
    // closed (closing it removes them too).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (auto* opener = m_objects->findChild<objects::ObjectOpener*>()) opener->closeAll();
    });
}

RichEditDocument::~RichEditDocument() { deleteItems(); }

RichEditView* RichEditDocument::richEditView() const {
    for (fw::View* view : views())
        if (auto* richEdit = qobject_cast<RichEditView*>(view)) return richEdit;
    return nullptr;
}

RichEditView* RichEditDocument::activeRichEditView() const {
    fw::Application* app = fw::Application::instance();
    fw::MainFrame* main = app ? app->mainWindow() : nullptr;
    if (auto* active = qobject_cast<RichEditView*>(main ? main->activeView() : nullptr);
        active && active->document() == this)
        return active;
    return richEditView();
}

RichEditItem* RichEditDocument::createClientItem(const rtf::ObjectInfo* description) const {
    return new RichEditItem(description, const_cast<RichEditDocument*>(this));
}

RichEditItem* RichEditDocument::itemForObject(int id) const {
    const objects::Object* object = m_objects->object(id);
    if (!object) return nullptr;
    for (RichEditItem* item : m_items)
        if (item->m_objectId == id) return item;
    const rtf::ObjectInfo info = describe(*object);
    RichEditItem* item = createClientItem(&info);
    item->m_objectId = id;
    return item;
}

void RichEditDocument::updateItems() const {
    for (int id : m_objects->idsInText()) itemForObject(id);
}

RichEditItem* RichEditDocument::inPlaceActiveItem(const fw::View* view) const {
    const objects::PictureEditSession* session = objects::PictureEditSession::active();
    const auto* rich = qobject_cast<const RichEditView*>(view);
    if (!session || !rich || rich->document() != this
        || session->editor() != static_cast<QTextEdit*>(rich->editor()))
        return nullptr;
    return itemForObject(session->objectId());
}

void RichEditDocument::addItem(RichEditItem* item) {
    if (item->m_document == this) return;
    if (item->m_document) item->m_document->removeItem(item);
    item->m_document = this;
    m_items.append(item);
}

void RichEditDocument::removeItem(RichEditItem* item) {
    m_items.removeAll(item);
    if (item->m_document == this) item->m_document = nullptr;
}

void RichEditDocument::deleteItems() {
    const QList<RichEditItem*> items = m_items;
    m_items.clear();
    for (RichEditItem* item : items) {
        item->m_document = nullptr;
        delete item;
    }
}

void RichEditDocument::clearObjects() {
    // An object active in place goes with its document's contents.
    if (objects::PictureEditSession* session = objects::PictureEditSession::active();
        session && session->editor() && session->editor()->document() == m_text)
        session->end();
    deleteItems();
    m_objects->clear();
}

rtf::ReadOptions RichEditDocument::readOptions() const {
    rtf::ReadOptions options = objects::readOptions(*m_objects);
    options.objectHandler = [this, read = std::move(options.objectHandler)](
                                QTextCursor& cursor, const rtf::ObjectInfo& info) {
        read(cursor, info);
        // Ours became an object of the table, just before the cursor; a group of another
        // program stays as it was read, and its item keeps the whole description.
        const int id = objects::objectIdAt(*cursor.document(), cursor.position() - 1);
        if (const objects::Object* object = id ? m_objects->object(id) : nullptr) {
            rtf::ObjectInfo brief = describe(*object);
            brief.widthTwips = info.widthTwips;
            brief.heightTwips = info.heightTwips;
            createClientItem(&brief)->m_objectId = id;
        } else {
            createClientItem(&info);
        }
    };
    return options;
}

rtf::WriteOptions RichEditDocument::writeOptions() const {
    return objects::writeOptions(m_objects);
}

void RichEditDocument::resetUndo() {
    m_text->clearUndoRedoStacks();
    m_text->setModified(false);
}

void RichEditDocument::serialize(fw::Archive& archive) {
    if (archive.isStoring()) {
        archive.write(rtf::write(*m_text, writeOptions()));
        return;
    }
    // The objects of what was there before go, for plain text as for RTF.
    clearObjects();
    QString error;
    if (!richedit::loadDocumentBytes(archive.bytes(), *m_text, readOptions(), &error)) {
        archive.setError(error);
        return;
    }
    // What was read is where the document starts: nothing to undo, nothing to save.
    resetUndo();
}

bool RichEditDocument::onNewDocument() {
    if (!fw::Document::onNewDocument()) return false;
    resetUndo();
    return true;
}

bool RichEditDocument::onOpenDocument(const QString& path) {
    if (!fw::Document::onOpenDocument(path)) return false;
    // A document from elsewhere reads no other file unless the user agrees.
    objects::updateAutomaticLinksOnOpen(*m_objects);
    return true;
}

void RichEditDocument::deleteContents() {
    clearObjects();
    m_text->clear();
    resetUndo();
}

int RichEditDocument::selectedObjectId() const {
    const RichEditView* view = activeRichEditView();
    return view ? objects::selectedObject(view->editor()->textCursor()) : 0;
}

void RichEditDocument::onUpdateEditLinksMenu(fw::CommandUpdate& update) {
    update.enable(m_objects->hasLinks());
}

void RichEditDocument::onEditLinks() {
    if (!m_objects->hasLinks()) return;
    objects::LinksDialog dialog(*m_objects, dialogParent(activeRichEditView()));
    dialog.exec();
}

void RichEditDocument::onUpdateObjectVerbMenu(fw::CommandUpdate& update) {
    RichEditView* view = activeRichEditView();
    objects::updateVerbCommand(update, m_objects->object(selectedObjectId()), sendFrom(view));
}

void RichEditDocument::onObjectVerb(int commandId) {
    doVerb(selectedObjectId(), commandId - ID_OLE_VERB_FIRST, activeRichEditView());
}

bool RichEditDocument::doVerb(int id, int verb, RichEditView* view) {
    if (!itemForObject(id)) return false;
    return objects::doVerb(*m_objects, id, verb, siteOf(view));
}

void RichEditDocument::onUpdateInsertObject(fw::CommandUpdate& update) {
    const RichEditView* view = activeRichEditView();
    update.enable(view && !view->editor()->isReadOnly());
}

void RichEditDocument::onInsertObject() {
    RichEditView* view = activeRichEditView();
    if (!view || view->editor()->isReadOnly()) return;
    objects::InsertObjectDialog dialog(dialogParent(view));
    if (dialog.exec() != QDialog::Accepted || !dialog.object()) return;
    QTextCursor cursor = view->editor()->textCursor();
    const int id = m_objects->insert(cursor, *dialog.object());
    view->editor()->setTextCursor(cursor);
    itemForObject(id);
    // What "Create New" made is opened for editing at once.
    if (dialog.createsNew()) doVerb(id, 0, view);
}

void RichEditDocument::onUpdateEditProperties(fw::CommandUpdate& update) {
    const RichEditView* view = activeRichEditView();
    update.enable(view && !view->editor()->isReadOnly() && selectedObjectId() != 0);
}

void RichEditDocument::onEditProperties() {
    const int id = selectedObjectId();
    if (!itemForObject(id)) return;
    objects::PropertiesDialog dialog(*m_objects, id, dialogParent(activeRichEditView()));
    dialog.exec();
}

}  // namespace richdoc
