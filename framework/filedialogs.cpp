/*
 * Builds and runs the file dialogs and gives back the chosen path. askFileName() passes the
 * request to the installed presenter if there is one; otherwise makeFileDialog() turns the request
 * into a QFileDialog, which is run modally and then read out. The presenter is one function for
 * the whole process, swapped by setFileDialogPresenter().
 */
#include "framework/filedialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>

#include "framework/application.h"
#include "framework/doctemplate.h"

namespace fw {
namespace {
FileDialogPresenter& presenter()
{
    static FileDialogPresenter current;
    return current;
}

QString tr(const char* text) { return QCoreApplication::translate("fw::FileDialog", text); }

// The request's own types come first, then those of the first template. With no application or no
// template the list is empty and "All Files" stands alone.
QStringList typesOf(const FileDialogRequest& request)
{
    if (!request.types.isEmpty()) return request.types;
    Application* app = Application::instance();
    if (!app || app->documentTemplates().empty()) return {};
    return app->documentTemplates().front()->fileTypes();
}

// Qt's own dialog opens its columns at widths made for a short name: a date in the locale's
// format and a size in megabytes get cut. Each gets room for its widest likely text.
void widenColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;  // the desktop's own dialog
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    const int padding = 3 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view) +
                        view->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, view);
    // Day, month, hour and minute all have two digits here, so formats without leading zeros reach
    // their full length too.
    const QString date =
        QLocale().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    const QString size = QLocale().formattedDataSize(999'900'000);
    // A column only grows: one that is wide enough, or that this header lacks, is left alone. The
    // caption is measured too, since it may be longer than the sample.
    auto widen = [&](int column, const QString& sample) {
        if (column >= header->count()) return;
        const int wanted =
            std::max(metrics.horizontalAdvance(sample),
                     metrics.horizontalAdvance(
                         view->model()->headerData(column, Qt::Horizontal).toString())) +
            padding;
        if (header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
    };
    widen(1, size);
    widen(2, QCoreApplication::translate("fw", "Folder"));  // the kind column: "Folder", "txt File"
    widen(3, date);
    int columns = 0;
    for (int i = 0; i < header->count(); ++i) columns += header->sectionSize(i);
    const int nameWidth =
        std::max(metrics.horizontalAdvance(QLatin1Char('M')) * 16, header->sectionSize(0));
    header->resizeSection(0, nameWidth);
    const int wide = columns - header->sectionSize(0) + nameWidth + 2 * view->frameWidth() +
                     view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // The dialog grows to show every column, as far as its screen allows.
    const int extra = dialog.sizeHint().width() - view->sizeHint().width();
    // `extra` is what the dialog needs beside the list; a negative difference counts as none. The
    // dialog is not made narrower than it is.
    dialog.resize(std::max(dialog.width(), wide + std::max(0, extra)), dialog.height());
}
}  // namespace

QString allFilesType() { return tr("All Files (*)"); }

FileDialogPresenter setFileDialogPresenter(FileDialogPresenter p)
{
    FileDialogPresenter previous = std::move(presenter());
    presenter() = std::move(p);
    return previous;
}

std::unique_ptr<QFileDialog> makeFileDialog(const FileDialogRequest& request)
{
    const bool open = request.kind == FileDialogRequest::Open;
    auto dialog = std::make_unique<QFileDialog>(request.owner, open ? tr("Open") : tr("Save As"));
    dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters(QStringList{allFilesType()} + typesOf(request));
    // Without a type the first filter, "All Files", stays selected.
    if (!request.type.isEmpty()) dialog->selectNameFilter(request.type);
    if (!open) {
        // A name typed without a suffix takes the chosen type's ("All Files" adds none).
        auto followType = [dialog = dialog.get()](const QString& type) {
            // "Text (*.txt)" gives "txt"; of several patterns, as in "(*.htm *.html)", the first
            // counts. "(*)" has no dot and does not match, which clears the suffix.
            static const QRegularExpression suffix(QStringLiteral("\\(\\*\\.(\\w+)"));
            const QRegularExpressionMatch m = suffix.match(type);
            dialog->setDefaultSuffix(m.hasMatch() ? m.captured(1) : QString());
        };
        // Applied once by hand for the starting filter; the signal then reports later choices. The
        // dialog is also the connection's context, so the pointer captured lasts as long as the
        // connection.
        followType(dialog->selectedNameFilter());
        QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(), followType);
    }
    dialog->setViewMode(QFileDialog::Detail);
    if (!request.suggested.isEmpty()) dialog->selectFile(request.suggested);
    widenColumns(*dialog);
    return dialog;
}

QString askFileName(const FileDialogRequest& request)
{
    // A presenter has to fill chosenType itself, as nothing below runs for it.
    if (presenter()) return presenter()(request);
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    // Written only after the user accepted; a cancelled dialog leaves the caller's value alone.
    if (request.chosenType) {
        const QString type = dialog->selectedNameFilter();
        *request.chosenType = type == allFilesType() ? QString() : type;
    }
    return dialog->selectedFiles().constFirst();
}

}  // namespace fw
