/*
 * Runs the application's main window: a menu bar, accelerator keys and control bars around an area
 * of document windows. loadFrame() sets it up, and from then on a change of active window swaps
 * the menus and title and asks the updater to refresh the commands' states. Menus and accelerator
 * tables are built on first use and kept by resource id. In-place activation lays a merged menu
 * over this until restoreMenus(), and m_inPlace keeps window changes from replacing it meanwhile.
 * Closing asks about modified documents, puts the menus back, saves the layout and only then
 * closes the documents.
 */
#include "framework/mdiframe.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "framework/application.h"
#include "framework/commandupdater.h"
#include "framework/controlbar.h"
#include "framework/dialogbar.h"
#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/mdichild.h"
#include "framework/menus.h"
#include "framework/view.h"
#include "res/resources.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(MainFrame, CommandTarget)

// clang-format off
FW_BEGIN_COMMAND_MAP(MainFrame, CommandTarget)
    onCommand<&MainFrame::onWindowNew>(ID_WINDOW_NEW),
    onCommand<&MainFrame::onWindowArrange>(ID_WINDOW_ARRANGE),
    onCommand<&MainFrame::onWindowCascade>(ID_WINDOW_CASCADE),
    onCommand<&MainFrame::onWindowTile>(ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT),
    onUpdateRange<&MainFrame::onUpdateWindowCommand>(ID_WINDOW_NEW, ID_WINDOW_TILE_VERT),
    onCommand<&MainFrame::onNextPane>(ID_NEXT_PANE),
    onCommand<&MainFrame::onPreviousPane>(ID_PREV_PANE),
    onUpdateRange<&MainFrame::onUpdateWindowCommand>(ID_NEXT_PANE, ID_PREV_PANE),
    onCommandRange<&MainFrame::onBarCheck>(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR),
    onUpdateRange<&MainFrame::onUpdateBarCheck>(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR),
FW_END_COMMAND_MAP()
// clang-format on

namespace {
const QString kStateGroup = QStringLiteral("Main Window");
// Marks the entries that fillWindowMenu() adds, so that its next run can tell them from the menu's
// fixed commands and remove them.
constexpr char kWindowListProperty[] = "fw.windowList";

// Paths of the local files in a drop; other URLs are passed over, and data that is null or has no
// URLs gives an empty list.
QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}
}  // namespace

// The updater gets a callback rather than a route, so that the route can be worked out afresh
// after the active window has changed.
MainFrame::MainFrame()
    : m_updater(std::make_unique<CommandUpdater>([this] { return commandRoute(); }))
{
    setAcceptDrops(true);
}

MainFrame::~MainFrame()
{
    Application* app = Application::instance();
    // Cleared only if this frame is still the registered one, so that the application keeps no
    // pointer to a destroyed window and a successor stays registered.
    if (app && app->mainWindow() == this) app->setMainWindow(nullptr);
}

// On failure the frame has already scheduled its own deletion, so the caller must not delete it or
// go on using it. The order matters: onCreate() makes the window area before restoreFrameState()
// applies the saved layout, which can only reach bars that exist by then.
bool MainFrame::loadFrame(int resourceId, std::uint32_t style)
{
    m_resourceId = resourceId;
    m_style = style;
    if (menus(resourceId).isEmpty()) {
        deleteLater();
        return false;
    }
    m_title = res::string(resourceId);
    if (m_title.isNull()) m_title = QCoreApplication::applicationName();
    setWindowFlags(titleBarFlags(style, Qt::Window));
    setWindowIcon(res::icon(resourceId));
    updateFrameMenu();
    attachAccelerators(resourceId);
    if (onCreate() == -1) {
        deleteLater();
        return false;
    }
    restoreFrameState();
    updateFrameTitle();
    m_updater->requestUpdate();
    return true;
}

int MainFrame::onCreate()
{
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("windowArea"));
    m_mdi->setAccessibleName(tr("Document windows"));
    menuBar()->setAccessibleName(tr("Menu bar"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // The keys of a document window's system menu: close it, go to the next or the one before.
    const struct {
        QKeySequence keys;
        void (MainFrame::*handler)();
    } windowKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F4), &MainFrame::onWindowClose},
        {QKeySequence(Qt::CTRL | Qt::Key_F6), &MainFrame::onNextPane},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), &MainFrame::onPreviousPane},
        {QKeySequence(Qt::ALT | Qt::Key_Minus), &MainFrame::onWindowSystemMenu},
        // From a document's text to the button bar and back, with no mouse.
        {QKeySequence(kButtonBarKey), &MainFrame::onSwitchToButtonBar},
    };
    for (const auto& key : windowKeys) {
        auto* action = new QAction(this);
        action->setShortcut(key.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, key.handler);
        addAction(action);
    }
    // Qt also sends this with no window when the last one goes, which brings back the frame's own
    // menu and title.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        updateFrameMenu();
        updateFrameTitle();
        m_updater->requestUpdate();
    });
    return 0;
}

