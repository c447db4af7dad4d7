// Embedded and linked objects in the running editor: through its commands, menus, clipboard,
// drops, double clicks and windows, on the document's own files.
#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include "app/qncntritem.h"
#include "fixtures.h"
#include "framework/mdichild.h"
#include "framework/menus.h"
#include "objects/insertobjectdialog.h"
#include "objects/objectopener.h"
#include "objects/objecttable.h"
#include "objects/pictureedit.h"
#include "objects/textgeometry.h"
#include "richedit/richtextedit.h"
#include "res/resource.h"

namespace {

using objects::ObjectTable;
using objects::PictureEditSession;

// Runs the editor on embedded and linked objects and checks the document's object table, the main
// window's menus and commands, and the files written. An object enters by the insert dialog, a
// drop, a paste or a direct table insert. It is then known by an id, from which the table gives
// its data and its places in the text. The helpers look up the active document or view at the
// moment of the call, so activating another window changes what they speak of. A test calls
// start() first and settle() where queued events must have run.
class ObjectsTest : public EditorTest {
protected:
    ObjectTable& table() const { return *activeDocument()->objectTable(); }
    QTextEdit* editor() const { return activeView()->editor(); }

    // The colours vary across the picture, so misplaced or lost pixels change its bytes. qRgb
    // keeps the low eight bits of each part: at x = 59 red is 531, stored as 19.
    QString writePicture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(9 * x, 5 * y, 77));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        return writeFile(name, png.data());
    }

    // Runs Insert New Object, answering its dialog with `choose` once it shows.
    void insertObject(std::function<void(objects::InsertObjectDialog&)> choose)
    {
        // The command does not return while its modal dialog is up, so the answer has to come from
        // a timer firing inside the dialog's own event loop.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&poll, choose] {
            auto* dialog =
                qobject_cast<objects::InsertObjectDialog*>(QApplication::activeModalWidget());
            // Until the insert dialog is the active modal widget there is nothing to answer, and
            // the timer simply tries again 5 ms later.
            if (!dialog) return;
            // Stopped before answering, so that events handled while the dialog is filled in
            // cannot answer it twice. The stopped timer is also the sign, checked below, that the
            // dialog was seen.
            poll.stop();
            choose(*dialog);
            dialog->accept();
        });
        poll.start();
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(mainFrame()->executeCommand(ID_OLE_INSERT_NEW));
        EXPECT_FALSE(poll.isActive()) << "the dialog never showed";
        settle();
    }
    void insertFromFile(const QString& file, bool link)
    {
        // Capturing by reference is enough: the answer is given before insertObject returns, while
        // the arguments still live.
        insertObject([&](objects::InsertObjectDialog& dialog) {
            dialog.fromFileButton()->setChecked(true);
            dialog.fileEdit()->setText(file);
            dialog.linkBox()->setChecked(link);
        });
    }

    // Every object in the text has its item, made as the editor's own item class.
    void expectItemForEveryObject()
    {
        CQnDoc* doc = activeDocument();
        for (int id : table().idsInText()) {
            // Counted rather than merely found, so a second item for the same object fails as well
            // as a missing one.
            int found = 0;
            for (richdoc::RichEditItem* item : doc->items())
                if (item->objectId() == id) {
                    ++found;
                    EXPECT_NE(dynamic_cast<CQnCntrItem*>(item), nullptr);
                }
            EXPECT_EQ(found, 1) << "object " << id;
        }
    }

    // The Edit menu as it opens: the visible entries standing for the selected object.
    QList<QAction*> verbEntries()
    {
        // Found by a command it holds, not by its title. The menu is never popped up, so its
        // entries have to be updated by hand before they are read.
        QMenu* edit = fw::findPopup(mainFrame()->menuBarActions(), ID_EDIT_UNDO);
        EXPECT_NE(edit, nullptr);
        if (!edit) return {};
        mainFrame()->commandUpdater().updateMenu(edit);
        QList<QAction*> shown;
        for (QAction* a : edit->actions())
            if (a->isVisible() && fw::commandId(a) == ID_OLE_VERB_FIRST) shown.append(a);
        return shown;
    }

    // Sends an update for the command along the main window's route and reads back the state the
    // handlers left in it. The answer depends on the active window and its selection at that
    // moment.
    bool enabled(int id)
    {
        fw::CommandUpdate update(id);
        mainFrame()->commandRoute().update(update);
        return update.enabled();
    }

    // Looks through the actions attached to the main window, which shows whose accelerators are in
    // force: the document's or those of an in-place session.
    bool hasShortcut(const QKeySequence& keys) const
    {
        for (QAction* a : mainFrame()->actions())
            if (a->shortcuts().contains(keys)) return true;
        return false;
    }
};

