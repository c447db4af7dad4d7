#include "framework/filedialogs.h"

#include <QFileDialog>

namespace fw {
namespace {
FileDialogPresenter& presenter() {
    static FileDialogPresenter current;
    return current;
}

const QString kFilter = QStringLiteral("All Files (*)");
}  // namespace

FileDialogPresenter setFileDialogPresenter(FileDialogPresenter p) {
    FileDialogPresenter previous = std::move(presenter());
    presenter() = std::move(p);
    return previous;
}

QString askFileName(const FileDialogRequest& request) {
    if (presenter()) return presenter()(request);
    if (request.kind == FileDialogRequest::Open)
        return QFileDialog::getOpenFileName(request.owner, QStringLiteral("Open"), QString(), kFilter);
    return QFileDialog::getSaveFileName(request.owner, QStringLiteral("Save As"), request.suggested,
                                        kFilter);
}

}  // namespace fw
