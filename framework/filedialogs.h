// The Open and Save As dialogs, through a presenter that tests replace. Both list "All Files"
// first, then the document types' file types (MultiDocTemplate::setFileTypes, or the request's
// own). Qt's dialogs confirm before a Save As overwrites a file.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace fw {

struct FileDialogRequest {
    enum Kind { Open, SaveAs };
    FileDialogRequest(Kind kind = Open, QString suggested = {}, QWidget* owner = nullptr)
        : kind(kind), suggested(std::move(suggested)), owner(owner)
    {}

    Kind kind = Open;
    QString suggested;  // Save As: the proposed path
    QWidget* owner = nullptr;
    // The file types listed after "All Files", as Qt name filters ("Text (*.txt)"); empty for
    // those of the application's first document type.
    QStringList types;
    // The type the dialog starts with; empty for "All Files".
    QString type;
    // Where the type the user left selected goes ("All Files" gives an empty string); may be
    // null.
    QString* chosenType = nullptr;
};

// The "All Files" entry, first in every list.
QString allFilesType();

// Returns the chosen path, or an empty string when the user cancelled.
using FileDialogPresenter = std::function<QString(const FileDialogRequest&)>;
FileDialogPresenter setFileDialogPresenter(FileDialogPresenter presenter);

QString askFileName(const FileDialogRequest& request);

// The dialog askFileName shows when no presenter is installed, not yet run: its types, its
// start, and where Qt draws the dialog itself, a detail view with room for a date and a size.
std::unique_ptr<QFileDialog> makeFileDialog(const FileDialogRequest& request);

}  // namespace fw