void MainFrame::showFrame()
{
    show();
    // Only a shown window knows the size of its frame.
    if (const QScreen* where = screen()) keepInside(where->availableGeometry());
    raise();
    activateWindow();
    update();
    m_updater->updateNow();
}

ChildFrame* MainFrame::activeChildFrame() const
{
    // The current sub-window rather than the active one: Qt reports no active sub-window while the
    // application is in the background, and the menus and title would then fall back to the
    // frame's own.
    return m_mdi ? qobject_cast<ChildFrame*>(m_mdi->currentSubWindow()) : nullptr;
}

View* MainFrame::activeView() const
{
    ChildFrame* frame = activeChildFrame();
    return frame ? frame->view() : nullptr;
}

Document* MainFrame::activeDocument() const
{
    View* view = activeView();
    return view ? view->document() : nullptr;
}

QList<ChildFrame*> MainFrame::childFrames() const
{
    QList<ChildFrame*> frames;
    if (m_mdi)
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            if (auto* f = qobject_cast<ChildFrame*>(w)) frames.append(f);
    return frames;
}

void MainFrame::addChildFrame(ChildFrame* frame)
{
    if (!m_mdi) return;
    // Read before the new frame joins the area, since the choice below between maximised and
    // cascaded follows the window that was in front until now.
    QMdiSubWindow* previous = m_mdi->currentSubWindow();
    m_mdi->addSubWindow(frame);
    // Ctrl+F4 is the frame's, whatever has the focus; a sub-window's own system menu may bind
    // it too (where Qt's Close key is Ctrl+F4), and two bindings of one key leave it dead.
    if (QMenu* system = frame->systemMenu()) {
        for (QAction* a : system->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4))) a->setShortcuts(keys);
        }
    }
    connect(frame, &QWidget::windowTitleChanged, this, &MainFrame::updateFrameTitle);
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this, frame](Qt::WindowStates, Qt::WindowStates now) {
                // Shrunk to its title, the window's content takes no focus (Tab from the
                // button bar would go into it, unseen) until it is restored.
                if (QWidget* content = frame->widget())
                    content->setEnabled(!(now & Qt::WindowMinimized));
                if (now & Qt::WindowMinimized) leaveMinimized(frame);
            });
    // When destroyed() is sent, the frame is already half gone and the area may still list it. The
    // refresh therefore waits for the next turn of the event loop; with this frame as the timer's
    // context, it is dropped if the main window goes first.
    connect(frame, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            updateFrameMenu();
            updateFrameTitle();
            m_updater->requestUpdate();
        });
    });
    if (previous && previous->isMaximized()) {
        frame->showMaximized();
    } else {
        // Each new window a title bar's height below and right of the one before, as far as
        // that fits, then from the corner again.
        const QSize area = m_mdi->isVisible() ? m_mdi->viewport()->size() : size() - QSize(40, 160);
        // Three quarters of the area, but at least 320 by 240. An area of 1200 by 800 gives
        // windows of 900 by 600.
        const QSize sized(std::max(320, area.width() * 3 / 4),
                          std::max(240, area.height() * 3 / 4));
        const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame) + 4;
        // How many steps fit before a window would leave the area. With 300 by 200 pixels to spare
        // and a step of 28, the height decides: 200 / 28 + 1 = 8 places. In an area smaller than
        // the window the sum can fall to zero or below, and the 1 keeps the remainder below from
        // dividing by zero.
        const int room = std::max(
            1, std::min(area.width() - sized.width(), area.height() - sized.height()) / step + 1);
        // The new frame is already in the list, hence the minus one: with 8 places the first
        // window gets 0, the eighth 7 and the ninth 0 again.
        const int n = int(m_mdi->subWindowList().size() - 1) % room;
        frame->resize(sized);
        frame->move(n * step, n * step);
        frame->show();
    }
    m_mdi->setActiveSubWindow(frame);
    if (frame->widget()) frame->widget()->setFocus();
    updateFrameMenu();
    updateFrameTitle();
    m_updater->requestUpdate();
}

