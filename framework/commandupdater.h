// The idle-time update of every menu entry, accelerator, toolbar button and button-bar button:
// each is enabled while a target on the command route handles its command (an update handler
// may decide instead) and disabled otherwise. Menus are updated as they open; the rest once the
// event queue has drained after input, focus or window changes.
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractButton;
class QAction;
class QMenu;

namespace fw {

class CommandRoute;

// The command id that an action or button sends (0 when it sends none).
void setCommandId(QObject* object, int id);
int commandId(const QObject* object);

// Menu entries made at run time from a list (recent files, open windows): the menu update
// leaves them alone, since the handler that made them keeps them current.
void markGeneratedEntry(QAction* action);
bool isGeneratedEntry(const QAction* action);

class CommandUpdater : public QObject {
    Q_OBJECT
public:
    using RouteSource = std::function<CommandRoute()>;
    explicit CommandUpdater(RouteSource source, QObject* parent = nullptr);
    ~CommandUpdater() override;

    void addAction(QAction* action);  // accelerators and toolbar buttons
    void addButton(QAbstractButton* button);
    void watchMenu(QMenu* menu);  // updated each time it is about to show

    // Extra work for every idle pass (the status bar's lock indicators use it).
    void addIdleHook(std::function<void()> hook);

    void requestUpdate();  // coalesced: runs once the event queue is empty
    void updateNow();      // actions, buttons and hooks, at once
    void updateMenu(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RouteSource m_source;
    std::vector<QPointer<QAction>> m_actions;
    std::vector<QPointer<QAbstractButton>> m_buttons;
    std::vector<std::function<void()>> m_hooks;
    QTimer m_timer;
};

}  // namespace fw
