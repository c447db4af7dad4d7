// Accessibility: what assistive technology reads of the main window, commands within reach of
// the keyboard, and dialogs that work from the keyboard alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "fixtures.h"
#include "framework/commandupdater.h"
#include "framework/dialog.h"
#include "framework/menus.h"
#include "objects/insertobjectdialog.h"
#include "objects/linksdialog.h"
#include "objects/objecttable.h"
#include "objects/propertiesdialog.h"
#include "richedit/finddialog.h"
#include "richedit/pasteformatsdialog.h"
#include "richedit/replacedialog.h"
#include "res/resources.h"

using namespace fw;

namespace {
// Qt keeps the interface in its own cache, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
// The interface is used unchecked, so w must be a live widget.
QString nameOf(QWidget* w) { return accessible(w)->text(QAccessible::Name); }

// Identifies a widget in failure messages by class and object name, since the widgets reported are
// often those without a readable name.
std::string describe(QWidget* w)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(w->metaObject()->className(), w->objectName())
        .toStdString();
}

// The widgets of `top` that a user meets: shown, and not parts of another control.
QList<QWidget*> shownWidgets(QWidget* top)
{
    // findChildren goes down through all levels. isVisibleTo asks whether the widget would show if
    // top did, so the answer holds for a hidden top too; isWindow leaves out child menus and
    // dialogs, which are windows of their own.
    QList<QWidget*> shown;
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->isVisibleTo(top) && !w->isWindow()) shown.append(w);
    return shown;
}

// Something to act on, a bar, a pane or a text: assistive technology must have a name to read.
bool needsName(QWidget* w)
{
    static const std::set<QAccessible::Role> roles = {
        QAccessible::PushButton,  QAccessible::CheckBox,  QAccessible::RadioButton,
        QAccessible::ToolBar,     QAccessible::StatusBar, QAccessible::MenuBar,
        QAccessible::ComboBox,    QAccessible::SpinBox,   QAccessible::EditableText,
        QAccessible::List,        QAccessible::Tree,      QAccessible::StaticText,
        QAccessible::LayeredPane, QAccessible::Window,
    };
    // A widget that hands its focus to a line edit is let off, because the user lands in that line
    // edit instead. Without a focus proxy the cast gives null and the role alone decides.
    return roles.count(accessible(w)->role()) && !qobject_cast<QLineEdit*>(w->focusProxy());
}

// Returns descriptions instead of a yes or no, so comparing with an empty vector prints every
// offender. A name of blanks alone counts as missing.
std::vector<std::string> unnamed(QWidget* top)
{
    std::vector<std::string> missing;
    for (QWidget* w : shownWidgets(top))
        if (needsName(w) && nameOf(w).trimmed().isEmpty()) missing.push_back(describe(w));
    return missing;
}

// Walks submenus recursively. An entry that opens a submenu adds no id itself, and an action whose
// command id is 0 is skipped; a command found in several menus is kept once.
void collectMenuCommands(const QList<QAction*>& actions, std::set<int>& ids)
{
    for (QAction* a : actions) {
        if (a->menu())
            collectMenuCommands(a->menu()->actions(), ids);
        else if (int id = commandId(a))
            ids.insert(id);
    }
}

// Ends a modal run from inside it by sending `key` where the keyboard focus is.
void pressWhenShown(QDialog& dialog, Qt::Key key)
{
    // Call this before the modal run, which blocks its caller: the zero timer fires once the
    // dialog's event loop turns. With the dialog as context, the key is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, key] {
        // A dialog where nothing has the focus gets the key itself.
        QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, key);
    });
}
}  // namespace

// Starts the test application with one new document and a shown main window, so that each test
// finds an active view and an active document.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = app.start();
        ASSERT_NE(frame, nullptr);
        app.onFileNew();
        frame->show();
        // Updates the command states at once, so that the tests need not wait for the event loop
        // to do it.
        frame->commandUpdater().updateNow();
    }
    TestApp app;
    TestMainFrame* frame = nullptr;
};

