#include "app/qncntritem.h"

#include "app/qndoc.h"

// Serializable, schema 0: entered in the class registry before main runs.
FW_IMPLEMENT_SERIAL(CQnCntrItem, richdoc::RichEditItem, 0)

CQnCntrItem::CQnCntrItem(const rtf::ObjectInfo* description, CQnDoc* container)
    : richdoc::RichEditItem(description, container)
{}
