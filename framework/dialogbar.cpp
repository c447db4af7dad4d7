#include "framework/dialogbar.h"

#include <algorithm>

#include <QAbstractButton>
#include <QToolButton>

#include "framework/commandupdater.h"
#include "framework/mdiframe.h"
#include "framework/menus.h"
#include "res/resources.h"

namespace fw {

DialogBar::DialogBar()
{
    setMovable(false);
    setFloatable(false);
}

bool DialogBar::create(MainFrame* parent, int templateId, std::uint32_t style, int id)
{
    const res::DialogTemplate* tmpl = res::dialog(templateId);
    if (!parent || !tmpl) return false;
    m_id = id;
    m_barStyle = (style & 0xFFFF) | CBRS_HIDE_INPLACE;
    setObjectName(QStringLiteral("dialogbar-%1").arg(id));
    // Its title is the name that assistive technology reads.
    setWindowTitle(tr("Button bar"));
    setAccessibleDescription(tr("Command buttons at the top of the main window"));
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
    m_panel = new QWidget(this);
    const QSize size = buildDialogControls(
        *tmpl, m_panel, [parent](int command) { parent->executeCommand(command); }, m_controls);
    // As wide as its controls and the template's left margin again on their right: the rest
    // of the template's width is empty, and a band that held it would crowd out the others on
    // a narrow or high-density screen.
    int right = 0, left = size.width();
    for (const BuiltControl& c : m_controls) {
        right = std::max(right, c.widget->geometry().right() + 1);
        left = std::min(left, c.widget->geometry().left());
    }
    m_panel->setFixedSize(
        m_controls.empty() ? size : QSize(std::min(size.width(), right + left), size.height()));
    addWidget(m_panel);
    for (const BuiltControl& c : m_controls) {
        if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
            setCommandId(button, c.id);
            // Named by its text; the bar shows no prompt, but assistive technology reads one.
            button->setAccessibleDescription(commandPrompt(c.id));
            // Reached with Tab and pressed with Space; a click leaves the focus in the document.
            button->setFocusPolicy(Qt::TabFocus);
            parent->commandUpdater().addButton(button);
        }
    }
    const Qt::ToolBarArea area =
        style & CBRS_ALIGN_BOTTOM ? Qt::BottomToolBarArea : Qt::TopToolBarArea;
    setAllowedAreas(area);
    parent->addToolBar(area, this);
    parent->registerControlBar(this);
    return true;
}

QWidget* DialogBar::control(int id) const
{
    for (const BuiltControl& c : m_controls)
        if (c.id == id) return c.widget;
    return nullptr;
}

}  // namespace fw