// Three objects go in, are pasted once more, and the six are read back from the saved file. The
// order picture, link, note is kept throughout, because the final checks pick objects by index.
TEST_F(ObjectsTest, EmbeddedAndLinkedObjectsComeBackWholeFromFilesTheClipboardAndDrops)
{
    ASSERT_TRUE(start());
    const QString picture = writePicture("picture.png", QSize(40, 30));
    QByteArray noteBytes("a note\r\n");
    // With the eight bytes above this makes 264, among them a NUL, a lone carriage return and
    // bytes that are not UTF-8.
    for (int i = 0; i < 256; ++i) noteBytes.append(char(i));  // text handling would spoil it
    const QString note = writeFile("note.bin", noteBytes);
    const QString source = writeFile("source.txt", "linked text");

    setText("text ");
    editor()->moveCursor(QTextCursor::End);
    insertFromFile(picture, false);
    insertFromFile(source, true);
    // A file dropped into the text is embedded where it falls.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(note)});
    // The far corner of the view, past the text, so the drop lands behind the two objects already
    // there.
    const QPoint below = editor()->viewport()->rect().bottomRight();
    // The events are sent straight to the viewport, where the editor receives its drags. They only
    // point to the mime data, which has to outlive both.
    QDragEnterEvent enter(below, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(below, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(table().idsInText().size(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Copied and pasted within qn, objects stay objects with their data.
    editor()->selectAll();
    ASSERT_TRUE(mainFrame()->executeCommand(ID_EDIT_COPY));
    // Moving the caret also drops the selection. Pasting over it would replace the three originals
    // and leave three objects instead of six.
    editor()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(mainFrame()->executeCommand(ID_EDIT_PASTE));
    ASSERT_EQ(table().idsInText().size(), 6);
    expectItemForEveryObject();

    const QString saved = path("objects.rtf");
    ASSERT_TRUE(activeDocument()->onSaveDocument(saved));
    // Closed first, so that what is checked next comes from the file and not from the document
    // still in memory.
    activeDocument()->onCloseDocument();
    settle();
    ASSERT_NE(app->openDocumentFile(saved), nullptr);
    // The automatic link waited for the user, who said No: its saved picture stays.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("links to other files"));

    const QList<int> ids = table().idsInText();
    ASSERT_EQ(ids.size(), 6);
    // The ids come in text order: 0 to 2 are the originals, 3 to 5 the pasted ones. For copy 1 the
    // link is thus ids[4].
    for (int copy = 0; copy < 2; ++copy) {
        const objects::Object* pic = table().object(ids[3 * copy]);
        const objects::Object* link = table().object(ids[3 * copy + 1]);
        const objects::Object* dropNote = table().object(ids[3 * copy + 2]);
        QFile pictureFile(picture);
        ASSERT_TRUE(pictureFile.open(QIODevice::ReadOnly));
        EXPECT_FALSE(pic->linked);
        // Compared with the file's own bytes: a picture decoded and encoded again could look the
        // same and still fail here.
        EXPECT_EQ(pic->data, pictureFile.readAll());
        EXPECT_EQ(pic->presentation.size(), QSize(40, 30));
        EXPECT_TRUE(link->linked);
        EXPECT_EQ(link->source, source);
        EXPECT_FALSE(link->presentation.isNull());
        EXPECT_EQ(dropNote->data, noteBytes);
        EXPECT_EQ(dropNote->name, "note.bin");
    }
    expectItemForEveryObject();
    // Neither loading the objects nor declining the link update may count as a change to the
    // document.
    EXPECT_FALSE(activeDocument()->isModified());
}

// Goes from no selection, to a selected embedded object, to a link that comes and goes by undo,
// asking the menu and the commands anew at each stage.
TEST_F(ObjectsTest, VerbsEntryFollowsTheSelectionAndLinksNeedALink)
{
    ASSERT_TRUE(start());
    setText("ab");
    QTextCursor at = editor()->textCursor();
    at.setPosition(1);
    table().insert(at, objects::objectFromFile(writePicture("p.png", QSize(8, 8)), false,
                                               objects::Display::Content)
                           .value());

    // A fresh cursor stands at position 0 with nothing selected, while the object sits at position
    // 1, between the two letters.
    editor()->setTextCursor(QTextCursor(editor()->document()));
    QList<QAction*> entries = verbEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), "&Object");
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_FALSE(enabled(ID_OLE_EDIT_PROPERTIES));

    editor()->setTextCursor(objects::selectObject(editor()->document(), table().idsInText()[0]));
    entries = verbEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), "&PNG image Object");
    ASSERT_NE(entries[0]->menu(), nullptr);
    ASSERT_EQ(entries[0]->menu()->actions().size(), 2);
    EXPECT_EQ(entries[0]->menu()->actions()[0]->text(), "&Edit");
    EXPECT_EQ(entries[0]->menu()->actions()[1]->text(), "&Open");
    EXPECT_TRUE(enabled(ID_OLE_EDIT_PROPERTIES));

    // The embedded picture is in the text by now, so this shows that an object which is not a link
    // does not enable the command.
    EXPECT_FALSE(enabled(ID_OLE_EDIT_LINKS));
    QTextCursor end(editor()->document());
    end.movePosition(QTextCursor::End);
    const QString source = writeFile("s.txt", "x");
    const int link =
        table().insert(end, objects::objectFromFile(source, true, objects::Display::Icon).value());
    EXPECT_TRUE(enabled(ID_OLE_EDIT_LINKS));
    // The id is still in hand, but it has no position in the text. The command has to follow what
    // the text holds, not what was once inserted.
    editor()->undo();  // the link's character goes: nothing links any more
    EXPECT_TRUE(table().positions(link).isEmpty());
    EXPECT_FALSE(enabled(ID_OLE_EDIT_LINKS));
}

