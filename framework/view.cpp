/*
 * Gives views a shared base for their place in a frame, their content widget, their detachment
 * from the document and their printing. onFilePrint() prepares the job, then runs the begin, print
 * and end hooks in that order; the preview runs the same three hooks for each repaint but skips
 * the preparation. Derived views override the hooks, and a view that overrides none of them prints
 * a scaled picture of itself. Print jobs and previews share the application's one printer.
 */
#include "framework/view.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework/document.h"
#include "framework/mdichild.h"
#include "framework/messagebox.h"
#include "res/resource.h"
#include "res/resources.h"

namespace fw {

// Type information only: the record has no factory, so a plain view cannot be created from it.
FW_IMPLEMENT_DYNAMIC(View, CommandTarget)

View::View(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Overrides in derived classes are out of reach by now, so onDestroy() runs here as this class's
// empty version. A derived view that needs its own clean-up must have destroyView() called
// earlier, while it is still whole.
View::~View() { destroyView(); }

ChildFrame* View::parentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<ChildFrame*>(w)) return frame;
    return nullptr;
}

// Goes through the virtual change handler with no sender, so a view that overrides only
// onDocumentChanged() also gets its first fill.
void View::onInitialUpdate() { onDocumentChanged(nullptr); }

void View::onDocumentChanged(View*) { update(); }

void View::onDestroy() {}

void View::destroyView()
{
    if (m_destroyed) return;
    // Set before the hook runs, so a nested call, or the later one from the destructor, returns at
    // once and the view leaves its document only once.
    m_destroyed = true;
    onDestroy();
    if (m_document) m_document->removeView(this);
}

void View::setContentWidget(QWidget* widget)
{
    if (m_content) {
        layout()->removeWidget(m_content);
        // Deletion waits for the event loop, so a handler of the old widget that is still running
        // can finish.
        m_content->deleteLater();
    }
    m_content = widget;
    if (widget) {
        layout()->addWidget(widget);
        setFocusProxy(widget);
        if (widget->accessibleDescription().isEmpty())
            widget->setAccessibleDescription(tr("The document"));
    }
}

bool View::onPreparePrinting(PrintInfo& info) { return doPreparePrinting(info); }

// False means that nothing is to be printed and that the user already knows: either the dialog was
// cancelled or the message about the missing printer was shown.
bool View::doPreparePrinting(PrintInfo& info)
{
    QPrinter& printer = applicationPrinter();
    if (info.preview) return true;
    if (info.directPrint) {
        if (printerAvailable(printer)) return true;
        // The message names a saved document by its path, an unsaved one by its title, and a view
        // without a document in general words.
        const QString what = !m_document ? QCoreApplication::translate("fw", "the document")
                             : m_document->pathName().isEmpty()
                                 ? m_document->title()
                                 : QDir::toNativeSeparators(m_document->pathName());
        messageBox(QCoreApplication::translate("fw", "Cannot print \"%1\": there is no printer to "
                                                     "print on. Set one up in the system's "
                                                     "printer settings.")
                       .arg(what),
                   MessageButtons::Ok, MessageIcon::Error);
        return false;
    }
    QPrintDialog dialog(&printer, window());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The page numbers are copied only when the user chose a range; otherwise the info keeps its
    // defaults.
    if (printer.printRange() == QPrinter::PageRange) {
        info.fromPage = printer.fromPage();
        info.toPage = printer.toPage();
    }
    return true;
}

void View::onBeginPrinting(QPrinter&, PrintInfo&) {}

bool View::onPrint(QPrinter& printer, PrintInfo&)
{
    // Without a printable model of its own, a view prints what it shows, scaled to the page.
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller ratio fits the whole view on the page without distortion: an 800 x 600 view on a
    // 4800 x 6600 pixel page gives min(6, 11) = 6. A view of zero width or height counts as 1,
    // which avoids dividing by zero.
    const qreal scale =
        std::min(page.width() / std::max(1, width()), page.height() / std::max(1, height()));
    painter.scale(scale, scale);
    render(&painter);
    return painter.end();
}

void View::onEndPrinting(QPrinter&, PrintInfo&) {}

void View::onFilePrint(int commandId)
{
    // Cleared first, so a print that is cancelled or refused during preparation also counts as not
    // done.
    m_lastPrintOk = false;
    PrintInfo info;
    info.directPrint = commandId == ID_FILE_PRINT_DIRECT;
    if (!onPreparePrinting(info)) return;
    QPrinter& printer = applicationPrinter();
    onBeginPrinting(printer, info);
    m_lastPrintOk = onPrint(printer, info);
    // Runs after a failed print too, so whatever onBeginPrinting() set up can be released there,
    // before the message box holds things up.
    onEndPrinting(printer, info);
    if (!m_lastPrintOk) {
        QString message = tr("Printing on %1 failed.").arg(printTargetName(printer));
        if (!info.error.isEmpty()) message += QLatin1Char(' ') + info.error;
        messageBox(message, MessageButtons::Ok, MessageIcon::Error);
    }
}

void View::onFilePrintPreview()
{
    QPrintPreviewDialog preview(&applicationPrinter(), window());
    // The preview stands in for the main window while it is open: give it the same room.
    if (QWidget* main = window(); main && main->isVisible())
        preview.resize(main->size());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        preview.resize(screen->availableSize() * 4 / 5);
    // Escape closes it, and so does a Close button on its toolbar.
    if (auto* bar = preview.findChild<QToolBar*>()) {
        // The string holds the status prompt and the tooltip, separated by a newline: "Close
        // it\nClose" gives "Close it" and "Close". Without a newline the tooltip part is empty.
        const QString prompt = res::string(AFX_IDS_PREVIEW_CLOSE);
        QAction* close = bar->addAction(tr("&Close"), &preview, &QDialog::reject);
        close->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        close->setToolTip(prompt.section(QLatin1Char('\n'), 1, 1));
        close->setObjectName(QStringLiteral("previewClose"));
    }
    // The dialog asks for the pages again when its settings change, so each request starts with a
    // fresh PrintInfo and runs the full sequence of hooks on the printer it is handed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        PrintInfo info;
        info.preview = true;
        onBeginPrinting(*printer, info);
        onPrint(*printer, info);
        onEndPrinting(*printer, info);
    });
    preview.exec();
}

}  // namespace fw
