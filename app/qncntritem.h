// The container item of one object embedded in a qn document.
#pragma once

#include "framework/richedititem.h"

class CQnDoc;

class CQnCntrItem : public fw::RichEditItem {
    FW_DECLARE_RUNTIME_CLASS()

public:
    explicit CQnCntrItem(const rtf::ObjectInfo* description = nullptr, CQnDoc* container = nullptr);
};
