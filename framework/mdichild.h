// The frame of one document window: a real sub-window of the main frame's window area, holding
// one view of one document.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "framework/commandtarget.h"
#include "framework/mdiframe.h"

namespace fw {

class Document;
class View;

class ChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()

public:
    ChildFrame();
    ~ChildFrame() override;

    // Makes the view of class `viewClass` on `doc` (the document template calls this).
    virtual bool create(int resourceId, const RuntimeClass& viewClass, Document* doc,
                        MainFrame* mainFrame);

    View* view() const { return m_view; }
    Document* document() const;
    MainFrame* mainFrame() const { return m_mainFrame; }
    int resourceId() const { return m_resourceId; }

    // The document's title, with ":n" when the document has more than one window.
    void updateTitle();

    // Routes a command from this frame: its view, the document, this frame, the main frame,
    // the application.
    bool executeCommand(int id);

    // Closes without asking to save (the document is closing), or destroys at once.
    void closeFrame();
    void destroyFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<View> m_view;
    QPointer<MainFrame> m_mainFrame;
    int m_resourceId = 0;
    bool m_forceClose = false;
};

}  // namespace fw
