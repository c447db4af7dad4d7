/*
 * Ties the life of one document window to its view: create() builds the view from its runtime
 * class and hands it to the document, and closeEvent() undoes this, asking the document first and
 * closing it along with its last view. closeFrame() takes the same path without the question,
 * while destroyFrame() skips the close event altogether.
 */
#include "framework/mdichild.h"

#include <QCloseEvent>

#include "framework/application.h"
#include "framework/commandroute.h"
#include "framework/document.h"
#include "framework/mdiframe.h"
#include "framework/view.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(ChildFrame, CommandTarget)

ChildFrame::ChildFrame() { setAttribute(Qt::WA_DeleteOnClose); }

ChildFrame::~ChildFrame()
{
    if (m_view) m_view->destroyView();
}

bool ChildFrame::create(int resourceId, const RuntimeClass& viewClass, Document* doc,
                        MainFrame* mainFrame)
{
    Object* object = viewClass.createObject();
    auto* view = dynamic_cast<View*>(object);
    if (!view) {
        delete object;
        return false;
    }
    m_resourceId = resourceId;
    m_mainFrame = mainFrame;
    m_view = view;
    setWidget(view);
    if (doc) doc->addView(view);
    setFocusProxy(view);
    return true;
}

Document* ChildFrame::document() const { return m_view ? m_view->document() : nullptr; }

void ChildFrame::updateTitle()
{
    Document* doc = document();
    if (!doc) return;
    QString title = doc->title();
    const QList<View*>& views = doc->views();
    // The number is the view's place in the document's list plus one: the second of two views
    // gives ":2", a sole view none.
    if (views.size() > 1) title += QStringLiteral(":%1").arg(views.indexOf(m_view) + 1);
    setWindowTitle(title);
    // The text is read out by the name of its window, as sighted users tell the windows apart.
    if (QWidget* content = m_view ? m_view->contentWidget() : nullptr)
        content->setAccessibleName(title);
}

bool ChildFrame::executeCommand(int id) { return CommandRoute::fromChildFrame(this).execute(id); }

void ChildFrame::closeFrame()
{
    m_forceClose = true;
    close();
}

// No close event runs here, so the document is not asked; the frame must not be used after this
// returns.
void ChildFrame::destroyFrame()
{
    if (m_view) m_view->destroyView();
    delete this;
}

void ChildFrame::closeEvent(QCloseEvent* event)
{
    if (Application::deferClose(this, event)) return;
    Document* doc = document();
    if (!m_forceClose && doc && !doc->isClosing() && !doc->canCloseFrame(this)) {
        event->ignore();
        return;
    }
    // Counted before destroyView(), which may shorten the document's list; the windows left are
    // then renumbered.
    const bool lastView = doc && doc->views().size() == 1;
    if (m_view) m_view->destroyView();
    if (doc) {
        if (lastView && !doc->isClosing())
            doc->onCloseDocument();
        else
            for (View* v : doc->views())
                if (ChildFrame* f = v->parentFrame()) f->updateTitle();
    }
    QMdiSubWindow::closeEvent(event);
}

}  // namespace fw
