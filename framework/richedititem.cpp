/*
 * Keeps its own copy of the object's description, joins the container's list when made and leaves
 * it when destroyed.
 */
#include "framework/richedititem.h"

#include "framework/richeditdoc.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(RichEditItem, Object)

RichEditItem::RichEditItem(const rtf::ObjectInfo* description, RichEditDocument* container) {
    if (description) m_description = *description;
    if (container) container->addItem(this);
}

RichEditItem::~RichEditItem() {
    if (m_document) m_document->removeItem(this);
}

}  // namespace fw
