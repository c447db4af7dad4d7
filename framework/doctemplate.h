// A document type: one resource id (menu, icon and document string), the run-time classes of
// its document, child frame and view, and the resources used while an item is active in place.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

namespace fw {

class ChildFrame;
class Document;
struct RuntimeClass;

class MultiDocTemplate {
public:
    // The seven fields of the document string, in order.
    enum DocStringIndex {
        WindowTitle,
        DocName,  // new documents are titled with it and a counter: Qn1, Qn2, ...
        FileNewName,
        FilterName,
        FilterExt,
        RegFileTypeId,
        RegFileTypeName,
    };

    MultiDocTemplate(int resourceId, const RuntimeClass& documentClass,
                     const RuntimeClass& frameClass, const RuntimeClass& viewClass);
    virtual ~MultiDocTemplate();
    MultiDocTemplate(const MultiDocTemplate&) = delete;
    MultiDocTemplate& operator=(const MultiDocTemplate&) = delete;

    int resourceId() const { return m_resourceId; }
    QString documentString(DocStringIndex index) const { return m_fields.value(index); }
    QIcon icon() const;

    void setContainerResources(int resourceId) { m_containerId = resourceId; }
    int containerResourceId() const { return m_containerId; }  // 0 when none was given

    // The file types its documents are read from and saved as, as Qt name filters
    // ("Text (*.txt)"); Open and Save As list them after "All Files".
    void setFileTypes(const QStringList& types) { m_fileTypes = types; }
    const QStringList& fileTypes() const { return m_fileTypes; }

    // A new document (empty path) or the file at `path`, with its window: in the main frame's
    // window area when visible, else a hidden window that only holds the view (printing and
    // saving from the command line). Null when that fails; then no window is left behind.
    Document* openDocumentFile(const QString& path, bool makeVisible = true);
    // The file at `path` in a document with no window, for a job that only writes it again
    // (saving from the command line): no view takes the text, so nothing lays it out. Null
    // when reading fails; the reason was shown.
    Document* openDocumentFileWithoutWindow(const QString& path);

    // Another window on `doc` ("New Window").
    ChildFrame* createNewFrame(Document* doc);
    void initialUpdateFrame(ChildFrame* frame, Document* doc, bool makeVisible = true);

    const QList<Document*>& documents() const { return m_documents; }
    void addDocument(Document* doc);
    void removeDocument(Document* doc);
    void setDefaultTitle(Document* doc);  // "Qn" + the next number

    bool saveAllModified();  // false when the user cancelled
    void closeAllDocuments();

private:
    Document* createDocument();
    Document* createDocumentOrSay();  // null after telling the user it could not be made
    ChildFrame* createFrame(Document* doc);

    int m_resourceId;
    const RuntimeClass& m_documentClass;
    const RuntimeClass& m_frameClass;
    const RuntimeClass& m_viewClass;
    int m_containerId = 0;
    QStringList m_fields;
    QStringList m_fileTypes;
    int m_untitledCount = 0;
    QList<Document*> m_documents;
};

}  // namespace fw
