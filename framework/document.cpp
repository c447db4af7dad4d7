#include "framework/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/doctemplate.h"
#include "framework/filedialogs.h"
#include "framework/mainframe.h"
#include "framework/messagebox.h"
#include "framework/view.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(Document, CommandTarget)

FW_BEGIN_COMMAND_MAP(Document, CommandTarget)
    onCommand<&Document::onFileClose>(ID_FILE_CLOSE),
    onCommand<&Document::onFileSave>(ID_FILE_SAVE),
    onCommand<&Document::onFileSaveAs>(ID_FILE_SAVE_AS),
FW_END_COMMAND_MAP()

namespace {
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString sentence(QString reason) {
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    return reason;
}

void reportFileError(const char* verb, const QString& path, const QString& reason) {
    messageBox(QStringLiteral("Cannot %1 \"%2\": %3")
                   .arg(QLatin1String(verb), shown(path), sentence(reason)),
               MessageButtons::Ok, MessageIcon::Error);
}
}  // namespace

Document::Document() = default;

Document::~Document() {
    if (m_template) m_template->removeDocument(this);
}

void Document::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    for (View* v : m_views)
        if (ChildFrame* f = v->parentFrame()) f->updateTitle();
    emit titleChanged(title);
}

void Document::setPathName(const QString& path, bool addToRecentFiles) {
    m_path = QFileInfo(path).absoluteFilePath();
    setTitle(QFileInfo(path).fileName());
    if (addToRecentFiles)
        if (Application* app = Application::instance()) app->addToRecentFileList(m_path);
}

void Document::setModified(bool modified) {
    if (modified == m_modified) return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::addView(View* view) {
    if (m_views.contains(view)) return;
    m_views.append(view);
    view->m_document = this;
}

void Document::removeView(View* view) {
    m_views.removeAll(view);
    if (view->m_document == this) view->m_document = nullptr;
}

void Document::updateAllViews(View* sender) {
    for (View* v : m_views)
        if (v != sender) v->onDocumentChanged(sender);
}

bool Document::onNewDocument() {
    deleteContents();
    m_path.clear();
    setModified(false);
    return true;
}

bool Document::onOpenDocument(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        reportFileError("open", path, QStringLiteral("it is a folder"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportFileError("open", path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reportFileError("read", path, file.errorString());
        return false;
    }
    deleteContents();
    Archive archive(Archive::Load, info.absoluteFilePath(), std::move(bytes));
    serialize(archive);
    if (archive.failed()) {
        deleteContents();
        reportFileError("read", path, archive.error());
        return false;
    }
    setModified(false);
    return true;
}

bool Document::onSaveDocument(const QString& path) {
    Archive archive(Archive::Store, QFileInfo(path).absoluteFilePath());
    serialize(archive);
    if (archive.failed()) {
        reportFileError("save", path, archive.error());
        return false;
    }
    // Written beside the old file and renamed over it only when complete: a failed save leaves
    // the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive.bytes()) != archive.bytes().size() ||
        !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        reportFileError("save", path, reason);
        return false;
    }
    setModified(false);
    return true;
}

void Document::onCloseDocument() {
    m_closing = true;
    // Closing a frame removes its view from the list.
    const QList<View*> views = m_views;
    for (View* v : views) {
        if (ChildFrame* f = v->parentFrame()) f->closeFrame();
        else removeView(v);
    }
    m_views.clear();
    deleteContents();
    if (m_template) m_template->removeDocument(this);
    deleteLater();
}

void Document::deleteContents() {}

void Document::serialize(Archive&) {}

bool Document::askToSaveChanges() {
    if (!m_modified) return true;
    const int answer = messageBox(QStringLiteral("Save changes to %1?").arg(m_title),
                                  MessageButtons::YesNoCancel, MessageIcon::Question);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    return doFileSave();
}

bool Document::canCloseFrame(ChildFrame* frame) {
    for (View* v : m_views)
        if (v->parentFrame() != frame) return true;  // another window still shows the document
    return askToSaveChanges();
}

bool Document::doSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        QString suggested = m_path;
        if (suggested.isEmpty()) suggested = QDir::current().filePath(m_title);
        Application* app = Application::instance();
        target = askFileName({FileDialogRequest::SaveAs, suggested,
                              app ? app->mainWindow() : nullptr});
        if (target.isEmpty()) return false;
    }
    if (!onSaveDocument(target)) return false;
    if (replace) setPathName(target);
    return true;
}

bool Document::doFileSave() {
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || (info.exists() && !info.isWritable())) return doSave(QString());
    return doSave(m_path);
}

void Document::onFileClose() {
    if (!askToSaveChanges()) return;
    onCloseDocument();
}

void Document::onFileSave() { doFileSave(); }

void Document::onFileSaveAs() { doSave(QString()); }

}  // namespace fw
