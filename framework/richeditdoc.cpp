/*
 * Keeps a document's text in one shared QTextDocument and its embedded objects in a list of owned
 * items, and moves both through an archive. On loading, serialize() gives the RTF reader a handler
 * that makes an item for each object it reports and puts a picture in the text. On storing, only
 * the text is written, because an object's RTF group travels as a property of its picture. The
 * modified flags of the text and the document follow each other, so resetUndo() clears both.
 */
#include "framework/richeditdoc.h"

#include <QCryptographicHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "framework/richedit/textfile.h"
#include "framework/richedititem.h"
#include "framework/richeditview.h"
#include "framework/rtf/picture.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(RichEditDocument, Document)

namespace {
// What the reader shows for an object when nobody handles it otherwise: its result picture at
// the object's size, or a placeholder box of that size; the group is kept so that saving
// writes it back unchanged.
void insertPresentation(QTextCursor& cursor, const rtf::ObjectInfo& info) {
    QTextDocument& doc = *cursor.document();
    QSizeF twips(info.widthTwips, info.heightTwips);
    QTextImageFormat format;
    if (info.result.isNull()) {
        // One missing side is enough to replace both: 480 twips is a third of an inch, so the
        // object stays visible.
        if (twips.width() <= 0 || twips.height() <= 0) twips = QSizeF(480, 480);
        format = rtf::placeholderFormat(twips, doc);
    } else {
        // A name made from the pixel bytes lets repeated copies of a picture share one resource.
        const QByteArray key = QCryptographicHash::hash(
            QByteArrayView(info.result.constBits(), info.result.sizeInBytes()),
            QCryptographicHash::Sha1);
        const QString name = QStringLiteral("qn-object:") + QString::fromLatin1(key.toHex());
        doc.addResource(QTextDocument::ImageResource, QUrl(name), info.result);
        format.setName(name);
        // The object's own size wins; the picture's pixel size stands in when either side is zero
        // or negative.
        const QSizeF shown = twips.width() > 0 && twips.height() > 0
                                 ? twips / rtf::TwipsPerPixel
                                 : QSizeF(info.result.size());
        format.setWidth(shown.width());
        format.setHeight(shown.height());
    }
    if (!info.group.isEmpty()) format.setProperty(rtf::ObjectGroupProperty, info.group);
    cursor.insertImage(format);
}
}  // namespace

RichEditDocument::RichEditDocument() : m_text(new QTextDocument(this)) {
    // The text's own flag follows every edit and undo; the document's follows it, and a save
    // or a load that clears the document's flag clears the text's too.
    connect(m_text, &QTextDocument::modificationChanged, this,
            [this](bool modified) { setModified(modified); });
    // The comparison ends the round trip: an edit sets the document's flag, which comes back here
    // and finds the text's flag already equal.
    connect(this, &Document::modifiedChanged, m_text, [this](bool modified) {
        if (m_text->isModified() != modified) m_text->setModified(modified);
    });
}

RichEditDocument::~RichEditDocument() { deleteItems(); }

RichEditView* RichEditDocument::GetView() const {
    for (View* view : views())
        if (auto* richEdit = qobject_cast<RichEditView*>(view)) return richEdit;
    return nullptr;
}

// The cast is needed because the item's constructor enters the item in this document's list.
RichEditItem* RichEditDocument::CreateClientItem(const rtf::ObjectInfo* description) const {
    return new RichEditItem(description, const_cast<RichEditDocument*>(this));
}

RichEditItem* RichEditDocument::inPlaceActiveItem(const View*) const { return nullptr; }

// Leaving the old document first keeps an item in one list only, so that it has a single owner;
// adding it again to the same document does nothing.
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

// ~RichEditItem() calls removeItem() on its document, which would change the list during the loop.
// Hence the copy, and the back pointer cleared before each delete.
void RichEditDocument::deleteItems() {
    const QList<RichEditItem*> items = m_items;
    m_items.clear();
    for (RichEditItem* item : items) {
        item->m_document = nullptr;
        delete item;
    }
}

// The handler captures this document, so the options must not be used after it is gone.
rtf::ReadOptions RichEditDocument::readOptions() {
    rtf::ReadOptions options;
    options.objectHandler = [this](QTextCursor& cursor, const rtf::ObjectInfo& info) {
        // The result can be ignored: the new item has already joined m_items.
        CreateClientItem(&info);
        insertPresentation(cursor, info);
    };
    return options;
}

void RichEditDocument::resetUndo() {
    m_text->clearUndoRedoStacks();
    m_text->setModified(false);
}

void RichEditDocument::serialize(Archive& archive) {
    if (archive.isStoring()) {
        archive.write(rtf::write(*m_text));
        return;
    }
    QString error;
    // A failed load is reported through the archive and returns before resetUndo().
    if (!richedit::loadDocumentBytes(archive.bytes(), *m_text, readOptions(), &error)) {
        archive.setError(error);
        return;
    }
    // What was read is where the document starts: nothing to undo, nothing to save.
    resetUndo();
}

bool RichEditDocument::onNewDocument() {
    if (!Document::onNewDocument()) return false;
    resetUndo();
    return true;
}

void RichEditDocument::deleteContents() {
    deleteItems();
    m_text->clear();
    resetUndo();
}

void RichEditDocument::onUpdateEditLinksMenu(CommandUpdate& update) { update.enable(false); }

void RichEditDocument::onEditLinks() {}

void RichEditDocument::onUpdateObjectVerbMenu(CommandUpdate& update) {
    update.setText(QStringLiteral("&Object"));
    update.enable(false);
}

}  // namespace fw
