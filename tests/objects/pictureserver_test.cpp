// The in-place picture server: its edits, and the session that merges menus until Escape,
// ID_CANCEL_EDIT_CNTR or a click outside ends it.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QtTest/QTest>

#include "fixtures.h"
#include "framework/mdiframe.h"
#include "objects/pictureedit.h"
#include "objects/pictureserver.h"
#include "objects/textgeometry.h"
#include "objects/verbs.h"
#include "res/resource.h"

using namespace objects;
using namespace fixtures;

namespace {

// The frame drawn into a picture of `scale` device pixels per pixel: only black and white,
// no grey of a pattern scaled up, its lines one pixel (`scale` device pixels) thick.
TEST(PictureServer, TheHatchedFrameIsDrawnSharpAtEveryScale)
{
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        PictureServer server(distinctPicture(96, 40), 100);
        QImage drawn(server.size() * scale, QImage::Format_RGB32);
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::gray);
        server.render(&drawn);
        // Along the top side of the frame, between the corner's handle and the middle one.
        const int y = 3 * scale, from = 2 * PictureServer::kHandleSide * scale,
                  to = from + 32 * scale;
        QList<int> lines;  // the width of each black run
        bool blended = false;
        for (int x = from; x < to; ++x) {
            const QRgb c = drawn.pixel(x, y);
            blended |= c != qRgb(0, 0, 0) && c != qRgb(255, 255, 255);
            if (c != qRgb(0, 0, 0)) continue;
            if (x > from && drawn.pixel(x - 1, y) == qRgb(0, 0, 0))
                ++lines.back();
            else
                lines.append(1);
        }
        EXPECT_FALSE(blended);
        // A line every eight pixels, each one pixel (`scale` device pixels) wide.
        EXPECT_EQ(lines, QList<int>(4, scale));
    }
}

TEST(PictureServer, RotationsAndFlipsMoveThePixels)
{
    const QImage p = distinctPicture(3, 2);
    const struct {
        const char* what;
        void (PictureServer::*edit)();
        QSize size;
        QPoint from, to;
    } cases[] = {
        // where pixel `from` of the original ends up
        {"rotate right", &PictureServer::rotateRight, {2, 3}, {0, 0}, {1, 0}},
        {"rotate left", &PictureServer::rotateLeft, {2, 3}, {0, 0}, {0, 2}},
        {"flip horizontal", &PictureServer::flipHorizontal, {3, 2}, {0, 1}, {2, 1}},
        {"flip vertical", &PictureServer::flipVertical, {3, 2}, {2, 0}, {2, 1}},
    };
    for (const auto& c : cases) {
        PictureServer server(p, 100);
        (server.*c.edit)();
        EXPECT_TRUE(server.isModified()) << c.what;
        EXPECT_EQ(server.picture().size(), c.size) << c.what;
        EXPECT_EQ(server.picture().pixel(c.to), p.pixel(c.from)) << c.what;
    }
    PictureServer server(p, 250);
    server.rotateRight();
    server.rotateLeft();
    EXPECT_EQ(server.picture(), p.convertToFormat(server.picture().format()));
    EXPECT_EQ(server.shownSize(), QSize(7, 5));
    server.originalSize();
    EXPECT_EQ(server.shownSize(), QSize(3, 2));
    QStringList entries;
    for (QAction* a : server.menu()->actions())
        if (!a->isSeparator()) entries.append(a->text());
    EXPECT_EQ(entries, (QStringList{"Rotate &Left", "Rotate &Right", "Flip &Horizontal",
                                    "Flip &Vertical", "&Original Size", "&Scale..."}));
}

QStringList menuTitles(const fw::MainFrame& frame)
{
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions()) titles.append(a->text());
    return titles;
}

struct SessionFixture : ::testing::Test {
    fw::MainFrame* frame = new fw::MainFrame;
    QTextEdit editor;
    ObjectTable* table = ObjectTable::of(editor.document());
    int id = 0;
    QStringList mainMenus;

    void SetUp() override
    {
        ASSERT_TRUE(frame->loadFrame(IDR_MAINFRAME));
        mainMenus = menuTitles(*frame);
        QTextCursor c(editor.document());
        c.insertText("text ");
        id = table->insert(c, pictureObject(distinctPicture(30, 20)));
        c.insertText(" more text");
        editor.document()->setModified(false);
        editor.resize(400, 300);
        editor.show();
    }
    void TearDown() override { delete frame; }
    PictureEditSession* start() { return PictureEditSession::start(*table, id, &editor, frame); }
};

