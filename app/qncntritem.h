// The container item of one object embedded in a qn document.
#pragma once

#include "richdoc/richedititem.h"

class CQnDoc;

class CQnCntrItem : public richdoc::RichEditItem {
    FW_DECLARE_RUNTIME_CLASS()

public:
    explicit CQnCntrItem(const rtf::ObjectInfo* description = nullptr, CQnDoc* container = nullptr);
};
