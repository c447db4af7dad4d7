// A rich-edit view: one window's rich-text editor on its document's text. It gives the editor's
// commands the whole text (select all, the selection as UTF-8 bytes, replacing the selection as
// one undo step), handles the Edit menu's commands, and prints the text inside margins given in
// twips through the framework's printing hooks. Objects in the text: the clipboard and drag and
// drop carry them, dropped files are embedded, a double click runs an object's first verb, and
// Escape ends an in-place session.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "framework/richedit/printing.h"
#include "framework/view.h"

class QDropEvent;

namespace richedit {
class RichTextEdit;
}

namespace fw {

class RichEditDocument;

class RichEditView : public View {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    RichEditView();
    ~RichEditView() override;

    richedit::RichTextEdit* editor() const { return m_edit; }
    RichEditDocument* richEditDocument() const;

    // Whole-text access.
    void selectAll();
    QByteArray selectedTextUtf8() const;
    // "\r\n", "\r" and "\n" end paragraphs, invalid UTF-8 becomes U+FFFD, the text stops at the
    // first zero byte; Undo takes the whole replacement back.
    void replaceSelectionUtf8(QByteArrayView utf8);

    // Left, top, right and bottom, in twips.
    richedit::TwipsMargins printMargins() const;
    void setPrintMargins(const richedit::TwipsMargins& margins);

    // Shows the document's text (the text that every view of the document shares).
    void onInitialUpdate() override;
    void onDestroy() override;
    bool onPrint(QPrinter& printer, PrintInfo& info) override;

    // The Edit menu.
    void onEditUndo();
    void onEditCut();
    void onEditCopy();
    void onEditPaste();
    void onEditPasteSpecial();
    void onEditSelectAll();
    void onEditFind();
    void onEditRepeat();
    void onEditReplace();
    void onUpdateEditUndo(CommandUpdate& update);
    void onUpdateNeedSelection(CommandUpdate& update);
    void onUpdateEditPaste(CommandUpdate& update);
    void onUpdateEditPasteSpecial(CommandUpdate& update);
    void onUpdateNeedText(CommandUpdate& update);
    void onUpdateNeedWritable(CommandUpdate& update);
    void onCancelEditCntr();
    void onUpdateCancelEditCntr(CommandUpdate& update);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dropFiles(QDropEvent* event);
    richedit::RichTextEdit* m_edit;
};

}  // namespace fw
