#include "richdoc/richedititem.h"

#include "objects/objecttable.h"
#include "objects/pictureedit.h"
#include "richedit/richtextedit.h"
#include "richdoc/richeditdoc.h"
#include "richdoc/richeditview.h"

namespace richdoc {

FW_IMPLEMENT_DYNAMIC(RichEditItem, fw::Object)

namespace {
// The view in which the item's object is active in place, or null. The session's editor may
// already have let go of the text (its window is closing), so the view is found among the
// document's views by its editor rather than through the editor's text.
fw::View* sessionView(const RichEditItem& item)
{
    const objects::PictureEditSession* session = objects::PictureEditSession::active();
    const RichEditDocument* doc = item.document();
    if (!session || !doc || !item.objectId() || session->objectId() != item.objectId())
        return nullptr;
    for (fw::View* view : doc->views())
        if (auto* rich = qobject_cast<RichEditView*>(view);
            rich && session->editor() == static_cast<QTextEdit*>(rich->editor()))
            return view;
    return nullptr;
}
}  // namespace

RichEditItem::RichEditItem(const rtf::ObjectInfo* description, RichEditDocument* container)
{
    if (description) m_description = *description;
    if (container) container->addItem(this);
}

RichEditItem::~RichEditItem()
{
    if (m_document) m_document->removeItem(this);
}

fw::View* RichEditItem::activeView() const { return sessionView(*this); }

void RichEditItem::deactivate()
{
    if (sessionView(*this)) objects::PictureEditSession::active()->end();
}

}  // namespace richdoc