void MainFrame::leaveMinimized(QMdiSubWindow* frame)
{
    // A window shrunk to its title keeps the keyboard no longer: the next window that is not
    // minimised becomes active, or, with none, the window area takes the focus and no text gets
    // the keys typed.
    if (m_mdi->activeSubWindow() != frame) return;
    // The list ends with the window activated last, so walking it backwards finds the most
    // recently used one that is still open to view.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it != frame && !(*it)->isMinimized()) {
            m_mdi->setActiveSubWindow(*it);
            return;
        }
    }
    m_mdi->setFocus(Qt::OtherFocusReason);
}

// The update is requested even when nothing handled the command. Menu entries and accelerator keys
// both come through here.
bool MainFrame::executeCommand(int id)
{
    const bool handled = commandRoute().execute(id);
    m_updater->requestUpdate();
    return handled;
}

// Registering a bar twice has no effect. The order of registration is also the order in which
// onSwitchToButtonBar() tries the bars.
void MainFrame::registerControlBar(ControlBar* bar)
{
    if (!m_bars.contains(bar)) m_bars.append(bar);
}

ControlBar* MainFrame::controlBar(int id) const
{
    for (ControlBar* bar : m_bars)
        if (bar->barId() == id) return bar;
    return nullptr;
}

void MainFrame::showControlBar(ControlBar* bar, bool show)
{
    if (!bar) return;
    bar->showBar(show);
    m_updater->requestUpdate();
}

QList<QAction*> MainFrame::menuBarActions() const { return menuBar()->actions(); }

// Builds the menu on the first request and returns the kept one afterwards; an id with no menu
// keeps an empty list, which callers test for. The Window menu is recognised by its Cascade
// command, and its list of windows is refilled each time it is about to open.
const QList<QAction*>& MainFrame::menus(int menuId)
{
    auto it = m_menus.find(menuId);
    if (it != m_menus.end()) return it->second;
    QList<QAction*> built = buildMenu(
        menuId, this, [this](int id) { executeCommand(id); }, *m_updater);
    if (QMenu* window = findPopup(built, ID_WINDOW_CASCADE))
        connect(window, &QMenu::aboutToShow, this, [this, window] { fillWindowMenu(window); });
    return m_menus.emplace(menuId, std::move(built)).first->second;
}

void MainFrame::setMenuBarActions(const QList<QAction*>& actions)
{
    QMenuBar* bar = menuBar();
    // Taking an action off the bar does not delete it: it belongs to a menu kept in m_menus, which
    // may be shown again.
    for (QAction* a : bar->actions()) bar->removeAction(a);
    // Separators only divide the groups of a merged menu; a menu bar shows none.
    for (QAction* a : actions)
        if (!a->isSeparator()) bar->addAction(a);
}

// Swaps the whole table of keys. The old set is detached before the new one is attached, because a
// key bound in both would be ambiguous to Qt and trigger neither action.
void MainFrame::attachAccelerators(int tableId)
{
    if (tableId == m_currentAccelerators) return;
    auto it = m_accelerators.find(tableId);
    if (it == m_accelerators.end()) {
        auto set = std::make_unique<AcceleratorSet>(
            tableId, this, [this](int id) { executeCommand(id); }, *m_updater);
        if (set->isEmpty()) return;  // no such table: the current keys stay
        it = m_accelerators.emplace(tableId, std::move(set)).first;
    }
    if (auto old = m_accelerators.find(m_currentAccelerators); old != m_accelerators.end())
        old->second->detach(this);
    it->second->attach(this);
    m_currentAccelerators = tableId;
}

// Picks the active child's menu, or the frame's own when there is no child or its id has no menu.
// Nothing happens during in-place activation, nor when the wanted menu is already up, so that
// moving between windows of one type leaves the bar alone.
void MainFrame::updateFrameMenu()
{
    if (m_inPlace || !m_resourceId) return;
    ChildFrame* child = activeChildFrame();
    int id = child ? child->resourceId() : m_resourceId;
    if (menus(id).isEmpty()) id = m_resourceId;
    if (id == m_currentMenuId) return;
    setMenuBarActions(menus(id));
    m_currentMenuId = id;
}

void MainFrame::updateFrameTitle()
{
    ChildFrame* child = activeChildFrame();
    if ((m_style & FWS_ADDTOTITLE) && child && !child->windowTitle().isEmpty())
        setWindowTitle(m_title + QStringLiteral(" - ") + child->windowTitle());
    else
        setWindowTitle(m_title);
}

