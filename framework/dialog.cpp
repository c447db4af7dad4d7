/*
 * Builds a dialog's controls once from its template and turns button presses into results.
 * runModal builds them, lets onInitDialog fill them and then enters the event loop. OK and Cancel
 * leave that loop through done with their own ids; other buttons go to the command map.
 */
#include "framework/dialog.h"

#include "framework/application.h"
#include "framework/barstyles.h"
#include "framework/mdiframe.h"
#include "res/resources.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(Dialog, CommandTarget)

namespace {
QWidget* defaultOwner()
{
    Application* app = Application::instance();
    return app ? app->mainWindow() : nullptr;
}

}  // namespace

Dialog::Dialog(int templateId, QWidget* parent)
    : QDialog(parent ? parent : defaultOwner()), m_templateId(templateId)
{}

bool Dialog::createControls()
{
    // runModal calls this even after an explicit createControls, so a second call must not build
    // the controls again.
    if (m_built) return true;
    const res::DialogTemplate* tmpl = res::dialog(m_templateId);
    if (!tmpl) return false;
    setWindowFlags(titleBarFlags(tmpl->style, Qt::Dialog));
    setWindowTitle(QString::fromUtf8(tmpl->caption));
    const QSize size = buildDialogControls(
        *tmpl, this,
        [this](int id) {
            if (id == IDOK)
                onOK();
            else if (id == IDCANCEL)
                onCancel();
            else
                onButton(id);
        },
        m_controls);
    // A modal frame does not resize.
    setFixedSize(size);
    m_built = true;
    return true;
}

int Dialog::runModal()
{
    if (!createControls()) return -1;
    // False from onInitDialog counts as Cancel, and the dialog is never shown.
    if (!onInitDialog()) return IDCANCEL;
    return exec();
}

QWidget* Dialog::control(int id) const
{
    for (const BuiltControl& c : m_controls)
        if (c.id == id) return c.widget;
    return nullptr;
}

bool Dialog::onInitDialog()
{
    exchangeData(false);
    return true;
}

void Dialog::exchangeData(bool) {}

void Dialog::onOK()
{
    exchangeData(true);
    done(IDOK);
}

void Dialog::onCancel() { done(IDCANCEL); }

void Dialog::onButton(int id) { handleCommand(id); }

// QDialog's own reject would end with 0; going through onCancel gives IDCANCEL and honours
// overrides.
void Dialog::reject() { onCancel(); }

}  // namespace fw
