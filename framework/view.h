// A view: one window's presentation of a document. Subclasses put their editor widget inside
// (setContentWidget) and print through the printing hooks.
#pragma once

#include <QWidget>

#include "framework/commandtarget.h"
#include "framework/printing.h"

class QPrinter;

namespace fw {

class ChildFrame;
class Document;

class View : public QWidget, public CommandTarget {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()

public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Document* document() const { return m_document; }
    ChildFrame* parentFrame() const;

    // Called once the view is attached to its document, before it is first shown.
    virtual void onInitialUpdate();
    // Called when another view of the document says the document changed.
    virtual void onDocumentChanged(View* sender);
    // Called while the view's window is being destroyed, before it leaves its document.
    virtual void onDestroy();

    // Printing. onPreparePrinting decides whether the job goes ahead (the default shows the
    // standard print dialog, or none for a direct print or a preview); onPrint puts the pages
    // on the printer and says whether that worked.
    virtual bool onPreparePrinting(PrintInfo& info);
    bool doPreparePrinting(PrintInfo& info);
    virtual void onBeginPrinting(QPrinter& printer, PrintInfo& info);
    virtual bool onPrint(QPrinter& printer, PrintInfo& info);
    virtual void onEndPrinting(QPrinter& printer, PrintInfo& info);
    bool lastPrintSucceeded() const { return m_lastPrintOk; }

    // Handlers for the print commands: ID_FILE_PRINT shows the dialog, ID_FILE_PRINT_DIRECT
    // prints at once; the preview shows the pages in QPrintPreviewDialog.
    void onFilePrint(int commandId);
    void onFilePrintPreview();

protected:
    // The editor widget: fills the view and takes its focus.
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const { return m_content; }

private:
    friend class Document;
    friend class ChildFrame;
    void destroyView();  // onDestroy, then leave the document
    Document* m_document = nullptr;
    QWidget* m_content = nullptr;
    bool m_lastPrintOk = false;
    bool m_destroyed = false;
};

}  // namespace fw
