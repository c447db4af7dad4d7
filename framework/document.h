// A document: its title, path, modified flag and views, and the virtual operations the
// framework calls to make it new, open it, save it and close it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "framework/archive.h"
#include "framework/commandtarget.h"

namespace fw {

class ChildFrame;
class MultiDocTemplate;
class View;

class Document : public QObject, public CommandTarget {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    Document();
    ~Document() override;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const QString& pathName() const { return m_path; }
    // Makes `path` the document's file, its file name the title, and (when asked) puts it at
    // the front of the recent-file list.
    void setPathName(const QString& path, bool addToRecentFiles = true);

    bool isModified() const { return m_modified; }
    void setModified(bool modified = true);

    MultiDocTemplate* docTemplate() const { return m_template; }
    const QList<View*>& views() const { return m_views; }
    View* firstView() const { return m_views.value(0); }
    void addView(View* view);
    void removeView(View* view);
    void updateAllViews(View* sender = nullptr);

    // Overridables. New: empty contents, not modified. Open: read the file and load it through
    // serialize(). Save: store through serialize() and write the file atomically. Close: close
    // every window of the document and delete it.
    virtual bool onNewDocument();
    virtual bool onOpenDocument(const QString& path);
    virtual bool onSaveDocument(const QString& path);
    virtual void onCloseDocument();
    virtual void deleteContents();
    virtual void serialize(Archive& archive);

    // Asks "Save changes to <title>?" if modified: Yes saves (false if that fails), No goes on,
    // Cancel gives false.
    virtual bool askToSaveChanges();
    // Whether `frame` may close: asks to save when it shows the document's last view.
    virtual bool canCloseFrame(ChildFrame* frame);

    // Saves to `path`, or asks for a name when it is empty; `replace` makes the new name the
    // document's own. False when cancelled or failed.
    bool doSave(const QString& path, bool replace = true);
    bool doFileSave();
    bool isClosing() const { return m_closing; }

    void onFileClose();
    void onFileSave();
    void onFileSaveAs();

signals:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);

private:
    friend class MultiDocTemplate;
    MultiDocTemplate* m_template = nullptr;
    QString m_title;
    QString m_path;
    bool m_modified = false;
    bool m_closing = false;
    QList<View*> m_views;
};

}  // namespace fw
