// The text's context menu in a document window: on an object it offers the object's verbs and
// Object Properties, as the Edit menu does, and selects the object they act on.
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QUrl>

#include "fixtures.h"
#include "framework/messagebox.h"
#include "objects/object.h"
#include "objects/objecttable.h"
#include "richedit/richtextedit.h"
#include "richedit/textcontrols.h"

namespace {

class TextMenuTest : public EditorTest {};

QStringList entriesOf(QMenu& menu)
{
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

TEST_F(TextMenuTest, OnAnObjectItOffersTheObjectsVerbsAndProperties)
{
    ASSERT_TRUE(start());
    setText("ab");
    richedit::RichTextEdit* edit = activeView()->editor();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    QTextCursor at = edit->textCursor();
    at.setPosition(1);
    const int id = activeDocument()->objectTable()->insert(
        at,
        objects::objectFromFile(writeFile("p.png", png.data()), false, objects::Display::Content)
            .value());
    richedit::TextControls* controls = richedit::TextControls::of(edit);
    ASSERT_NE(controls, nullptr);

    QTextCursor onText(edit->document());
    std::unique_ptr<QMenu> plain(controls->createMenu(onText));
    EXPECT_FALSE(entriesOf(*plain).contains("Object P&roperties"));

    QTextCursor onObject(edit->document());
    onObject.setPosition(2);  // just after the object's character, where a click on it lands
    std::unique_ptr<QMenu> menu(controls->createMenu(onObject));
    const QStringList entries = entriesOf(*menu);
    EXPECT_EQ(entries.mid(entries.size() - 3),
              (QStringList{"&Edit", "&Open", "Object P&roperties"}));
    EXPECT_EQ(objects::selectedObject(edit->textCursor()), id);
}

TEST_F(TextMenuTest, AFileLinkPassesTheObjectsCheckAndAQnDocumentOpensInQn)
{
    ASSERT_TRUE(start());
    richedit::TextControls* controls = richedit::TextControls::of(activeView()->editor());
    const QString script = writeFile("run.sh", "#!/bin/sh\necho hello\n");
    const QString notes = writeFile("notes.rtf", "{\\rtf1 hello\\par}");

    EXPECT_FALSE(controls->followLink(QUrl::fromLocalFile(script).toString()));
    ASSERT_EQ(messages.size(), 1);  // refused without a question, naming the file
    EXPECT_TRUE(messages.front().contains(script)) << messages.front().toStdString();

    // Asked once, naming the file; No opens nothing, Yes opens the document in a window.
    EXPECT_FALSE(controls->followLink(QUrl::fromLocalFile(notes).toString()));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.back().contains(notes));
    const qsizetype windows = mainFrame()->childFrames().size();
    fw::setMessagePresenter([this](const fw::Message& m) {
        messages << m.text;
        return m.buttons == fw::MessageButtons::YesNo ? fw::IDYES : IDOK;
    });
    EXPECT_TRUE(controls->followLink(QUrl::fromLocalFile(notes).toString()));
    settle();
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(mainFrame()->childFrames().size(), windows + 1);
    EXPECT_EQ(activeDocument()->pathName(), notes);
}

}  // namespace
