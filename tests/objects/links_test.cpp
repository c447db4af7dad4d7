// Links follow their source only when asked: Update Now, or the user's yes on opening.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "fixtures.h"
#include "objects/links.h"
#include "objects/linksdialog.h"

using namespace objects;
using namespace fixtures;

namespace {

// Each test starts with a document holding one automatic link to an 8 by 4 picture, its modified
// flag cleared. The tests then change, remove or replace the source file and call the link
// functions or the Links dialog, checking through the table whether the object took the new
// content or kept the old.
struct LinkFixture : ::testing::Test {
    QTemporaryDir dir;
    QString source = writeFile(dir, "chart.png", png(distinctPicture(8, 4)));
    QTextDocument doc;
    ObjectTable* table = ObjectTable::of(&doc);
    int id = 0;

    void SetUp() override
    {
        auto o = objectFromFile(source, true, Display::Content);
        ASSERT_TRUE(o);
        QTextCursor c(&doc);
        id = table->insert(c, *o);
        doc.setModified(false);
    }
    // Overwrites the same path with a 16 by 12 picture, so the size alone tells whether the source
    // has been read again.
    void changeSource() { writeFile(dir, "chart.png", png(distinctPicture(16, 12))); }
};

TEST_F(LinkFixture, UpdateNowReadsTheSourceAgain)
{
    changeSource();
    // Changing the file does nothing by itself; the object still shows the old picture until
    // updateLink is called.
    EXPECT_EQ(table->object(id)->presentation.size(), QSize(8, 4));
    ASSERT_TRUE(updateLink(*table, id));
    EXPECT_EQ(table->object(id)->data, png(distinctPicture(16, 12)));
    EXPECT_EQ(table->object(id)->presentation.size(), QSize(16, 12));
    EXPECT_EQ(table->format(id).width(), 16);
    EXPECT_TRUE(doc.isModified());

    // With the source gone the update must fail, name the path in the error, and leave the last
    // good picture alone.
    QFile::remove(source);
    QString error;
    EXPECT_FALSE(updateLink(*table, id, &error));
    EXPECT_TRUE(error.contains(source)) << error.toStdString();
    EXPECT_EQ(table->object(id)->presentation.size(), QSize(16, 12));  // kept
}

TEST_F(LinkFixture, AutomaticLinksOfAnOpenedDocumentWaitForTheUsersYes)
{
    // Saved before the source changes, so the bytes carry the 8 by 4 presentation and the file on
    // disk is already newer.
    const QByteArray saved = writeDocument(doc);
    changeSource();
    // Both answers start from the same saved bytes in a document of their own, so the second run
    // cannot profit from what the first one did.
    for (int answer : {fw::IDNO, fw::IDYES}) {
        QTextDocument opened;
        ASSERT_TRUE(readDocument(saved, opened));
        ObjectTable* t = ObjectTable::find(&opened);
        const int linkId = t->idsInText(true).value(0);
        ScriptedMessages messages(answer);
        // The return value counts the links updated: 1 after Yes, 0 after No. The question is
        // asked once either way.
        EXPECT_EQ(updateAutomaticLinksOnOpen(*t), answer == fw::IDYES ? 1 : 0);
        EXPECT_EQ(messages.shown.size(), 1);
        const QSize expected = answer == fw::IDYES ? QSize(16, 12) : QSize(8, 4);
        EXPECT_EQ(t->object(linkId)->presentation.size(), expected);
        EXPECT_EQ(t->object(linkId)->data.isEmpty(), answer == fw::IDNO);  // nothing read
    }
    // Manual links are not even asked about.
    table->object(id)->update = LinkUpdate::Manual;
    // The scripted answer is Yes, so a result of 0 shows that the link was left out before any
    // question and not refused by the user.
    ScriptedMessages messages(fw::IDYES);
    EXPECT_EQ(updateAutomaticLinksOnOpen(*table), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(LinkFixture, BreakLinkEmbedsTheCurrentData)
{
    changeSource();
    // No update was run after the change, yet the embedded data is the 16 by 12 picture, so
    // breaking the link reads the source first.
    ASSERT_TRUE(breakLink(*table, id));
    const Object* o = table->object(id);
    EXPECT_FALSE(o->linked);
    EXPECT_EQ(o->data, png(distinctPicture(16, 12)));
    EXPECT_FALSE(table->hasLinks());
    // Removed before the round trip, so the data read back can only come from the document itself.
    QFile::remove(source);
    const auto copy = reopened(doc);
    const ObjectTable* back = ObjectTable::find(copy.get());
    ASSERT_EQ(back->idsInText().size(), 1);
    EXPECT_EQ(back->object(back->idsInText()[0])->data, png(distinctPicture(16, 12)));
    EXPECT_FALSE(back->object(back->idsInText()[0])->linked);
}

TEST_F(LinkFixture, BreakLinkFailsWhenThereIsNoDataToKeep)
{
    QTextDocument opened;  // as opened: nothing read from the source yet
    // A link read from a saved document has its picture but no data. Once the source is removed
    // there is nothing to embed, so the link must stay a link.
    readDocument(writeDocument(doc), opened);
    ObjectTable* t = ObjectTable::find(&opened);
    QFile::remove(source);
    QString error;
    EXPECT_FALSE(breakLink(*t, t->idsInText()[0], &error));
    EXPECT_TRUE(error.contains("chart.png"));
    EXPECT_TRUE(t->hasLinks());
}

TEST_F(LinkFixture, LinksDialogChangesSourceModeAndBreaksLinks)
{
    const QString other = writeFile(dir, "other.txt", "plain words");
    LinksDialog dialog(*table);
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0), QFileInfo(source).absoluteFilePath());
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(2), "Automatic");

    // The chooser takes the place of the file dialog and returns a path at once.
    dialog.setSourceChooser([&](QWidget*, const QString&) { return other; });
    // A new source also brings its own type: the object turns from a picture into text/plain.
    dialog.changeSource();
    EXPECT_EQ(table->object(id)->source, other);
    EXPECT_EQ(table->object(id)->mimeType, "text/plain");
    dialog.setAutomatic(false);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(2), "Manual");

    {
        ScriptedMessages messages;  // a missing file is reported, the link stays
        dialog.setSourceChooser([&](QWidget*, const QString&) { return dir.filePath("gone"); });
        dialog.changeSource();
        EXPECT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(table->object(id)->source, other);
    }
    // Breaking the link empties the list, and the embedded data is that of other.txt, the last
    // source that could be read.
    dialog.breakLink();
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
    EXPECT_EQ(table->object(id)->data, "plain words");
}

}  // namespace
