// Insert Object and Object Properties put the user's choices into objects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include "fixtures.h"
#include "objects/insertobjectdialog.h"
#include "objects/propertiesdialog.h"

using namespace objects;
using namespace fixtures;

namespace {

// Dialogs are driven through their own widgets, without being shown: a test sets the values a user
// would pick, then calls makeObject or apply and checks the object that results. Insert Object
// builds a new object or one from a file, and Object Properties changes an object already in a
// document's table.
TEST(InsertObjectDialog, MakesNewObjectsAndObjectsFromFiles)
{
    InsertObjectDialog dialog;
    dialog.widthBox()->setValue(50);
    dialog.heightBox()->setValue(40);
    auto picture = dialog.makeObject();
    ASSERT_TRUE(picture && dialog.createsNew());
    EXPECT_TRUE(picture->isPicture());
    EXPECT_EQ(picture->presentation.size(), QSize(50, 40));
    // The selected row picks the kind of object: the dialog starts on the picture, row 1 gives
    // plain text and row 2 gives RTF.
    dialog.typeList()->setCurrentRow(1);
    EXPECT_EQ(dialog.makeObject()->mimeType, "text/plain");
    dialog.typeList()->setCurrentRow(2);
    EXPECT_EQ(dialog.makeObject()->mimeType, "application/rtf");

    QTemporaryDir dir;
    const QString file = writeFile(dir, "p.png", png(distinctPicture()));
    dialog.fromFileButton()->setChecked(true);
    QString error;
    EXPECT_FALSE(dialog.makeObject(&error));  // no file named yet
    EXPECT_FALSE(error.isEmpty());
    dialog.fileEdit()->setText(dir.filePath("missing.png"));
    EXPECT_FALSE(dialog.makeObject(&error));
    EXPECT_TRUE(error.contains("missing.png"));
    dialog.fileEdit()->setText(file);
    dialog.linkBox()->setChecked(true);
    dialog.iconBox()->setChecked(true);
    auto linked = dialog.makeObject();
    ASSERT_TRUE(linked && !dialog.createsNew());
    EXPECT_TRUE(linked->linked);
    EXPECT_EQ(linked->display, Display::Icon);
    // distinctPicture() is 3 by 2 unless told otherwise, so any other size shows that the icon
    // took its place.
    EXPECT_NE(linked->presentation.size(), QSize(3, 2));  // an icon, not the picture
}

TEST(PropertiesDialog, AppliesDisplayScaleNameAndUpdateMode)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, "p.png", png(distinctPicture(20, 10)));
    QTextDocument doc;
    QTextCursor c(&doc);
    ObjectTable* table = ObjectTable::of(&doc);
    const int id = table->insert(c, *objectFromFile(file, true, Display::Content));
    // Inserting the object changes the document, so the flag is cleared to make the later
    // isModified check speak for apply alone.
    doc.setModified(false);
    {
        PropertiesDialog dialog(*table, id);
        // The picture is 20 wide, so 200 percent must give a format width of 40.
        dialog.scaleBox()->setValue(200);
        dialog.updateBox()->setCurrentIndex(1);
        dialog.apply();
    }
    // The pointer is used again after the second apply, so the checks at the end rely on the table
    // changing this object in place.
    const Object* o = table->object(id);
    EXPECT_EQ(table->format(id).width(), 40);
    EXPECT_EQ(o->update, LinkUpdate::Manual);
    EXPECT_TRUE(doc.isModified());

    PropertiesDialog dialog(*table, id);
    dialog.iconButton()->setChecked(true);
    dialog.nameEdit()->setText("chart.png");
    dialog.apply();
    EXPECT_EQ(o->display, Display::Icon);
    EXPECT_EQ(o->name, "chart.png");
    EXPECT_NE(o->presentation.size(), QSize(20, 10));
}

}  // namespace
