/*
 * Makes documents with their frames and views from run-time classes, and keeps the list of open
 * documents of one type. Opening goes in a fixed order: document, frame, contents, then the
 * initial update and showing; a failure at any step undoes the earlier ones. The list and each
 * document's back pointer change together in addDocument and removeDocument, which closing and the
 * document's destructor also rely on.
 */
#include "framework/doctemplate.h"

#include <QCoreApplication>

#include "framework/application.h"
#include "framework/document.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/messagebox.h"
#include "framework/view.h"
#include "res/resources.h"

namespace fw {

MultiDocTemplate::MultiDocTemplate(int resourceId, const RuntimeClass& documentClass,
                                   const RuntimeClass& frameClass, const RuntimeClass& viewClass)
    : m_resourceId(resourceId),
      m_documentClass(documentClass),
      m_frameClass(frameClass),
      m_viewClass(viewClass)
{
    // A short or missing string is padded with empty fields to seven, as RegFileTypeName is index
    // 6.
    m_fields = res::string(resourceId).split(QLatin1Char('\n'));
    while (m_fields.size() < RegFileTypeName + 1) m_fields.append(QString());
}

// Closing clears each document's back pointer, so a document deleted later from the event loop
// does not reach for this template.
MultiDocTemplate::~MultiDocTemplate() { closeAllDocuments(); }

QIcon MultiDocTemplate::icon() const { return res::icon(m_resourceId); }

Document* MultiDocTemplate::createDocument()
{
    Object* object = m_documentClass.createObject();
    // An object of another class gives null here and is deleted, since nothing else owns it yet.
    auto* doc = dynamic_cast<Document*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    addDocument(doc);
    return doc;
}

ChildFrame* MultiDocTemplate::createFrame(Document* doc)
{
    Object* object = m_frameClass.createObject();
    auto* frame = dynamic_cast<ChildFrame*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    Application* app = Application::instance();
    if (!frame->create(m_resourceId, m_viewClass, doc, app ? app->mainWindow() : nullptr)) {
        delete frame;
        return nullptr;
    }
    frame->setWindowIcon(icon());
    return frame;
}

Document* MultiDocTemplate::createDocumentOrSay()
{
    Document* doc = createDocument();
    if (!doc)
        messageBox(QCoreApplication::translate("fw", "Cannot create a document of type %1.")
                       .arg(QLatin1String(m_documentClass.name)),
                   MessageButtons::Ok, MessageIcon::Error);
    return doc;
}

Document* MultiDocTemplate::openDocumentFile(const QString& path, bool makeVisible)
{
    Document* doc = createDocumentOrSay();
    if (!doc) return nullptr;
    // The window and view come first: a document may load straight into its view.
    ChildFrame* frame = createFrame(doc);
    if (!frame) {
        messageBox(QCoreApplication::translate("fw", "Cannot create a window for the document."),
                   MessageButtons::Ok, MessageIcon::Error);
        removeDocument(doc);
        delete doc;
        return nullptr;
    }
    bool ok;
    if (path.isEmpty()) {
        setDefaultTitle(doc);
        ok = doc->onNewDocument();
    } else {
        ok = doc->onOpenDocument(path);
        // Only a file that loaded becomes the document's path, and one opened hidden stays out of
        // the recent-file list.
        if (ok) doc->setPathName(path, makeVisible);
    }
    if (!ok) {
        // The frame was made around the document, so it goes before the document is deleted.
        frame->destroyFrame();
        removeDocument(doc);
        delete doc;
        return nullptr;
    }
    initialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

Document* MultiDocTemplate::openDocumentFileWithoutWindow(const QString& path)
{
    Document* doc = createDocumentOrSay();
    if (!doc) return nullptr;
    if (!doc->onOpenDocument(path)) {
        removeDocument(doc);
        delete doc;
        return nullptr;
    }
    doc->setPathName(path, false);
    return doc;
}

ChildFrame* MultiDocTemplate::createNewFrame(Document* doc)
{
    ChildFrame* frame = createFrame(doc);
    if (!frame) return nullptr;
    // Every window of the document now carries its number.
    for (View* v : doc->views())
        if (ChildFrame* f = v->parentFrame()) f->updateTitle();
    return frame;
}

void MultiDocTemplate::initialUpdateFrame(ChildFrame* frame, Document* doc, bool makeVisible)
{
    // A hidden frame needs this too: its view is still used for printing or saving.
    if (View* view = frame->view()) view->onInitialUpdate();
    frame->updateTitle();
    if (!makeVisible) return;
    Application* app = Application::instance();
    if (MainFrame* main = app ? app->mainWindow() : nullptr)
        main->addChildFrame(frame);
    else
        frame->show();
    Q_UNUSED(doc);
}

void MultiDocTemplate::addDocument(Document* doc)
{
    if (!m_documents.contains(doc)) m_documents.append(doc);
    doc->m_template = this;
}

void MultiDocTemplate::removeDocument(Document* doc)
{
    m_documents.removeAll(doc);
    // With the back pointer cleared, the document's destructor will not call here again.
    if (doc->m_template == this) doc->m_template = nullptr;
}

void MultiDocTemplate::setDefaultTitle(Document* doc)
{
    QString name = documentString(DocName);
    if (name.isEmpty()) name = QCoreApplication::translate("fw", "Untitled");
    // The counter only goes up, so closing a document does not free its number: with the name Qn,
    // closing Qn1 still makes the next one Qn2.
    doc->setTitle(name + QString::number(++m_untitledCount));
}

bool MultiDocTemplate::saveAllModified()
{
    // Stops at the first Cancel or failed save; documents saved before that stay saved.
    for (Document* doc : QList<Document*>(m_documents))
        if (!doc->askToSaveChanges()) return false;
    return true;
}

void MultiDocTemplate::closeAllDocuments()
{
    // Loops over a copy, because onCloseDocument takes the document out of m_documents.
    for (Document* doc : QList<Document*>(m_documents)) doc->onCloseDocument();
    m_documents.clear();
}

}  // namespace fw
