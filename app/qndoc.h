// The qn document: a rich-edit text with its embedded objects, and the two commands of the
// button bar, Compress and Uncompress, which run the byte-filter chain over the whole text.
#pragma once

#include "framework/richeditdoc.h"

class CQnDoc : public fw::RichEditDocument {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    CQnDoc();

    bool OnNewDocument();
    void Serialize(fw::Archive& ar);
    fw::RichEditItem* CreateClientItem(const rtf::ObjectInfo* description = nullptr) const override;

    // The whole text forwards through the chain (Compress) or backwards (Uncompress); the
    // result takes the text's place as one step that Undo takes back.
    void OnCompress();
    void OnUncompress();

protected:
    bool onNewDocument() override { return OnNewDocument(); }
    void serialize(fw::Archive& ar) override { Serialize(ar); }

private:
    void FilterWholeText(int direction);
};