TEST_F(AccessibilityTest, EveryButtonBarPaneAndTextOfTheMainWindowHasAName)
{
    EXPECT_EQ(unnamed(frame), std::vector<std::string>());

    EXPECT_EQ(nameOf(&frame->toolBar), "Toolbar");
    EXPECT_EQ(nameOf(&frame->dialogBar), "Button bar");
    EXPECT_EQ(nameOf(&frame->statusBar), "Status bar");
    EXPECT_EQ(nameOf(frame->findChild<QMdiArea*>()), "Document windows");
    // The text goes by its window's title; the two bands say where they sit.
    auto* view = qobject_cast<TestView*>(frame->activeView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(nameOf(view->editor), "Qn1");
    EXPECT_EQ(accessible(view->editor)->text(QAccessible::Description), "The document");
    EXPECT_TRUE(accessible(&frame->dialogBar)->text(QAccessible::Description).contains("band 2"));
    EXPECT_EQ(nameOf(frame->dialogBar.control(IDC_COMPRESS)), "Compress");
    EXPECT_EQ(nameOf(frame->dialogBar.control(IDC_UNCOMPRESS)), "Uncompress");

    // Each toolbar button by its tooltip, described by its prompt.
    for (QAction* a : frame->toolBar.actions()) {
        // Separators are actions too, but carry no command to compare with.
        if (a->isSeparator()) continue;
        QWidget* button = frame->toolBar.widgetForAction(a);
        EXPECT_EQ(nameOf(button), commandTooltip(commandId(a)));
        EXPECT_EQ(accessible(button)->text(QAccessible::Description), commandPrompt(commandId(a)));
    }
    // A lock indicator is blank while its lock is off, yet still says what it is.
    QStringList panes;
    for (QLabel* pane : frame->statusBar.findChildren<QLabel*>()) panes << nameOf(pane);
    for (const char* lock : {"Caps Lock", "Num Lock", "Scroll Lock"}) {
        // The anchors make the whole name match: "Caps Lock", "Caps Lock on" and "Caps Lock off"
        // pass, a longer text does not. Exactly one pane per lock may match.
        const QRegularExpression name(QStringLiteral("^%1( on| off)?$").arg(lock));
        EXPECT_EQ(panes.filter(name).size(), 1) << lock;
    }
}

TEST_F(AccessibilityTest, AGreyedMenuEntryStillShowsItsPrompt)
{
    QMenu* menu = nullptr;
    QAction* greyed = nullptr;
    // Opens the menus one after another until one shows a disabled entry with a prompt. That menu
    // stays open for the mouse move below; the others are hidden before the next one pops up.
    for (QAction* top : frame->menuBarActions()) {
        if (!top->menu()) continue;
        // popup returns at once, unlike exec, so the test can go on with the menu open.
        top->menu()->popup(frame->mapToGlobal(QPoint(20, 20)));
        frame->commandUpdater().updateNow();
        for (QAction* a : top->menu()->actions())
            if (!a->isEnabled() && !a->statusTip().isEmpty() && !a->menu() && !greyed) {
                greyed = a;
                menu = top->menu();
            }
        if (greyed) break;
        top->menu()->hide();
    }
    ASSERT_NE(greyed, nullptr);
    // The entry's position can only be relied on once the menu is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseMove(menu, menu->actionGeometry(greyed).center());
    // A disabled entry must still become the active one under the mouse, since that is what brings
    // its prompt to the status bar.
    EXPECT_EQ(menu->activeAction(), greyed);
    EXPECT_EQ(frame->statusBar.messageText(), greyed->statusTip());
    menu->hide();
}

// (The offscreen platform has no accessibility bridge, so the name-changed event that goes
// with each new name cannot be watched here.)
TEST_F(AccessibilityTest, TheMessagePaneIsNamedByThePromptItShows)
{
    QLabel* pane = nullptr;
    // The pane is recognised by the idle text it shows, so the search has to come before
    // showMessage replaces that text.
    for (QLabel* label : frame->statusBar.findChildren<QLabel*>())
        if (label->text() == frame->statusBar.idleText()) pane = label;
    ASSERT_NE(pane, nullptr);
    const QString prompt = commandPrompt(ID_FILE_OPEN);
    frame->statusBar.showMessage(prompt);
    EXPECT_EQ(nameOf(pane), prompt);
    // Clearing must bring the name back along with the text, or the old prompt would still be read
    // out.
    frame->statusBar.clearMessage();
    EXPECT_EQ(nameOf(pane), frame->statusBar.idleText());
}

TEST_F(AccessibilityTest, TabReachesTheButtonBarsButtonsAndSpacePressesThem)
{
    QWidget* compress = frame->dialogBar.control(IDC_COMPRESS);
    QWidget* uncompress = frame->dialogBar.control(IDC_UNCOMPRESS);
    ASSERT_TRUE(compress && uncompress);
    // Only an active window has a focus widget; without one, QApplication::focusWidget() would be
    // null and the key clicks below would have no target.
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    frame->mdiArea()->setFocus();
    // The limit of 40 turns an unreachable button into a failed assertion instead of an endless
    // loop.
    for (int i = 0; i < 40 && QApplication::focusWidget() != compress; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), compress);
    QTest::keyClick(compress, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), uncompress);
    auto* doc = qobject_cast<TestDoc*>(frame->activeDocument());
    ASSERT_NE(doc, nullptr);
    // The document's counter shows that the key press travelled through the button and its command
    // to the active document.
    QTest::keyClick(uncompress, Qt::Key_Space);
    EXPECT_EQ(doc->uncompressed, 1);
    // A click leaves the keyboard where it was.
    QWidget* before = QApplication::focusWidget();
    QTest::mouseClick(compress, Qt::LeftButton);
    // A count of 1 also shows that tabbing across the button earlier did not press it.
    EXPECT_EQ(doc->compressed, 1);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(AccessibilityTest, EveryToolbarCommandIsAlsoInAMenu)
{
    // Toolbar and menus are compared by command id, so they need not share the same action object.
    std::set<int> inMenus;
    collectMenuCommands(frame->menuBarActions(), inMenus);
    for (QAction* a : frame->toolBar.actions())
        if (int id = commandId(a)) {
            EXPECT_TRUE(inMenus.count(id)) << a->toolTip().toStdString();
        }
}

