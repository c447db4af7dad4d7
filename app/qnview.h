// The qn view: the rich-text editor of one document window, printing with half-inch margins.
#pragma once

#include "richdoc/richeditview.h"

class CQnDoc;

class CQnView : public richdoc::RichEditView {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    CQnView();

    CQnDoc* GetDocument() const;

    void OnInitialUpdate();
    bool OnPreparePrinting(fw::PrintInfo& info);
    void OnDestroy();

protected:
    void onInitialUpdate() override { OnInitialUpdate(); }
    bool onPreparePrinting(fw::PrintInfo& info) override { return OnPreparePrinting(info); }
    // Run while the window is being destroyed, before the view leaves its document.
    void onDestroy() override { OnDestroy(); }
};
