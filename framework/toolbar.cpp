/*
 * Turns a toolbar resource and its image strip into buttons that send their command ids to the
 * main frame. create() has to run before loadButtons(), because it stores the frame that executes
 * the commands and whose updater receives each action. loadButtons() makes the actions, then
 * applyButtonLook() and setBarStyle() dress the resulting buttons. The stored bar style goes on
 * deciding at run time, in eventFilter(), whether tooltips appear.
 */
#include "framework/toolbar.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include "framework/commandupdater.h"
#include "framework/mdiframe.h"
#include "framework/menus.h"
#include "res/resources.h"

namespace fw {
namespace {
// The bitmap's ground; it stands for the button face, so it becomes transparent.
constexpr QRgb kButtonFace = qRgb(192, 192, 192);

// Button `index` of a strip of `size` images, its ground transparent.
QImage buttonFace(const QImage& strip, int index, QSize size)
{
    // The conversion to ARGB32 comes first because the strip's own format may have no alpha
    // channel to hold the transparent pixels.
    QImage face = strip.copy(index * size.width(), 0, size.width(), size.height())
                      .convertToFormat(QImage::Format_ARGB32);
    // Only an exact, fully opaque match of the ground colour is cleared; a grey of 191 or 193
    // stays as drawn.
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (face.pixel(x, y) == kButtonFace) face.setPixel(x, y, qRgba(0, 0, 0, 0));
    return face;
}

// The first matching bit wins in the order bottom, left, right; a style with none of them docks at
// the top.
Qt::ToolBarArea areaFor(std::uint32_t style)
{
    if (style & CBRS_ALIGN_BOTTOM) return Qt::BottomToolBarArea;
    if (style & CBRS_ALIGN_LEFT) return Qt::LeftToolBarArea;
    if (style & CBRS_ALIGN_RIGHT) return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}
}  // namespace

ToolBar::ToolBar()
{
    setMovable(false);
    setFloatable(false);
}

bool ToolBar::create(MainFrame* parent, std::uint32_t controlStyle, std::uint32_t style,
                     QMargins borders, int id)
{
    if (!parent) return false;
    m_frame = parent;
    m_id = id;
    m_controlStyle = controlStyle;
    // The in-place hiding flag is added whatever the caller passed, and bits above the low 16 are
    // dropped.
    m_barStyle = (style & 0xFFFF) | CBRS_HIDE_INPLACE;
    setObjectName(QStringLiteral("toolbar-%1").arg(id));
    setWindowTitle(tr("Toolbar"));
    // Assistive technology reads a toolbar's title as its name.
    setAccessibleDescription(tr("Buttons for frequent commands"));
    // Qt's own overflow button has no command behind it, so it is found by Qt's internal object
    // name and skipped if absent.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
    setContentsMargins(borders);
    // The only allowed area is the one the style asks for.
    setAllowedAreas(Qt::ToolBarAreas(areaFor(style)));
    parent->addToolBar(areaFor(style), this);
    parent->registerControlBar(this);
    setVisible(style & WS_VISIBLE);
    return true;
}

bool ToolBar::loadButtons(int resourceId)
{
    const res::ToolBarResource* resource = res::toolBar(resourceId);
    const QImage strip = res::bitmap(resourceId);
    // Drawn at twice the size for screens of two device pixels per pixel (none: Qt scales).
    const QImage doubled = res::bitmap(resourceId, 2);
    // Everything that can fail is tested before clear(), so a failed load keeps the present
    // buttons. The double-size strip is optional and not tested here.
    if (!resource || strip.isNull() || !m_frame) return false;
    const int w = resource->buttonWidth, h = resource->buttonHeight;
    setIconSize(QSize(w, h));
    clear();
    // Counts images, not items: separators take no picture in the strip. With items {A, 0, B} and
    // 16-pixel buttons, B is image 1 and is cut at x = 16, or at x = 32 from the doubled strip.
    int image = 0;
    for (int id : resource->items) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        QIcon icon(QPixmap::fromImage(buttonFace(strip, image, QSize(w, h))));
        if (!doubled.isNull())
            icon.addPixmap(QPixmap::fromImage(buttonFace(doubled, image, QSize(2 * w, 2 * h))));
        ++image;
        QAction* action = addAction(icon, commandTooltip(id));
        setCommandId(action, id);
        // triggered fires on the user's activation but not on setChecked(), so updating a button's
        // checked state does not run its command.
        connect(action, &QAction::triggered, this, [this, id] { m_frame->executeCommand(id); });
        m_frame->commandUpdater().addAction(action);
    }
    // Must follow the loop: the button widgets exist only once their actions have been added.
    applyButtonLook();
    // Reapplies the current style so that the new actions get their tooltips and status tips.
    setBarStyle(m_barStyle);
    return true;
}

QAction* ToolBar::buttonFor(int commandId) const
{
    for (QAction* a : actions())
        if (fw::commandId(a) == commandId) return a;
    return nullptr;
}

void ToolBar::applyButtonLook()
{
    for (QAction* a : actions()) {
        // Separators have no QToolButton, so the cast skips them.
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(a))) {
            button->setAutoRaise(m_controlStyle & TBSTYLE_FLAT);
            button->installEventFilter(this);
            // Named whatever the bar style: the tooltip is the button's name, the prompt says more.
            const int id = commandId(a);
            const QString tip = commandTooltip(id), prompt = commandPrompt(id);
            button->setAccessibleName(!tip.isEmpty()      ? tip
                                      : !prompt.isEmpty() ? prompt
                                                          : tr("Command %1").arg(id));
            button->setAccessibleDescription(prompt);
        }
    }
}

void ToolBar::setBarStyle(std::uint32_t style)
{
    ControlBar::setBarStyle(style);
    for (QAction* a : actions()) {
        const int id = commandId(a);
        // Separators carry no command id and have no tip to set.
        if (!id) continue;
        a->setToolTip(commandTooltip(id));
        // Without CBRS_FLYBY the status tip is emptied, so switching the flag off also removes
        // prompts set earlier.
        a->setStatusTip(style & CBRS_FLYBY ? commandPrompt(id) : QString());
    }
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Tooltips only with CBRS_TOOLTIPS, and never an empty one (Qt would show the text).
    if (event->type() == QEvent::ToolTip) {
        auto* button = qobject_cast<QToolButton*>(watched);
        QAction* action = button ? button->defaultAction() : nullptr;
        // Returning true swallows the event, so Qt shows no tooltip; other events go on to
        // QToolBar.
        if (!(m_barStyle & CBRS_TOOLTIPS) || !action || commandTooltip(commandId(action)).isEmpty())
            return true;
    }
    return QToolBar::eventFilter(watched, event);
}

}  // namespace fw