TEST(TemplateDialogs, TabInTemplateOrderEscapeCancelsEnterPressesTheDefaultButton)
{
    // Counts the templates tested, so that the test cannot pass by finding none.
    int tried = 0;
    // Goes through every nonzero 16-bit id, which brings a newly added dialog template under test
    // without a list to maintain.
    for (int id = 1; id < 0x10000; ++id) {
        const res::DialogTemplate* tmpl = res::dialog(id);
        if (!tmpl || !(tmpl->style & res::style::WS_POPUP)) continue;  // child templates are bars
        ++tried;
        SCOPED_TRACE(tmpl->caption);
        Dialog dialog(id);
        // The controls must exist before dialog.control can look them up by id.
        ASSERT_TRUE(dialog.createControls());
        int defaultId = 0;
        QList<QWidget*> tabStops;
        for (const res::DialogControl& c : tmpl->controls) {
            QWidget* w = dialog.control(c.id);
            // The low four bits of a button's style hold its type. The kind is checked first
            // because the same bits mean something else for other controls.
            if (c.kind == res::DialogControl::PushButton &&
                (c.style & 0x0F) == res::style::BS_DEFPUSHBUTTON)
                defaultId = c.id;
            if (w && (c.style & res::style::WS_TABSTOP)) tabStops.append(w);
        }
        ASSERT_NE(defaultId, 0) << "no default button";
        for (QWidget* w : tabStops) EXPECT_FALSE(nameOf(w).isEmpty()) << describe(w);
        // The focus chain also holds widgets that Tab passes over, such as labels, so these are
        // skipped before comparing. For A, label, B in the chain, the stop after A must be B.
        for (int i = 1; i < tabStops.size(); ++i) {
            QWidget* next = tabStops[i - 1]->nextInFocusChain();
            while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
            EXPECT_EQ(next, tabStops[i]);
        }
        // Each key is queued just before its own run. The same dialog object runs twice, so the
        // second run also shows that a cancelled dialog can be opened again.
        pressWhenShown(dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.runModal(), IDCANCEL);
        pressWhenShown(dialog, Qt::Key_Return);
        // The result must be the id found in the template, whichever control had the focus when
        // Return arrived.
        EXPECT_EQ(dialog.runModal(), defaultId);
    }
    EXPECT_GT(tried, 0);
}

