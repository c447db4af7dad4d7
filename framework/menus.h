// Menus and accelerator tables built from the resource tables. Every entry and accelerator is a
// QAction carrying its command id; triggering one sends the command to `send`.
#pragma once

#include <functional>
#include <memory>

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace fw {

class CommandUpdater;
using CommandSender = std::function<void(int id)>;

// The top level of menu `menuId`: one action per popup (its menuAction()) and per top-level
// separator, in resource order; empty when the menu does not exist. Entries show their shortcut
// text (after '\t') and carry the command's prompt as status tip; popups are updated by
// `updater` as they open.
QList<QAction*> buildMenu(int menuId, QWidget* owner, const CommandSender& send,
                          CommandUpdater& updater);

// The popup among `topLevel` that holds command `id`, or null.
QMenu* findPopup(const QList<QAction*>& topLevel, int id);
// The entry for command `id` in `menu`, or null.
QAction* findEntry(QMenu* menu, int id);

// The prompt of a command (status bar) and its tooltip: the two parts of its string.
QString commandPrompt(int id);
QString commandTooltip(int id);

// The keys of one accelerator table, active while attached to a window.
class AcceleratorSet {
public:
    // Empty when table `tableId` does not exist.
    AcceleratorSet(int tableId, QWidget* owner, const CommandSender& send, CommandUpdater& updater);
    ~AcceleratorSet();
    bool isEmpty() const { return m_actions.isEmpty(); }
    const QList<QAction*>& actions() const { return m_actions; }
    void attach(QWidget* window);
    void detach(QWidget* window);

private:
    QList<QAction*> m_actions;
};

}  // namespace fw
