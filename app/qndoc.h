// The qn document: a rich-edit text with its embedded objects, and the two commands of the
// button bar, Compress and Uncompress, which run the byte-filter chain over the whole text.
#pragma once

#include "richdoc/richeditdoc.h"

class CQnDoc : public richdoc::RichEditDocument {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    CQnDoc();

    bool OnNewDocument();
    void Serialize(fw::Archive& ar);
    richdoc::RichEditItem* CreateClientItem(const rtf::ObjectInfo* description = nullptr) const;
    richdoc::RichEditView* GetView() const { return richEditView(); }

    // The whole text forwards through the chain (Compress) or backwards (Uncompress); the
    // result takes the text's place as one step that Undo takes back.
    void OnCompress();
    void OnUncompress();

protected:
    bool onNewDocument() override { return OnNewDocument(); }
    void serialize(fw::Archive& ar) override { Serialize(ar); }
    richdoc::RichEditItem* createClientItem(const rtf::ObjectInfo* description) const override
    {
        return CreateClientItem(description);
    }

private:
    void FilterWholeText(int direction);
};