// The first half checks what a session changes in the frame and that ending it puts this back. The
// second half has two windows on one document and closes first the one without the session, then
// the one with it.
TEST_F(ObjectsTest, InPlaceSessionSwitchesMenusAndKeysAndFollowsItsOwnWindowOnly)
{
    ASSERT_TRUE(start());
    auto menuTitles = [this] {
        QStringList titles;
        for (QAction* a : mainFrame()->menuBarActions()) titles << a->text();
        return titles;
    };
    // Taken before a session starts, as the measure for the menus after it ends.
    const QStringList documentMenus = menuTitles();

    // "Create New" picture: inserted at the caret and opened in place at once.
    insertObject([](objects::InsertObjectDialog& dialog) {
        dialog.createNewButton()->setChecked(true);
        dialog.typeList()->setCurrentRow(0);
    });
    PictureEditSession* session = PictureEditSession::active();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->editor(), editor());
    EXPECT_EQ(table().object(session->objectId())->mimeType, "image/png");
    EXPECT_TRUE(mainFrame()->isInPlaceActive());
    EXPECT_EQ(mainFrame()->currentMenuId(), IDR_QNTYPE_CNTR_IP);
    EXPECT_EQ(menuTitles(), (QStringList{"&File", "&Picture", "&Window"}));
    EXPECT_FALSE(hasShortcut(QKeySequence(Qt::CTRL | Qt::Key_A)));  // accelerators 6
    EXPECT_TRUE(hasShortcut(QKeySequence(Qt::CTRL | Qt::Key_S)));
    EXPECT_EQ(activeDocument()->inPlaceActiveItem(activeView())->objectId(), session->objectId());

    // Escape goes to the frame's accelerator, which ends the session.
    settle();
    // Typed into the session's own widget, where the keyboard would be while the picture is
    // edited. The session pointer is not used again after this.
    QTest::keyClick(session->server(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(PictureEditSession::active(), nullptr);
    EXPECT_FALSE(mainFrame()->isInPlaceActive());
    EXPECT_EQ(menuTitles(), documentMenus);
    EXPECT_TRUE(hasShortcut(QKeySequence(Qt::CTRL | Qt::Key_A)));

    // A second window on the document; the session runs in the first, reached by a double
    // click on the picture.
    CQnView* first = activeView();
    QMdiSubWindow* firstFrame = mainFrame()->activeChildFrame();
    ASSERT_TRUE(mainFrame()->executeCommand(ID_WINDOW_NEW));
    settle();
    QMdiSubWindow* secondFrame = mainFrame()->activeChildFrame();
    ASSERT_NE(secondFrame, firstFrame);
    // The new window became the active one. The first has to be active again before editor() and
    // table() are used, as they follow the active view.
    mainFrame()->mdiArea()->setActiveSubWindow(firstFrame);
    settle();
    ASSERT_EQ(activeView(), first);
    // value(0) gives a default instead of failing on an empty list, so a missing picture shows up
    // at the session check below.
    const int id = table().idsInText().value(0);
    const QRect place = objects::objectRect(editor(), table().positions(id).value(0));
    QTest::mouseDClick(editor()->viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_NE(PictureEditSession::active(), nullptr);
    EXPECT_EQ(PictureEditSession::active()->editor(), first->editor());

    secondFrame->close();
    settle();
    EXPECT_NE(PictureEditSession::active(), nullptr);  // another window of the same document
    EXPECT_TRUE(mainFrame()->isInPlaceActive());

    firstFrame->close();  // its own window: deactivated as the window goes
    // Checked before settle(): the session must end within the close itself, not in some later
    // event.
    EXPECT_EQ(PictureEditSession::active(), nullptr);
    EXPECT_FALSE(mainFrame()->isInPlaceActive());
    settle();
}

TEST_F(ObjectsTest, OpenWritesAPrivateFileThatGoesWithItsDocument)
{
    ASSERT_TRUE(start());
    QList<QUrl> launched;
    // Replaces what would start another program with a recorder that reports success. The recorder
    // refers to a local list, so it must not stay installed beyond this test.
    const auto previous = objects::ObjectOpener::setLauncher([&](const QUrl& url) {
        launched.append(url);
        return true;
    });
    QTextCursor at = editor()->textCursor();
    const int id = table().insert(at, objects::newObject(objects::NewKind::Note));
    editor()->setTextCursor(objects::selectObject(editor()->document(), id));
    const bool ran = mainFrame()->executeCommand(ID_OLE_VERB_FIRST + 1);  // "&Open"
    // Put back before the result is asserted, since a failed ASSERT leaves the test at once and
    // would skip this.
    objects::ObjectOpener::setLauncher(previous);
    ASSERT_TRUE(ran);
    const QString file = table().opener().privateFile(id);
    ASSERT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(file)});
    // Seen to exist while the document is open; without this, its absence after the close would
    // prove nothing.
    EXPECT_TRUE(QFileInfo::exists(file));
    expectItemForEveryObject();

    activeDocument()->onCloseDocument();
    settle();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ObjectsTest, AClickSelectsTheObjectItLandsOnAndTheSelectionShows)
{
    ASSERT_TRUE(start());
    mainFrame()->resize(900, 700);
    mainFrame()->show();
    settle();
    setText("before after");
    QTextCursor at = editor()->textCursor();
    // "before " is seven characters long, so the picture goes in right in front of "after".
    at.setPosition(7);
    const int id = table().insert(at, objects::objectFromFile(writePicture("p.png", QSize(60, 40)),
                                                              false, objects::Display::Content)
                                          .value());
    // The caret leaves the object, so the first image shows it unselected.
    editor()->moveCursor(QTextCursor::End);
    settle();
    const QRect shown = objects::objectRect(editor(), table().positions(id).front());
    ASSERT_FALSE(shown.isEmpty());
    const QImage unselected = editor()->viewport()->grab().toImage();
    EXPECT_FALSE(enabled(ID_OLE_EDIT_PROPERTIES));

    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, shown.center());
    EXPECT_EQ(objects::selectedObject(editor()->textCursor()), id);
    EXPECT_TRUE(enabled(ID_OLE_EDIT_PROPERTIES));
    EXPECT_TRUE(enabled(ID_OLE_VERB_FIRST));
    const QImage selected = editor()->viewport()->grab().toImage();
    // The grabbed image is in device pixels, the rectangle in logical ones. At a ratio of 2, the
    // point (100, 50) is pixel (200, 100).
    const QPoint middle = shown.center() * editor()->viewport()->devicePixelRatio();
    EXPECT_NE(unselected.pixel(middle), selected.pixel(middle));

    // A click beside it places the caret, as in any text.
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {},
                      QPoint(shown.right() + 40, shown.center().y()));
    // 0 stands for no object selected.
    EXPECT_EQ(objects::selectedObject(editor()->textCursor()), 0);
}