// Merges the server's menus into the container's, whose separators mark the places: edit goes in
// at the first, object at the second, help at the end. A container of File, separator, Window,
// separator gives File, edit, Window, object, help. With no container id given, the active
// document's template supplies it; without an id or a menu for it, the result is false and nothing
// has changed.
bool MainFrame::activateInPlaceMenus(const InPlaceMenus& server, int containerId)
{
    if (!containerId) {
        Document* doc = activeDocument();
        containerId = doc && doc->docTemplate() ? doc->docTemplate()->containerResourceId() : 0;
    }
    if (!containerId) return false;
    const QList<QAction*>& container = menus(containerId);
    if (container.isEmpty()) return false;

    QList<QAction*> merged;
    int group = 0;
    auto addGroup = [&merged](const QList<QMenu*>& menus) {
        for (QMenu* m : menus) merged.append(m->menuAction());
    };
    for (QAction* a : container) {
        if (!a->isSeparator()) {
            merged.append(a);
            continue;
        }
        if (group == 0)
            addGroup(server.edit);
        else if (group == 1)
            addGroup(server.object);
        ++group;
    }
    // Places the container did not mark are made up for at the end. With one separator, group is 1
    // and only object is added here; with none, edit and object both are, still in that order.
    if (group < 1) addGroup(server.edit);
    if (group < 2) addGroup(server.object);
    addGroup(server.help);

    setMenuBarActions(merged);
    m_inPlace = true;
    m_currentMenuId = containerId;
    attachAccelerators(containerId);
    m_hiddenInPlace.clear();
    for (ControlBar* bar : m_bars) {
        // Only bars that were showing are noted, so that restoreMenus() does not bring up one the
        // user had switched off.
        if ((bar->barStyle() & CBRS_HIDE_INPLACE) && !bar->isRebarBand() && bar->isBarVisible()) {
            bar->showBar(false);
            m_hiddenInPlace.append(bar);
        }
    }
    m_updater->requestUpdate();
    return true;
}

void MainFrame::restoreMenus()
{
    if (!m_inPlace) return;
    // Both resets must come before updateFrameMenu(): with m_inPlace set it returns at once, and
    // with the container's id still current it could take the merged menu for the plain one and
    // leave it up.
    m_inPlace = false;
    m_currentMenuId = 0;
    updateFrameMenu();
    attachAccelerators(m_resourceId);
    for (ControlBar* bar : m_hiddenInPlace) bar->showBar(true);
    m_hiddenInPlace.clear();
    m_updater->requestUpdate();
}

// Rebuilds the list of windows at the end of the menu; with no window open, not even the separator
// is added.
void MainFrame::fillWindowMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->property(kWindowListProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const QList<ChildFrame*> frames = childFrames();
    if (frames.isEmpty()) return;
    auto tag = [](QAction* a) {
        a->setProperty(kWindowListProperty, true);
        markGeneratedEntry(a);
    };
    tag(menu->addSeparator());
    ChildFrame* active = activeChildFrame();
    for (int i = 0; i < frames.size(); ++i) {
        ChildFrame* frame = frames[i];
        QString title = frame->windowTitle();
        // A single ampersand would be taken as a shortcut mark, so "R&D" goes in as "R&&D" and
        // shows as written.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine entries get their digit as the shortcut key; from the tenth on, "10
        // Title" has none, since a second 1 would clash with the first entry.
        QAction* a = menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title)
                                           : QStringLiteral("%1 %2").arg(i + 1).arg(title));
        tag(a);
        a->setCheckable(frame == active);
        a->setChecked(frame == active);
        a->setStatusTip(tr("Activate this window"));
        // The entry outlives the opening of the menu, and its window may be gone by the time it is
        // triggered; the guarded pointer is then null and nothing happens.
        connect(a, &QAction::triggered, this, [this, frame = QPointer<ChildFrame>(frame)] {
            if (frame) activateChild(frame);
        });
    }
}

void MainFrame::onWindowNew()
{
    Document* doc = activeDocument();
    MultiDocTemplate* tmpl = doc ? doc->docTemplate() : nullptr;
    if (!tmpl) return;
    if (ChildFrame* frame = tmpl->createNewFrame(doc)) tmpl->initialUpdateFrame(frame, doc, true);
}

