// The container item of one object embedded in a rich-edit document: the object's description
// as the RTF reader found it, the object of the document's table it stands for, and the
// document that holds the item. The document owns its items; an item made with a container
// enters that container's list at once.
#pragma once

#include <optional>

#include "rtf/rtf.h"
#include "framework/runtimeclass.h"

namespace fw {
class View;
}

namespace richdoc {

class RichEditDocument;

class RichEditItem : public fw::Object {
    FW_DECLARE_RUNTIME_CLASS()

public:
    // Both may be null: an item made by class has no object and no container.
    explicit RichEditItem(const rtf::ObjectInfo* description = nullptr,
                          RichEditDocument* container = nullptr);
    ~RichEditItem() override;
    RichEditItem(const RichEditItem&) = delete;
    RichEditItem& operator=(const RichEditItem&) = delete;

    // The object's description; null when the item has no object or the object was made here
    // (inserted, pasted as a file) rather than read.
    const rtf::ObjectInfo* description() const { return m_description ? &*m_description : nullptr; }
    RichEditDocument* document() const { return m_document; }
    // The object in the document's object table; 0 for an object kept as another program
    // wrote it (it has no verbs) and for an item without object.
    int objectId() const { return m_objectId; }

    // In-place activation: the view whose editor the item is active in, or null; deactivating
    // ends the in-place session and puts its edits into the object.
    virtual fw::View* activeView() const;
    virtual void deactivate();

private:
    friend class RichEditDocument;
    std::optional<rtf::ObjectInfo> m_description;
    RichEditDocument* m_document = nullptr;
    int m_objectId = 0;
};

}  // namespace richdoc