TEST_F(ObjectsTest, ALinkedTextOrRtfFileShowsItsContentUnlessShownAsAnIcon)
{
    ASSERT_TRUE(start());
    const QString text = writeFile("linked.txt", "the linked words");
    const QString rich = writeFile("linked.rtf", "{\\rtf1 {\\b rich} words\\par}");
    for (const QString& file : {text, rich}) {
        SCOPED_TRACE(file.toStdString());
        const objects::Object content =
            objects::objectFromFile(file, true, objects::Display::Content).value();
        const objects::Object icon =
            objects::objectFromFile(file, true, objects::Display::Icon).value();
        // A page of text: wider than an icon with its label, white where no word is.
        EXPECT_GT(content.presentation.width(), icon.presentation.width());
        // The fourth pixel in from the right and bottom edges, expected to lie in the page's blank
        // margin.
        EXPECT_EQ(content.presentation.pixel(content.presentation.width() - 4,
                                             content.presentation.height() - 4),
                  qRgb(255, 255, 255));
        bool dark = false;
        // Both loops stop at the first dark pixel. On the grey scale white is 255 and black 0, so
        // a value below 100 can only come from something drawn.
        for (int x = 0; x < content.presentation.width() && !dark; ++x)
            for (int y = 0; y < content.presentation.height() && !dark; ++y)
                dark = qGray(content.presentation.pixel(x, y)) < 100;
        EXPECT_TRUE(dark) << "no text drawn";
    }
}

