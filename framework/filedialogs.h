// The Open and Save As dialogs, offering "All Files (*)" only, through a presenter that tests
// replace. Qt's dialogs confirm before a Save As overwrites a file.
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace fw {

struct FileDialogRequest {
    enum Kind { Open, SaveAs };
    Kind kind = Open;
    QString suggested;  // Save As: the proposed path
    QWidget* owner = nullptr;
};

// Returns the chosen path, or an empty string when the user cancelled.
using FileDialogPresenter = std::function<QString(const FileDialogRequest&)>;
FileDialogPresenter setFileDialogPresenter(FileDialogPresenter presenter);

QString askFileName(const FileDialogRequest& request);

}  // namespace fw
