#include "framework/menus.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QMenu>
#include <QWidget>

#include "framework/commandupdater.h"
#include "res/resources.h"

namespace fw {
namespace {

// Greyed entries can be highlighted, by the pointer and by the arrow keys, so that they too
// show their prompt in the status bar: what a command does matters most when it cannot be used.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    // Most styles draw no highlight on a greyed entry: a faint one shows where the keys are.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem && (option->state & State_Selected) &&
            !(option->state & State_Enabled)) {
            QColor shade = option->palette.color(QPalette::Active, QPalette::Highlight);
            shade.setAlpha(48);
            painter->fillRect(option->rect, shade);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Qt shows the prompt of an enabled entry only: the menu shows a greyed one's itself.
class GreyedPrompts : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu) return false;
        if (event->type() == QEvent::MouseMove)
            show(menu, menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        else if (event->type() == QEvent::KeyPress)
            // Once the menu has moved its highlight.
            QTimer::singleShot(0, menu, [this, menu] { show(menu, menu->activeAction()); });
        return false;
    }

private:
    void show(QMenu* menu, QAction* action)
    {
        if (!action || action->isEnabled() || action->isSeparator() || action->menu()) return;
        // Status tips stop at a window, and a menu is one: the tip goes to the window it serves.
        QWidget* owner = menu->parentWidget();
        while (qobject_cast<QMenu*>(owner)) owner = owner->parentWidget();
        if (owner) action->showStatusText(owner);
    }
};

QObject* greyedPrompts()
{
    static QPointer<GreyedPrompts> filter;
    if (!filter) filter = new GreyedPrompts(qApp);
    return filter;
}

QStyle* menuStyle()
{
    static QPointer<MenuStyle> style;
    if (!style) {
        style = new MenuStyle;
        style->setParent(qApp);  // goes with the application, after every menu
    }
    return style;
}

QAction* buildEntry(const res::MenuItem& item, QMenu* menu)
{
    auto* action = new QAction(QString::fromUtf8(item.text), menu);
    setCommandId(action, item.id);
    action->setStatusTip(commandPrompt(item.id));
    action->setEnabled(!item.grayed);
    // QMenu shows the text after '\t' as the shortcut column; the keys themselves belong to the
    // accelerator table, not to the menu.
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

QMenu* buildPopup(const res::MenuItem& popup, QWidget* owner, const CommandSender& send,
                  CommandUpdater& updater)
{
    auto* menu = new QMenu(QString::fromUtf8(popup.text), owner);
    menu->setStyle(menuStyle());
    menu->installEventFilter(greyedPrompts());
    for (const res::MenuItem& item : popup.children) {
        switch (item.kind) {
        case res::MenuItem::Separator: menu->addSeparator(); break;
        case res::MenuItem::Popup: menu->addMenu(buildPopup(item, owner, send, updater)); break;
        case res::MenuItem::Command: menu->addAction(buildEntry(item, menu)); break;
        }
    }
    updater.watchMenu(menu);
    // Entries added later (recent files, the window list) are routed the same way.
    QObject::connect(menu, &QMenu::triggered, menu, [send, menu](QAction* action) {
        if (action->parent() != menu) return;  // a nested popup routes its own
        if (const int id = commandId(action)) send(id);
    });
    return menu;
}

QString part(int id, int index) { return res::string(id).section(QLatin1Char('\n'), index, index); }

}  // namespace

QString commandPrompt(int id) { return part(id, 0); }
QString commandTooltip(int id) { return part(id, 1); }

QList<QAction*> buildMenu(int menuId, QWidget* owner, const CommandSender& send,
                          CommandUpdater& updater)
{
    QList<QAction*> top;
    const res::Menu* menu = res::menu(menuId);
    if (!menu) return top;
    for (const res::MenuItem& item : menu->items) {
        if (item.kind == res::MenuItem::Popup) {
            top.append(buildPopup(item, owner, send, updater)->menuAction());
        } else {
            auto* action = new QAction(owner);
            if (item.kind == res::MenuItem::Separator)
                action->setSeparator(true);
            else {
                action->setText(QString::fromUtf8(item.text));
                setCommandId(action, item.id);
                QObject::connect(action, &QAction::triggered, owner,
                                 [send, id = item.id] { send(id); });
            }
            top.append(action);
        }
    }
    return top;
}

QMenu* findPopup(const QList<QAction*>& topLevel, int id)
{
    for (QAction* a : topLevel)
        if (QMenu* m = a->menu(); m && findEntry(m, id)) return m;
    return nullptr;
}

QAction* findEntry(QMenu* menu, int id)
{
    for (QAction* a : menu->actions()) {
        if (commandId(a) == id && !isGeneratedEntry(a)) return a;
        if (QMenu* sub = a->menu())
            if (QAction* found = findEntry(sub, id)) return found;
    }
    return nullptr;
}

AcceleratorSet::AcceleratorSet(int tableId, QWidget* owner, const CommandSender& send,
                               CommandUpdater& updater)
{
    const res::AcceleratorTable* table = res::accelerators(tableId);
    if (!table) return;
    for (const res::Accelerator& entry : table->entries) {
        const auto mods = Qt::KeyboardModifiers(entry.modifiers);
        QList<QKeySequence> keys{QKeySequence(QKeyCombination(mods, Qt::Key(entry.key)))};
        // The keypad's Enter is the same key as Return to a user.
        if (entry.key == Qt::Key_Return)
            keys.append(QKeySequence(QKeyCombination(mods, Qt::Key_Enter)));
        auto* action = new QAction(owner);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        setCommandId(action, entry.command);
        QObject::connect(action, &QAction::triggered, owner,
                         [send, id = entry.command] { send(id); });
        updater.addAction(action);
        m_actions.append(action);
    }
}

AcceleratorSet::~AcceleratorSet() { qDeleteAll(m_actions); }

void AcceleratorSet::attach(QWidget* window) { window->addActions(m_actions); }

void AcceleratorSet::detach(QWidget* window)
{
    for (QAction* a : m_actions) window->removeAction(a);
}

}  // namespace fw
