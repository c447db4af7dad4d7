// The recent-file list: length, order, persistence and its place in the File menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include "fixtures.h"
#include "framework/commandupdater.h"
#include "framework/menus.h"
#include "framework/recentfiles.h"

using namespace fw;

TEST(RecentFiles, AtMostNMostRecentFirstAndPersisted)
{
    QTemporaryDir dir;
    RecentFileList list(4);
    // The fifth name pushes out the oldest, a, which leaves e, d, c, b. Adding c again moves it up
    // without a duplicate, giving c, e, d, b.
    for (const char* name : {"a", "b", "c", "d", "e"}) list.add(dir.filePath(name));
    list.add(dir.filePath("c"));  // again: moves to the front
    const QStringList expected{dir.filePath("c"), dir.filePath("e"), dir.filePath("d"),
                               dir.filePath("b")};
    EXPECT_EQ(list.files(), expected);

    const QString ini = dir.filePath("settings.ini");
    {
        // The inner scope destroys this QSettings, which writes the file before it is read again
        // below.
        QSettings settings(ini, QSettings::IniFormat);
        list.save(settings);
    }
    QSettings settings(ini, QSettings::IniFormat);
    RecentFileList loaded(4);
    loaded.load(settings);
    EXPECT_EQ(loaded.files(), expected);
    // A shorter list reads the same file and keeps just the two most recent names.
    RecentFileList shorter(2);
    shorter.load(settings);
    EXPECT_EQ(shorter.files(), expected.mid(0, 2));
    EXPECT_EQ(loaded.menuText(0), "&1 " + dir.filePath("c"));
}

TEST(RecentFiles, TheFileMenuShowsThemInPlaceOfThePlaceholder)
{
    TestApp app;
    TestMainFrame* frame = app.start();
    ASSERT_NE(frame, nullptr);
    QMenu* file = findPopup(frame->menus(IDR_MAINFRAME), ID_FILE_MRU_FILE1);
    ASSERT_NE(file, nullptr);
    QAction* placeholder = findEntry(file, ID_FILE_MRU_FILE1);

    // With no recent files the placeholder stays in the menu, visible but disabled.
    frame->commandUpdater().updateMenu(file);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_EQ(placeholder->text(), "Recent File");

    app.addToRecentFileList("/tmp/one");
    app.addToRecentFileList("/tmp/two");
    frame->commandUpdater().updateMenu(file);
    frame->commandUpdater().updateMenu(file);  // a second opening does not duplicate them
    QStringList shown;
    const QList<QAction*> actions = file->actions();
    const qsizetype at = actions.indexOf(placeholder);
    // Counts just the entries the update added, so a leftover from the first update would show up
    // here as a duplicate.
    for (QAction* a : actions)
        if (isGeneratedEntry(a)) shown << a->text();
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(shown, (QStringList{"&1 /tmp/two", "&2 /tmp/one"}));
    // The entries come straight after the hidden placeholder. The first reuses its command id and
    // the next has that id plus one, so the id gives the position in the list.
    EXPECT_EQ(commandId(actions[at + 1]), ID_FILE_MRU_FILE1);
    EXPECT_EQ(commandId(actions[at + 2]), ID_FILE_MRU_FILE1 + 1);
    EXPECT_TRUE(actions[at + 3]->isSeparator());

    // exitInstance() stores the list; a second QSettings on the same file then checks what was
    // written.
    app.exitInstance();
    QSettings written(app.settingsDir.filePath("qn.ini"), QSettings::IniFormat);
    EXPECT_EQ(written.value("Recent File List/File1").toString(), "/tmp/two");
}
