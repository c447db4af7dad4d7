// The editor started as the program starts it, with its real classes, on the offscreen
// platform: settings in a temporary folder, and every message box read instead of shown.
#pragma once

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "app/childframe.h"
#include "app/cqnapp.h"
#include "app/mainframe.h"
#include "app/qndoc.h"
#include "app/qnview.h"
#include "framework/commandupdater.h"
#include "tests/support/testsupport.h"

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the application object and runs its start-up with `arguments`.
    bool start(const QStringList& arguments = {});
    // Writes `bytes` to a file in the test's folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    CMainFrame* mainFrame() const;
    CQnDoc* activeDocument() const;
    CQnView* activeView() const;
    // Sets the active view's whole text, as typing it would, with nothing to undo.
    void setText(const QByteArray& utf8);
    // The active view's whole text through the text bridge.
    QByteArray text() const;
    // Lets deferred deletions and the idle update run.
    static void settle();

    std::unique_ptr<CQnApp> app;
    QStringList messages;  // every message box, in order

private:
    QTemporaryDir m_dir;
};