TEST_F(ObjectsTest, ANoteOrQnDocumentOpensInAQnWindowAndItsSaveComesBack)
{
    ASSERT_TRUE(start());
    struct Case {
        objects::NewKind kind;
        QByteArray saved;  // after "typed" at the start
    } cases[] = {
        {objects::NewKind::Note, "typed"},
        {objects::NewKind::QnDocument, "{\\rtf1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Kept from before the insertion, which makes the object's own document the active one.
        CQnDoc* container = activeDocument();
        insertObject([&](objects::InsertObjectDialog& dialog) {
            dialog.createNewButton()->setChecked(true);
            // The row is found by the name shown, so the test does not depend on the order of the
            // list.
            for (int row = 0; row < dialog.typeList()->count(); ++row)
                if (dialog.typeList()->item(row)->text() == objects::newKindName(c.kind))
                    dialog.typeList()->setCurrentRow(row);
        });
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // Its own window, on the object's private file, named for whose object it is.
        CQnDoc* note = activeDocument();
        ASSERT_NE(note, container);
        const int id = container->objectTable()->idsInText().back();
        EXPECT_EQ(note->pathName(), container->objectTable()->opener().privateFile(id));
        EXPECT_TRUE(note->title().endsWith(container->title()));
        // editor() is now the object's window, so both the typing and the save go to the private
        // file's document; the container changes only through what that save hands back.
        QTest::keyClicks(editor(), "typed");
        ASSERT_TRUE(mainFrame()->executeCommand(ID_FILE_SAVE));
        EXPECT_TRUE(container->objectTable()->object(id)->data.startsWith(c.saved));
        EXPECT_TRUE(container->isModified());

        // Closing the document that holds the object closes the object's window too.
        const QPointer<CQnDoc> shown(note);
        container->setModified(false);
        container->onCloseDocument();
        settle();
        EXPECT_TRUE(shown.isNull());
        // The container is gone, and the next case needs an open document to insert into.
        app->onFileNew();
        settle();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