// The framework's own dialogs: every control named, every field reached by a mnemonic of its
// label, no mnemonic twice, and Escape closes.
TEST(FrameworkDialogs, WorkFromTheKeyboard)
{
    QTextDocument doc;
    objects::ObjectTable* table = objects::ObjectTable::of(&doc);
    QTextCursor cursor(&doc);
    // The properties dialog is made for one particular object, so the table needs an entry first.
    const int object = table->insert(cursor, objects::newObject(objects::NewKind::Image, {8, 8}));
    const QList<richedit::PasteOption> options = {
        {"Rich Text (RTF)", "Inserts the text with its formatting.", {}},
        {"Unformatted Text", "Inserts the text without formatting.", {}},
    };
    // Factories build each dialog only when its turn comes. Those that capture do so by reference,
    // so the options, the table and the object id must outlive the loop.
    const std::vector<std::function<QDialog*()>> makers = {
        [] { return new richedit::FindDialog; },
        [] { return new richedit::ReplaceDialog; },
        [&] { return new richedit::PasteSpecialDialog(options); },
        [] { return new objects::InsertObjectDialog; },
        [&] { return new objects::LinksDialog(*table); },
        [&] { return new objects::PropertiesDialog(*table, object); },
    };
    for (const auto& make : makers) {
        // Takes ownership of the new dialog and deletes it at the end of the turn, before the next
        // one is made.
        std::unique_ptr<QDialog> dialog(make());
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        EXPECT_EQ(unnamed(dialog.get()), std::vector<std::string>());

        // Maps each key combination to the text that claimed it first, so that a clash can name
        // both sides.
        std::map<int, QString> mnemonics;
        QSet<QWidget*> labelled;
        for (QWidget* w : shownWidgets(dialog.get())) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text();
                if (!QKeySequence::mnemonic(text).isEmpty()) {
                    // A label cannot take input itself: its mnemonic moves the focus to its buddy,
                    // so without a buddy the key would lead nowhere.
                    EXPECT_NE(label->buddy(), nullptr) << text.toStdString();
                    labelled.insert(label->buddy());
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                text = button->text();
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                text = group->title();
            }
            const QKeySequence key = QKeySequence::mnemonic(text);
            // Widgets of other kinds leave text empty and end here, as do texts without a
            // mnemonic.
            if (key.isEmpty()) continue;
            // emplace leaves an existing entry alone, so on a clash at->second is still the
            // earlier text. "&Find" and "&Format" would both ask for Alt+F.
            auto [at, fresh] = mnemonics.emplace(key[0].toCombined(), text);
            EXPECT_TRUE(fresh) << text.toStdString() << " and " << at->second.toStdString();
        }
        // A second pass, because a field may come before its label in the list and the labelled
        // set is complete only now.
        for (QWidget* w : shownWidgets(dialog.get())) {
            // A spin box's or combo box's own line edit is part of it.
            const bool inner = qobject_cast<QAbstractSpinBox*>(w->parent()) ||
                               qobject_cast<QComboBox*>(w->parent());
            // Buttons and group boxes carry their mnemonic in their own text; these fields have no
            // such text and depend on a label.
            const bool field = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                               (qobject_cast<QLineEdit*>(w) && !inner);
            if (field) {
                EXPECT_TRUE(labelled.contains(w)) << describe(w);
            }
        }

        // The dialog was opened with show, so no nested event loop is running and the key can be
        // sent directly.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.get(),
                        Qt::Key_Escape);
        // Closing only hides the dialog here; the unique_ptr still owns it.
        EXPECT_FALSE(dialog->isVisible());
    }
}

// Enter in the find field finds; the dialog stays for the next.
TEST(FrameworkDialogs, EnterInTheFindFieldFindsNext)
{
    richedit::FindDialog dialog;
    int found = 0;
    // Counts the signal itself, so the test needs no document to search in.
    QObject::connect(&dialog, &richedit::FindDialog::findNext, [&] { ++found; });
    dialog.show();
    auto* field = dialog.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "needle");
    QTest::keyClick(field, Qt::Key_Return);
    // Typing the six letters must not search: the one signal belongs to Return.
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(dialog.isVisible());
}
