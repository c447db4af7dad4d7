// A small editor on the framework, shaped like the real one: a document that handles the two
// button-bar commands, a plain-text view, a child frame, and a main frame that makes the four
// bars. Used by the tests and by the harness.
#pragma once

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "framework/application.h"
#include "framework/dialogbar.h"
#include "framework/document.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/rebar.h"
#include "framework/statusbar.h"
#include "framework/toolbar.h"
#include "framework/view.h"
#include "res/resource.h"

class TestDoc : public fw::Document {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()
public:
    void onCompress() { ++compressed; }
    void onUncompress() { ++uncompressed; }
    void serialize(fw::Archive& archive) override;
    int compressed = 0, uncompressed = 0;
    QString text;
    QString failWith;  // when set, serialize() fails with this reason
};

class TestView : public fw::View {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()
public:
    TestView();
    QPlainTextEdit* editor = nullptr;
};

class TestChildFrame : public fw::ChildFrame {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
};

class TestMainFrame : public fw::MainFrame {
    Q_OBJECT
public:
    int onCreate() override;
    fw::StatusBar statusBar;
    fw::ToolBar toolBar;
    fw::Rebar rebar;
    fw::DialogBar dialogBar;
};

class TestApp : public fw::Application {
    FW_DECLARE_COMMAND_MAP()
public:
    TestApp();
    ~TestApp() override;
    void onAppAbout() { ++aboutShown; }
    // Settings in a temporary folder, the document type, a main frame (not shown).
    TestMainFrame* start();
    int aboutShown = 0;
    QTemporaryDir settingsDir;
    QPointer<TestMainFrame> frame;
};