TEST_F(SessionFixture, EditMergesTheServerMenuAndEscapeEndsItWithTheEdits)
{
    ASSERT_TRUE(doVerb(*table, id, 0, {&editor, frame}));  // "&Edit" of a picture: in place
    PictureEditSession* session = PictureEditSession::active();
    ASSERT_TRUE(session);
    PictureServer* server = session->server();
    EXPECT_TRUE(server->isVisible());
    EXPECT_EQ(server->parentWidget(), editor.viewport());
    // Over the object's place in the text, the hatched border around it.
    const QRect place = objectRect(&editor, table->positions(id).value(0));
    EXPECT_EQ(place.size(), QSize(30, 20));
    EXPECT_EQ(server->geometry().adjusted(PictureServer::kBorder, PictureServer::kBorder,
                                          -PictureServer::kBorder, -PictureServer::kBorder),
              place);
    EXPECT_EQ(objectAt(&editor, place.center()), id);  // what a double click finds
    EXPECT_EQ(objectAt(&editor, place.topLeft() - QPoint(2, 2)), 0);
    EXPECT_TRUE(frame->isInPlaceActive());
    EXPECT_EQ(frame->currentMenuId(), IDR_QNTYPE_CNTR_IP);
    EXPECT_EQ(menuTitles(*frame), (QStringList{"&File", "&Picture", "&Window"}));

    server->rotateRight();
    QTest::keyClick(server, Qt::Key_Escape);
    EXPECT_FALSE(PictureEditSession::active());
    EXPECT_FALSE(frame->isInPlaceActive());
    EXPECT_EQ(menuTitles(*frame), mainMenus);
    const Object* o = table->object(id);
    EXPECT_EQ(o->presentation.size(), QSize(20, 30));
    EXPECT_EQ(table->format(id).width(), 20);
    EXPECT_TRUE(editor.document()->isModified());
}

TEST_F(SessionFixture, CancelCommandAndAClickOutsideEndItToo)
{
    auto clickOutside = [this](PictureEditSession*) {
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(390, 290));
    };
    auto cancelCommand = [](PictureEditSession* s) {
        EXPECT_TRUE(s->handleCommand(ID_CANCEL_EDIT_CNTR));
    };
    for (const auto& endIt : {std::function<void(PictureEditSession*)>(clickOutside),
                              std::function<void(PictureEditSession*)>(cancelCommand)}) {
        PictureEditSession* s = start();
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->handleCommand(ID_FILE_NEW));
        endIt(s);
        EXPECT_FALSE(PictureEditSession::active());
        EXPECT_FALSE(frame->isInPlaceActive());
        EXPECT_FALSE(editor.document()->isModified());  // nothing was edited
    }
}

TEST_F(SessionFixture, OnlyEmbeddedPicturesActivateInPlace)
{
    QTextCursor c(editor.document());
    const int note = table->insert(c, newObject(NewKind::Note));
    EXPECT_FALSE(PictureEditSession::start(*table, note, &editor, frame));
    QTextEdit other;
    EXPECT_FALSE(PictureEditSession::start(*table, id, &other, frame));  // not its text
    EXPECT_FALSE(frame->isInPlaceActive());
}

}  // namespace

namespace {

TEST_F(SessionFixture, ClosingItsEditorEndsItAndClosingAnotherDoesNot)
{
    auto* other = new QTextEdit;  // a second window on the same document
    other->setDocument(editor.document());
    ASSERT_TRUE(start());
    delete other;
    EXPECT_TRUE(PictureEditSession::active());
    EXPECT_TRUE(frame->isInPlaceActive());

    auto* second = new QTextEdit;
    second->setDocument(editor.document());
    second->show();
    PictureEditSession* s = PictureEditSession::start(*table, id, second, frame);
    ASSERT_TRUE(s);  // ends the session in the first editor: one item active at a time
    EXPECT_EQ(PictureEditSession::active(), s);
    EXPECT_TRUE(frame->isInPlaceActive());
    delete second;
    EXPECT_FALSE(PictureEditSession::active());
    EXPECT_FALSE(frame->isInPlaceActive());
    EXPECT_EQ(menuTitles(*frame), mainMenus);
}

}  // namespace
