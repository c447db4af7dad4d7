// Paste Special's object entries and dropped files.
#include <gtest/gtest.h>

#include <QMimeData>

#include "fixtures.h"
#include "objects/pasteobjects.h"

using namespace objects;
using namespace fixtures;

namespace {

// The result points into the list, so the list must stay alive and unchanged while it is used;
// null means no entry has that name.
const richedit::PasteOption* option(const QList<richedit::PasteOption>& list, const QString& name)
{
    for (const auto& o : list)
        if (o.name == name) return &o;
    return nullptr;
}

TEST(PasteObjects, FilesPasteEmbeddedOrLinkedAndPicturesAsPictureObjects)
{
    QTemporaryDir dir;
    const QString a = writeFile(dir, "a.png", png(distinctPicture()));
    const QString b = writeFile(dir, "b.bin", allBytes());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QList<richedit::PasteOption> options;
    addObjectPasteOptions(files, options);
    // The two files share their entries: one embeds both and one links both, so the count is two
    // kinds of paste, not one entry per file.
    ASSERT_EQ(options.size(), 2);

    // Each pass pastes into a fresh document, so the two ids found belong to that pass alone, in
    // the order of the URLs: the picture first, then the binary file.
    for (bool link : {false, true}) {
        QTextDocument doc;
        QTextCursor c(&doc);
        const auto* o = option(options, link ? "File Link (Paste Link)" : "File Object (Paste)");
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->paste(c, files));
        const ObjectTable* t = ObjectTable::find(&doc);
        const QList<int> ids = t->idsInText();
        ASSERT_EQ(ids.size(), 2);
        EXPECT_EQ(t->object(ids[0])->display, Display::Content);  // a picture shows itself
        EXPECT_EQ(t->object(ids[1])->display, Display::Icon);
        // Checked in both passes: a linked object carries the file's bytes just as an embedded one
        // does.
        EXPECT_EQ(t->object(ids[1])->data, allBytes());
        EXPECT_EQ(t->object(ids[1])->linked, link);
    }

    QMimeData picture;
    picture.setImageData(distinctPicture(5, 6));
    // Drops the two file entries, so that the count below is the picture's alone.
    options.clear();
    addObjectPasteOptions(picture, options);
    ASSERT_EQ(options.size(), 1);
    QTextDocument doc;
    QTextCursor c(&doc);
    ASSERT_TRUE(options[0].paste(c, picture));
    const ObjectTable* t = ObjectTable::find(&doc);
    EXPECT_TRUE(t->object(t->idsInText()[0])->isPicture());
}

// Pasting is all or nothing: the good file comes first in the list, yet the missing one after it
// leaves the document empty, with one message for the whole drop.
TEST(PasteObjects, AMissingFileInsertsNothingAndSaysWhich)
{
    QTemporaryDir dir;
    const QString good = writeFile(dir, "good.txt", "x");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(good), QUrl::fromLocalFile(dir.filePath("gone.txt"))});
    QTextDocument doc;
    QTextCursor c(&doc);
    ScriptedMessages messages;
    EXPECT_FALSE(insertDroppedFiles(c, files));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains("gone.txt"));
    EXPECT_TRUE(doc.isEmpty());
}

}  // namespace
