// The Edit menu's entry for the selected object, and which object is selected.
#include <gtest/gtest.h>

#include <QMenu>

#include "fixtures.h"
#include "framework/commandtarget.h"
#include "framework/commandupdater.h"
#include "objects/verbs.h"
#include "res/resource.h"

using namespace objects;
using namespace fixtures;

namespace {

// Stands in for the Edit menu, with a placeholder that carries the first verb's id. The menu is
// declared before the placeholder because members are initialised in that order and the
// placeholder is created from it.
struct EditMenu {
    QMenu menu{"&Edit"};
    QAction* placeholder = menu.addAction("<<OLE VERBS GO HERE>>");
    QList<int> sent;
    EditMenu() { fw::setCommandId(placeholder, ID_OLE_VERB_FIRST); }
    void update(const Object* o)
    {
        fw::CommandUpdate u(ID_OLE_VERB_FIRST, placeholder, &menu);
        // The callback runs later, when an entry is triggered, and it captures this object, which
        // must therefore outlive the entries made here.
        updateVerbCommand(u, o, [this](int id) { sent.append(id); });
    }
    // Hidden actions stay in the menu's list, so only the visible ones are counted as what the
    // user sees.
    QList<QAction*> shown() const
    {
        QList<QAction*> list;
        for (QAction* a : menu.actions())
            if (a->isVisible()) list.append(a);
        return list;
    }
};

TEST(Verbs, SelectedObjectGetsItsTypeEntryWithEditFirstThenOpen)
{
    EditMenu edit;
    const Object picture = pictureObject(distinctPicture());
    edit.update(&picture);
    edit.update(&picture);  // every opening of the menu: still one entry
    ASSERT_EQ(edit.shown().size(), 1);
    QAction* entry = edit.shown()[0];
    EXPECT_EQ(entry->text(), "&" + picture.typeName() + " Object");
    ASSERT_TRUE(entry->menu());
    const QList<QAction*> verbs = entry->menu()->actions();
    ASSERT_EQ(verbs.size(), 2);
    EXPECT_EQ(verbs[0]->text(), "&Edit");
    EXPECT_EQ(verbs[1]->text(), "&Open");
    EXPECT_EQ(fw::commandId(verbs[0]), ID_OLE_VERB_FIRST);
    // A verb's command id is the first id plus its index, so triggering the second entry sends
    // ID_OLE_VERB_FIRST + 1.
    EXPECT_EQ(fw::commandId(verbs[1]), ID_OLE_VERB_FIRST + 1);
    verbs[1]->trigger();
    EXPECT_EQ(edit.sent, QList<int>{ID_OLE_VERB_FIRST + 1});

    edit.update(nullptr);  // selection moved off the object
    ASSERT_EQ(edit.shown().size(), 1);
    EXPECT_EQ(edit.shown()[0]->text(), "&Object");
    EXPECT_FALSE(edit.shown()[0]->isEnabled());
    EXPECT_FALSE(edit.shown()[0]->menu());
}

// These updates are made from an id alone, with no menu to fill. A note has verbs 0 and 1, so
// index 2 is disabled, as is every verb when no object is selected.
TEST(Verbs, AcceleratorsAndButtonsAreEnabledForExistingVerbsOnly)
{
    const Object note = newObject(NewKind::Note);
    const struct {
        int id;
        const Object* object;
        bool enabled;
    } cases[] = {
        {ID_OLE_VERB_FIRST, &note, true},
        {ID_OLE_VERB_FIRST + 1, &note, true},
        {ID_OLE_VERB_FIRST + 2, &note, false},
        {ID_OLE_VERB_FIRST, nullptr, false},
    };
    for (const auto& c : cases) {
        fw::CommandUpdate u(c.id);
        updateVerbCommand(u, c.object, [](int) {});
        EXPECT_EQ(u.enabled(), c.enabled) << c.id;
    }
}

// The object takes one character, at 2..3 between "ab" and "cd". Selecting it in either direction
// counts; a bare caret at 2, the range 1..3 with the "b" in it, and plain text at 0..1 all give 0.
TEST(Verbs, TheSelectedObjectIsASelectionOfExactlyOneObject)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("ab");
    const int id = ObjectTable::of(&doc)->insert(c, newObject(NewKind::Note));
    c.insertText("cd");
    const struct {
        int from, to, expected;
    } cases[] = {
        {2, 3, id}, {3, 2, id}, {2, 2, 0}, {1, 3, 0}, {0, 1, 0},
    };
    for (const auto& s : cases) {
        c.setPosition(s.from);
        // Keeping the anchor moves only the caret, so 3 then 2 makes a backward selection.
        c.setPosition(s.to, QTextCursor::KeepAnchor);
        EXPECT_EQ(selectedObject(c), s.expected) << s.from << ".." << s.to;
    }
}

}  // namespace
