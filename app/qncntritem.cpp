#include "app/qncntritem.h"

#include "app/qndoc.h"

// Serializable, schema 0: entered in the class registry before main runs.
FW_IMPLEMENT_SERIAL(CQnCntrItem, fw::RichEditItem, 0)

CQnCntrItem::CQnCntrItem(const rtf::ObjectInfo* description, CQnDoc* container)
    : fw::RichEditItem(description, container) {}
