// A rich-edit document: its text (one QTextDocument that every view of the document shows and
// edits), stored and loaded as RTF, and the container items of the objects embedded in it.
//
// Files that start with "{\rtf" are read as RTF; anything else opens as plain text. An empty
// file is refused with a message that names it, and no window is left behind.
#pragma once

#include <QList>

#include "framework/document.h"
#include "framework/rtf/rtf.h"

class QTextDocument;

namespace fw {

class RichEditItem;
class RichEditView;

class RichEditDocument : public Document {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()

public:
    RichEditDocument();
    ~RichEditDocument() override;

    // The text that the document's views share.
    QTextDocument* textDocument() const { return m_text; }

    // The document's first rich-edit view, or null when it has none.
    RichEditView* GetView() const;

    // Makes the container item of an embedded object (`description` may be null). The reader
    // calls it for every object of a file being loaded; the document owns what it returns.
    virtual RichEditItem* CreateClientItem(const rtf::ObjectInfo* description = nullptr) const;

    const QList<RichEditItem*>& items() const { return m_items; }
    // The item active in place in `view`; null while none is.
    virtual RichEditItem* inPlaceActiveItem(const View* view) const;

    // Stores the text as RTF, or loads a file's bytes (RTF or plain text).
    void serialize(Archive& archive) override;
    bool onNewDocument() override;
    void deleteContents() override;

    // Handlers for the Edit menu's object entries, named by the editor's own document map. No
    // object here is linked or has verbs yet: Links is greyed, the verb entry reads "&Object",
    // greyed.
    void onUpdateEditLinksMenu(CommandUpdate& update);
    void onEditLinks();
    void onUpdateObjectVerbMenu(CommandUpdate& update);

private:
    friend class RichEditItem;
    void addItem(RichEditItem* item);
    void removeItem(RichEditItem* item);
    void deleteItems();
    rtf::ReadOptions readOptions();
    void resetUndo();

    QTextDocument* m_text;
    QList<RichEditItem*> m_items;
};

}  // namespace fw
