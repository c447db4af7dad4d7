// The main window: menus, accelerators, icon and title from one resource id, a window area of
// real sub-windows (one per document window), the control bars, and the menu bar that follows
// what is active: the main menu with no document window, the document type's menu with one, and
// the container menu merged with an in-place object's menus while one is active.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QList>
#include <QMainWindow>

#include "framework/barstyles.h"
#include "framework/commandroute.h"
#include "framework/commandtarget.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMimeData;

namespace fw {

class AcceleratorSet;
class ChildFrame;
class CommandUpdater;
class ControlBar;
class Document;
class View;

class MainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    MainFrame();
    ~MainFrame() override;

    // Menu, accelerators, icon and title (string `resourceId`), then onCreate(). False when the
    // menu is missing or onCreate() returns -1; the frame then deletes itself.
    bool loadFrame(int resourceId, std::uint32_t style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    int resourceId() const { return m_resourceId; }
    std::uint32_t frameStyle() const { return m_style; }

    // Shows the frame as it was left last time (size, position, maximised, bars), painted.
    void showFrame();

    QMdiArea* mdiArea() const { return m_mdi; }
    ChildFrame* activeChildFrame() const;
    View* activeView() const;
    Document* activeDocument() const;
    QList<ChildFrame*> childFrames() const;
    void addChildFrame(ChildFrame* frame);

    CommandRoute commandRoute() const
    {
        return CommandRoute::fromMainFrame(const_cast<MainFrame*>(this));
    }
    bool executeCommand(int id);
    CommandUpdater& commandUpdater() { return *m_updater; }

    void registerControlBar(ControlBar* bar);
    ControlBar* controlBar(int id) const;
    void showControlBar(ControlBar* bar, bool show);

    // The menus the menu bar shows now: 128-style (no document window), the active window's
    // resource id, or the merged in-place menus.
    int currentMenuId() const { return m_currentMenuId; }
    QList<QAction*> menuBarActions() const;
    const QList<QAction*>& menus(int menuId);  // built on first use

    // While an embedded object is active in place: the container menu (the active document
    // type's container resources, or `containerId`) with the server's menus put between its
    // groups — edit after File, object between the two separators, help after Window — the
    // container's accelerators, and only the bars without CBRS_HIDE_INPLACE (a rebar's bands
    // follow the rebar).
    struct InPlaceMenus {
        QList<QMenu*> edit, object, help;
    };
    bool activateInPlaceMenus(const InPlaceMenus& server, int containerId = 0);
    void restoreMenus();
    bool isInPlaceActive() const { return m_inPlace; }

    void updateFrameTitle();
    void updateFrameMenu();

    // Opens every local file among dropped data; false when there is none.
    bool openDroppedFiles(const QMimeData* mime);

    // Handlers.
    void onWindowNew();
    void onWindowCascade();
    void onWindowTile();
    void onWindowArrange();
    void onWindowClose();        // the active document window, as its close box does
    void onNextPane();           // also Ctrl+F6
    void onPreviousPane();       // also Ctrl+Shift+F6
    void onWindowSystemMenu();   // Alt+-: the active document window's restore, move, close...
    void onSwitchToButtonBar();  // kButtonBarKey: the focus to the button bar, or back
    // Moves the focus between a document's text and the button bar: a key of none of the
    // accelerator tables.
    static constexpr QKeyCombination kButtonBarKey{Qt::Key_F8};
    void onUpdateWindowCommand(CommandUpdate& update);
    void onBarCheck(int id);
    void onUpdateBarCheck(CommandUpdate& update);

protected:
    // The frame's own creation: the window area. Subclasses call it first and add their bars;
    // -1 makes loadFrame fail.
    virtual int onCreate();

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setMenuBarActions(const QList<QAction*>& actions);
    void leaveMinimized(QMdiSubWindow* frame);
    void activateChild(QMdiSubWindow* frame);  // restored first when minimised
    void cycleWindows(int step);
    void attachAccelerators(int tableId);
    void fillWindowMenu(QMenu* menu);
    void saveFrameState();
    void restoreFrameState();
    void keepInside(const QRect& availableGeometry);

    int m_resourceId = 0;
    std::uint32_t m_style = 0;
    QString m_title;
    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<CommandUpdater> m_updater;
    std::map<int, QList<QAction*>> m_menus;
    std::map<int, std::unique_ptr<AcceleratorSet>> m_accelerators;
    int m_currentMenuId = 0;
    int m_currentAccelerators = 0;
    bool m_inPlace = false;
    QList<QMenu*> m_inPlaceServerMenus;
    QList<ControlBar*> m_bars;
    QList<ControlBar*> m_hiddenInPlace;
    bool m_stateRestored = false;
};

}  // namespace fw
