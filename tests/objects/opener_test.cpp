// Open out of place: the private file, following its changes, and the refusal of programs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "fixtures.h"
#include "objects/objectopener.h"
#include "framework/startupservices.h"

using namespace objects;
using namespace fixtures;

namespace {

struct OpenerFixture : ::testing::Test {
    QList<QUrl> launched;
    ObjectOpener::Launcher previous;
    QTextDocument doc;
    ObjectTable* table = ObjectTable::of(&doc);

    void SetUp() override {
        previous = ObjectOpener::setLauncher([this](const QUrl& url) {
            launched.append(url);
            return true;
        });
    }
    void TearDown() override { ObjectOpener::setLauncher(previous); }
    int insert(const Object& o) {
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        return table->insert(c, o);
    }
};

TEST_F(OpenerFixture, OpenWritesAPrivateFileAndFollowsItsChanges) {
    const int id = insert(pictureObject(distinctPicture(4, 4), "sketch.png"));
    doc.setModified(false);
    ASSERT_TRUE(table->opener().open(id));
    const QString path = table->opener().privateFile(id);
    ASSERT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(path.startsWith(fw::objectWorkingFolder() + "/"));
    EXPECT_EQ(QFileInfo(path).fileName(), "sketch.png");
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);  // nothing for group and others
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), table->object(id)->data);
    file.close();

    // The desktop's application saves a new picture, by renaming over the file as many do.
    QSignalSpy spy(table, &ObjectTable::objectChanged);
    const QByteArray edited = png(distinctPicture(9, 5));
    {
        QFile next(path + ".new");
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(edited);
    }
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(path + ".new", path));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(table->object(id)->data, edited);
    EXPECT_EQ(table->object(id)->presentation.size(), QSize(9, 5));
    EXPECT_TRUE(doc.isModified());

    table->opener().closeAll();  // the document closes
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

TEST_F(OpenerFixture, ProgramsAndScriptsAreRefused) {
    QTemporaryDir dir;
    const QString tool = writeFile(dir, "tool", "plain text, but executable");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Object linkedTool;
    linkedTool.linked = true;
    linkedTool.source = tool;
    linkedTool.name = "tool";
    linkedTool.mimeType = "text/plain";
    auto embedded = [](const char* name, const char* mime, const QByteArray& data) {
        Object o;
        o.name = name;
        o.mimeType = mime;
        o.data = data;
        return o;
    };
    const struct { const char* what; Object object; } cases[] = {
        {"ELF executable", embedded("a.out", "application/octet-stream",
                                    QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, 0))},
        {"shell script", embedded("install.sh", "application/x-shellscript", "#!/bin/sh\nrm -rf ~\n")},
        {"script in disguise", embedded("notes.txt", "text/plain", "#!/usr/bin/perl\n")},
        {"desktop entry", embedded("launch.desktop", "text/plain",
                                   "[Desktop Entry]\nType=Application\nExec=sh\n")},
        {"executable link source", linkedTool},
    };
    for (const auto& c : cases) {
        const int id = insert(c.object);
        QString error;
        EXPECT_FALSE(table->opener().open(id, &error)) << c.what;
        EXPECT_TRUE(error.contains("does not open programs or scripts")) << error.toStdString();
        EXPECT_TRUE(table->opener().privateFile(id).isEmpty()) << c.what;
    }
    EXPECT_TRUE(launched.isEmpty());

    // A plain file and a link to one do open.
    EXPECT_TRUE(table->opener().open(insert(embedded("notes.txt", "text/plain", "words\n"))));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(table->opener().open(insert(linkedTool)));
    EXPECT_EQ(launched.size(), 2);
    EXPECT_EQ(launched.last(), QUrl::fromLocalFile(tool));
}

}  // namespace
