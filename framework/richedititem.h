// The container item of one object embedded in a rich-edit document: the object's description
// as the RTF reader found it, and the document that holds the item. The document owns its
// items; an item made with a container enters that container's list at once.
#pragma once

#include <optional>

#include "framework/rtf/rtf.h"
#include "framework/runtimeclass.h"

namespace fw {

class RichEditDocument;
class View;

class RichEditItem : public Object {
    FW_DECLARE_RUNTIME_CLASS()

public:
    // Both may be null: an item made by class has no object and no container.
    explicit RichEditItem(const rtf::ObjectInfo* description = nullptr,
                          RichEditDocument* container = nullptr);
    ~RichEditItem() override;
    RichEditItem(const RichEditItem&) = delete;
    RichEditItem& operator=(const RichEditItem&) = delete;

    // The object's description; null when the item has no object.
    const rtf::ObjectInfo* description() const { return m_description ? &*m_description : nullptr; }
    RichEditDocument* document() const { return m_document; }

    // In-place activation. Items are never active in place yet: the view that an item is
    // active in is null and deactivating does nothing.
    virtual View* activeView() const { return nullptr; }
    virtual void deactivate() {}

private:
    friend class RichEditDocument;
    std::optional<rtf::ObjectInfo> m_description;
    RichEditDocument* m_document = nullptr;
};

}  // namespace fw
