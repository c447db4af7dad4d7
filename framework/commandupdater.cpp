/*
 * Keeps the state of commands on screen in step with what the command route says. Two paths lead
 * there: an application-wide event filter starts a zero-length timer whose timeout refreshes the
 * registered actions and buttons and then runs the hooks, while a watched menu is refreshed
 * directly as it opens. Both fetch a new route for each pass and ask it about one command id at a
 * time. Ids and the generated mark are stored as dynamic properties on the Qt objects themselves.
 */
#include "framework/commandupdater.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>

#include "framework/commandroute.h"

namespace fw {
namespace {
constexpr char kCommandIdProperty[] = "fw.commandId";
constexpr char kGeneratedProperty[] = "fw.generated";

void apply(QAction* action, const CommandUpdate& u)
{
    action->setEnabled(u.enabled());
    // A check state or text that no handler set is left as it was. Checkable comes first, since
    // only a checkable action can be checked.
    if (u.checkSet()) {
        action->setCheckable(true);
        action->setChecked(u.checked());
    }
    if (u.textSet()) action->setText(u.text());
}
}  // namespace

void markGeneratedEntry(QAction* action) { action->setProperty(kGeneratedProperty, true); }

bool isGeneratedEntry(const QAction* action)
{
    return action->property(kGeneratedProperty).toBool();
}

void setCommandId(QObject* object, int id) { object->setProperty(kCommandIdProperty, id); }

// An object that was never given an id has no such property, and the invalid variant reads as 0.
int commandId(const QObject* object) { return object->property(kCommandIdProperty).toInt(); }

CommandUpdater::CommandUpdater(RouteSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &CommandUpdater::updateNow);
    if (qApp) qApp->installEventFilter(this);
}

CommandUpdater::~CommandUpdater()
{
    if (qApp) qApp->removeEventFilter(this);
}

void CommandUpdater::addAction(QAction* action) { m_actions.emplace_back(action); }

void CommandUpdater::addButton(QAbstractButton* button) { m_buttons.emplace_back(button); }

void CommandUpdater::watchMenu(QMenu* menu)
{
    // With `this` as context, the connection ends when either the updater or the menu is
    // destroyed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
}

void CommandUpdater::addIdleHook(std::function<void()> hook) { m_hooks.push_back(std::move(hook)); }

void CommandUpdater::requestUpdate()
{
    // Events that arrive while the timer is pending share one pass. A single-shot timer has
    // stopped before its slot runs, so an event raised during the pass can schedule another.
    if (!m_timer.isActive()) m_timer.start();
}

void CommandUpdater::updateNow()
{
    const CommandRoute route = m_source();
    for (const QPointer<QAction>& action : m_actions) {
        // The lists do not own their objects: the pointer of a destroyed one turns null, and its
        // entry stays and is skipped.
        if (!action) continue;
        CommandUpdate u(commandId(action));
        route.update(u);
        apply(action, u);
    }
    for (const QPointer<QAbstractButton>& button : m_buttons) {
        if (!button) continue;
        CommandUpdate u(commandId(button));
        route.update(u);
        button->setEnabled(u.enabled());
        // Unlike an action, a button is not made checkable here.
        if (u.checkSet() && button->isCheckable()) button->setChecked(u.checked());
        if (u.textSet()) button->setText(u.text());
    }
    for (const auto& hook : m_hooks) hook();
}

void CommandUpdater::updateMenu(QMenu* menu)
{
    const CommandRoute route = m_source();
    // An update handler may replace entries (the recent-file list does): walk a snapshot and
    // leave the entries it adds as they were made.
    const QList<QAction*> snapshot = menu->actions();
    for (QAction* action : snapshot) {
        const int id = commandId(action);
        if (id == 0 || action->isSeparator() || action->menu() || isGeneratedEntry(action))
            continue;
        if (!menu->actions().contains(action)) continue;
        // The handler also gets the entry and its menu, so it can rebuild the list around it.
        CommandUpdate u(id, action, menu);
        route.update(u);
        apply(action, u);
    }
}

bool CommandUpdater::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the receiver gets the event, so the update is deferred to see the
    // state the event leaves. Nothing is swallowed: the base class returns false.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::ModifiedChange:
    case QEvent::WindowTitleChange: requestUpdate(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace fw