void MainFrame::onWindowCascade()
{
    // Qt's own cascade shrinks the windows to their smallest useful size in a corner. Here each
    // keeps two thirds of the area, a title bar's height below and right of the one before, so
    // that every title bar shows; the active window ends on top.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && w->isVisible()) windows.append(w);
    if (windows.isEmpty()) return;
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    // Moved to the end because the loop below raises the windows in turn, and the one raised last
    // lies on top.
    if (active && windows.removeOne(active)) windows.append(active);
    const QRect area = m_mdi->viewport()->rect();
    const QStyle* style = windows.front()->style();
    const int step =
        style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) +
        style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.front());
    // Two thirds of the area, with 320 by 240 as the least unless the area itself is smaller. At
    // 400 by 300 the thirds would be 266 by 200, so 320 by 240 is used; at 300 wide the window
    // takes the full width.
    const QSize size(std::max(area.width() * 2 / 3, std::min(area.width(), 320)),
                     std::max(area.height() * 2 / 3, std::min(area.height(), 240)));
    const int room = std::max(
        1,
        std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        // A maximised window has to leave that state first, or it would not keep the size and
        // place set next.
        if (w->isMaximized()) w->showNormal();
        const int n = i % room;
        w->setGeometry(QRect(area.topLeft() + QPoint(n * step, n * step), size));
        w->raise();
    }
    if (active) m_mdi->setActiveSubWindow(active);
}

void MainFrame::onWindowTile() { m_mdi->tileSubWindows(); }

// The row does not wrap: each window starts where the one before ended, so widths of 160 give x at
// 0, 160, 320.
void MainFrame::onWindowArrange()
{
    // Minimised windows in a row along the bottom of the window area.
    int x = 0;
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

// Goes through the ordinary close event, so the document can still refuse.
void MainFrame::onWindowClose()
{
    if (QMdiSubWindow* active = m_mdi->activeSubWindow()) active->close();
}

// Restoring comes first because a minimised window's content is disabled and could not take the
// focus on activation.
void MainFrame::activateChild(QMdiSubWindow* frame)
{
    if (frame->isMinimized()) frame->showNormal();
    m_mdi->setActiveSubWindow(frame);
}

// Through every document window in the order they were opened, minimised ones included (the
// one reached is restored): Qt's own order follows the activation history, which a window
// handing the keyboard on when it is minimised keeps rewriting.
void MainFrame::cycleWindows(int step)
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    const qsizetype n = windows.size();
    const qsizetype at = windows.indexOf(m_mdi->activeSubWindow());
    // With no active window, stepping forward starts at the first and stepping back at the last.
    // Otherwise the index wraps; n is added before the second remainder because C++ keeps the
    // sign: from 0 back among three windows, -1 % 3 is -1, and (-1 + 3) % 3 gives 2.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    activateChild(windows[next]);
}

void MainFrame::onNextPane() { cycleWindows(1); }

void MainFrame::onPreviousPane() { cycleWindows(-1); }

void MainFrame::onWindowSystemMenu()
{
    if (QMdiSubWindow* active = m_mdi->activeSubWindow()) active->showSystemMenu();
}

