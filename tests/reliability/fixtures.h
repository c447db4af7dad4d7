// A small editor on the framework's rich-edit document and view, started as the program starts
// its own (document type, main window), with every message box read instead of shown; and
// helpers for the cases that need the file system to refuse something.
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include "framework/application.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/messagebox.h"
#include "richdoc/richeditdoc.h"
#include "richdoc/richeditview.h"
#include "tests/support/testsupport.h"

// Readable failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << '"' << text.toStdString() << '"';
}

using testsupport::readFile;
using testsupport::writeFile;

class RelDoc : public richdoc::RichEditDocument {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
};

class RelView : public richdoc::RichEditView {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
};

class RelFrame : public fw::ChildFrame {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
};

class RelApp : public fw::Application {
public:
    RelApp();
    ~RelApp() override;
    QTemporaryDir settingsDir;
    QPointer<fw::MainFrame> frame;
};

class ReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new untitled document with `text` typed into it (so it is modified).
    RelDoc* newDocument(const QString& text = {});
    static void type(RelDoc* doc, const QString& text);
    static QString textOf(const fw::Document* doc);
    int windowCount() const;
    static void settle();  // runs deferred deletions

    QString path(const QString& name) const { return dir.filePath(name); }

    std::unique_ptr<RelApp> app;
    QTemporaryDir dir;
    QStringList messages;
    // The answer to each box: by default OK (and Cancel for questions).
    std::function<int(const fw::Message&)> answer;

private:
    fw::MessagePresenter m_previous;
};

// Root reads and writes every file whatever its permissions: while this lives, the calling
// thread gives up the two capabilities that override them, so that permissions refuse as they
// do for a user. Without root there is nothing to give up.
class PermissionsApply {
public:
    PermissionsApply();
    ~PermissionsApply();
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;
    bool ok() const { return m_ok; }  // permissions now refuse access

private:
    bool m_ok = false;
    bool m_dropped = false;
    unsigned m_saved[2] = {0, 0};
};
