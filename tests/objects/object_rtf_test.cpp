// Objects through RTF: ours come back whole, others come back byte for byte.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "objects/objectcodec.h"

using namespace objects;
using namespace fixtures;

namespace {

// Lists a document's objects in the order of idsInText, or gives an empty list if the document has
// no table. The round-trip tests use it to compare what was inserted with what comes back after
// writing and reading RTF, and the test of foreign groups uses it to show that those do not become
// objects. The codec test below works on the encoded container alone, first whole and then
// damaged. The pointers belong to the table, so the document must outlive the list.
QList<const Object*> objectsOf(const QTextDocument& doc)
{
    QList<const Object*> list;
    const ObjectTable* table = ObjectTable::find(&doc);
    if (!table) return list;
    for (int id : table->idsInText()) list.append(table->object(id));
    return list;
}

TEST(ObjectRtf, EmbeddedAndLinkedFilesComeBackWithTheirDataAndOptions)
{
    QTemporaryDir dir;
    const QString picture = writeFile(dir, "photo.png", png(distinctPicture(40, 30)));
    const QString blob = writeFile(dir, "blob.bin", allBytes());
    QTextDocument doc;
    ObjectTable* table = ObjectTable::of(&doc);
    QTextCursor c(&doc);
    c.insertText("before ");
    auto embedded = objectFromFile(picture, false, Display::Content);
    auto asIcon = objectFromFile(blob, false, Display::Icon);
    auto linked = objectFromFile(picture, true, Display::Content);
    ASSERT_TRUE(embedded && asIcon && linked);
    // Scale and update mode are changed here so that the round trip has to carry them; a link made
    // from a file starts as automatic.
    embedded->scale = 150;
    linked->update = LinkUpdate::Manual;
    // The order of insertion matters, since back[0], back[1] and back[2] are matched to these
    // three by position.
    table->insert(c, *embedded);
    table->insert(c, *asIcon);
    table->insert(c, *linked);
    c.insertText(" after");

    const QByteArray rtf = writeDocument(doc);
    EXPECT_TRUE(rtf.contains("{\\object\\objemb{\\*\\objclass qn.Object}"));
    EXPECT_TRUE(rtf.contains("{\\object\\objlink{\\*\\objclass qn.Object}"));
    EXPECT_TRUE(rtf.contains("{\\result{\\pict\\pngblip"));

    const auto copy = reopened(doc);
    // An object counts as one replacement character in the plain text. With the three removed, the
    // space after "before" and the one ahead of "after" stand side by side.
    EXPECT_EQ(copy->toPlainText().remove(QChar::ObjectReplacementCharacter), "before  after");
    const QList<const Object*> back = objectsOf(*copy);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0]->data, embedded->data);
    EXPECT_EQ(back[0]->mimeType, "image/png");
    EXPECT_EQ(back[0]->name, "photo.png");
    EXPECT_EQ(back[0]->scale, 150);
    EXPECT_EQ(back[0]->presentation.size(), QSize(40, 30));
    EXPECT_EQ(back[1]->data, allBytes());
    EXPECT_EQ(back[1]->display, Display::Icon);
    EXPECT_FALSE(back[1]->presentation.isNull());
    EXPECT_TRUE(back[2]->linked);
    EXPECT_EQ(back[2]->source, QFileInfo(picture).absoluteFilePath());
    EXPECT_EQ(back[2]->update, LinkUpdate::Manual);
    EXPECT_TRUE(back[2]->data.isEmpty());                    // not read until the user asks
    EXPECT_EQ(back[2]->presentation.size(), QSize(40, 30));  // the saved one
    // A second round changes nothing.
    EXPECT_EQ(writeDocument(*copy), rtf);
}

TEST(ObjectRtf, GroupsWeCannotInterpretAreWrittenBackUnchanged)
{
    // The goal sizes are in twips, 1440 to the inch: 2 pixels at 96 to the inch are 2 * 15 = 30.
    const QByteArray result = "{\\result{\\pict\\pngblip\\picw2\\pich2\\picwgoal30\\pichgoal30 " +
                              png(distinctPicture(2, 2)).toHex() + "}}";
    const QByteArray foreign[] = {
        // Another program's object, with its picture.
        "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw600\\objh400{\\*\\objdata "
        "0105000002000000}" +
            result + "}",
        // No picture at all.
        "{\\object\\objlink\\objautlink{\\*\\objclass Excel.Sheet.8}\\objw100\\objh100"
        "{\\*\\objdata 01050000}}",
        // Our class, but data that is not our container: kept, never half-read.
        "{\\object\\objemb{\\*\\objclass qn.Object}\\objw300\\objh300{\\*\\objdata 514e4f42}" +
            result + "}",
    };
    for (const QByteArray& group : foreign) {
        SCOPED_TRACE(group.left(60).constData());
        QTextDocument doc;
        // The letters on both sides show that the text around the group survives and that the
        // group takes up exactly one character between them.
        ASSERT_TRUE(readDocument("{\\rtf1\\ansi A" + group + "B}", doc));
        EXPECT_TRUE(objectsOf(doc).isEmpty());
        EXPECT_EQ(doc.toPlainText(), QString("A") + QChar::ObjectReplacementCharacter + "B");
        // The group must be found as one unbroken run of bytes, so even a change of spacing or of
        // control word order would fail here.
        const QByteArray written = writeDocument(doc);
        EXPECT_TRUE(written.contains(group)) << written.constData();
        // A second trip through reading and writing must not wear the group down either.
        EXPECT_TRUE(writeDocument(*reopened(doc)).contains(group));
    }
}

TEST(ObjectCodec, RejectsWhatIsNotAWholeContainerOfOurs)
{
    Object o;
    o.mimeType = "text/plain";
    o.name = "n.txt";
    o.data = allBytes();
    const QByteArray good = encodeObject(o);
    // The undamaged container is checked first, so the refusals below come from the damage and not
    // from a bad start.
    ASSERT_TRUE(decodeObject(good));
    EXPECT_EQ(decodeObject(good)->data, o.data);
    // The length stays as it was, so this case cannot be taken for a truncated container; only the
    // scale is wrong.
    QByteArray badScale = good;
    badScale[badScale.size() - 2] = 0;  // scale 0 (the high byte stays 0)
    badScale[badScale.size() - 3] = 0;
    // Each case spoils one thing. "other magic" swaps the first four bytes for four others and
    // keeps the rest, so it has the right length too.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"other magic", QByteArray("XXXX") + good.mid(4)},
        {"truncated", good.left(good.size() - 10)},
        {"scale out of range", badScale},
    };
    // A refusal must also give a reason: the error text may not be left empty.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(decodeObject(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

}  // namespace