// One key for both ways: with the focus inside a visible dialog bar it returns to the active
// document window, otherwise it goes to the bar. A bar with no control to focus is passed over for
// the next one.
void MainFrame::onSwitchToButtonBar()
{
    QWidget* focus = QApplication::focusWidget();
    for (ControlBar* bar : std::as_const(m_bars)) {
        QWidget* widget = bar->barWidget();
        if (!widget || !widget->isVisible() || !qobject_cast<DialogBar*>(widget)) continue;
        if (focus && widget->isAncestorOf(focus)) {  // back to the document
            if (QMdiSubWindow* active = m_mdi->activeSubWindow(); active && active->widget())
                active->widget()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        // The bar's first control that takes the focus.
        for (QWidget* w : widget->findChildren<QWidget*>()) {
            // Controls that take the focus only by a click are left out, as Tab would not reach
            // them either.
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    }
}

void MainFrame::onUpdateWindowCommand(CommandUpdate& update)
{
    // Every command mapped here needs an active document window; a new window also needs a
    // document to show.
    update.enable(activeChildFrame() != nullptr &&
                  (update.id() != ID_WINDOW_NEW || activeDocument() != nullptr));
}

// The command's id doubles as the bar's id, so one handler toggles each bar in the range.
void MainFrame::onBarCheck(int id)
{
    if (ControlBar* bar = controlBar(id)) showControlBar(bar, !bar->isBarVisible());
}

void MainFrame::onUpdateBarCheck(CommandUpdate& update)
{
    ControlBar* bar = controlBar(update.id());
    update.enable(bar != nullptr);
    update.setCheck(bar && bar->isBarVisible());
}

// The question comes before any change, so cancelling leaves the menus and windows as they were.
// restoreMenus() must run before saveFrameState(), or bars hidden for in-place editing would be
// saved as hidden.
void MainFrame::closeEvent(QCloseEvent* event)
{
    if (Application::deferClose(this, event)) return;
    Application* app = Application::instance();
    if (app && !app->saveAllModified()) {
        event->ignore();
        return;
    }
    restoreMenus();
    saveFrameState();
    if (app) app->closeAllDocuments();
    QMainWindow::closeEvent(event);
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event)
{
    if (openDroppedFiles(event->mimeData())) event->acceptProposedAction();
}

// True means that there were files to open, not that each of them opened.
bool MainFrame::openDroppedFiles(const QMimeData* mime)
{
    const QStringList files = localFiles(mime);
    Application* app = Application::instance();
    if (files.isEmpty() || !app) return false;
    activateWindow();
    for (const QString& file : files) app->openDocumentFile(file);
    return true;
}

void MainFrame::saveFrameState()
{
    Application* app = Application::instance();
    if (!app) return;
    QSettings& s = app->settings();
    s.beginGroup(kStateGroup);
    s.setValue(QStringLiteral("geometry"), saveGeometry());
    s.setValue(QStringLiteral("state"), saveState());
    // Qt's saveState() covers tool bars and dock widgets but not the status bar, so its visibility
    // is kept on its own.
    if (ControlBar* bar = controlBar(ID_VIEW_STATUS_BAR))
        s.setValue(QStringLiteral("statusBar"), bar->isBarVisible());
    s.endGroup();
}

void MainFrame::restoreFrameState()
{
    Application* app = Application::instance();
    QSettings* s = app ? &app->settings() : nullptr;
    bool restored = false;
    if (s) {
        s->beginGroup(kStateGroup);
        // On a first run the setting is empty and restoreGeometry() returns false, which leads to
        // the default size and place below.
        restored = restoreGeometry(s->value(QStringLiteral("geometry")).toByteArray());
        restoreState(s->value(QStringLiteral("state")).toByteArray());
        if (ControlBar* bar = controlBar(ID_VIEW_STATUS_BAR))
            bar->showBar(s->value(QStringLiteral("statusBar"), bar->isBarVisible()).toBool());
        s->endGroup();
    }
    // The screen that holds the centre of the restored window. If that screen is no longer
    // connected there is none, and the primary screen is used, onto which keepInside() then moves
    // the window.
    const QScreen* screen = restored ? QGuiApplication::screenAt(geometry().center()) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!restored) {
        // Three quarters of the screen, centred: 1600 by 1000 available gives 1200 by 750.
        resize(avail.width() * 3 / 4, avail.height() * 3 / 4);
        move(avail.center() - rect().center());
    }
    keepInside(avail);
}

void MainFrame::keepInside(const QRect& avail)
{
    // On a screen of fewer (logical) pixels than last time, or at a higher scale, the window
    // would open partly off the screen: it shrinks to the screen and moves onto it.
    if (isMaximized() || isFullScreen()) return;
    // The space taken by the title bar and borders. Before the window is shown this may still be
    // zero, which is why showFrame() calls keepInside() again.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QSize most = avail.size() - frameExtra;
    // The minimum size is itself cut to the space there is, so that it cannot push the window off
    // the screen again. With room for 1264 by 681, a window of 1500 by 600 becomes 1264 by 600.
    const QSize wanted = size().boundedTo(most).expandedTo(minimumSize().boundedTo(most));
    if (wanted != size()) resize(wanted);
    QRect frame = frameGeometry();
    // QRect's right() is left + width - 1, hence the + 1: on a screen from 0 to 1279, a frame 800
    // wide can start at 480 at most, so one at 700 moves to 480. The inner maximum keeps the upper
    // bound from falling below the lower, which std::clamp requires; a frame that is too wide then
    // starts at the left edge.
    frame.moveLeft(std::clamp(frame.left(), avail.left(),
                              std::max(avail.left(), avail.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), avail.top(),
                             std::max(avail.top(), avail.bottom() - frame.height() + 1)));
    // move() takes the position of the outer frame, so frame corners are compared here rather than
    // those of the content.
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

}  // namespace fw
