// Documents: the document string and titles, opening and saving with their failures, and the
// save prompt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>

#include "fixtures.h"
#include "framework/doctemplate.h"
#include "framework/filedialogs.h"
#include "framework/messagebox.h"

using namespace fw;

namespace {
// Runs the pending deleteLater() calls, which would otherwise wait, as no event loop is running in
// these tests.
void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A short write counts as a failure too. The file is closed, and so flushed, when f goes out of
// scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
}  // namespace

// Starts the small editor with a message presenter that records each text and gives back the
// current answer, so no test waits for a user. A test sets answer before the step that asks. The
// presenter captures the fixture, so TearDown() must put the old one back before the fixture goes
// away.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = setMessagePresenter([this](const Message& m) {
            messages << m.text;
            return answer;
        });
        frame = app.start();
        ASSERT_NE(frame, nullptr);
        // start() registers one template, so the first is the one under test.
        tmpl = app.documentTemplates().front().get();
    }
    void TearDown() override { setMessagePresenter(previous); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    TestApp app;
    TestMainFrame* frame = nullptr;
    MultiDocTemplate* tmpl = nullptr;
    QTemporaryDir dir;
    MessagePresenter previous;
    QStringList messages;
    int answer = IDOK;
};

TEST_F(DocumentTest, DocumentStringFieldsAndNewTitles)
{
    const std::pair<MultiDocTemplate::DocStringIndex, const char*> fields[] = {
        {MultiDocTemplate::WindowTitle, ""},
        {MultiDocTemplate::DocName, "Qn"},
        {MultiDocTemplate::FileNewName, "Qn"},
        {MultiDocTemplate::FilterName, ""},
        {MultiDocTemplate::FilterExt, ""},
        {MultiDocTemplate::RegFileTypeId, "Qn.Document"},
        {MultiDocTemplate::RegFileTypeName, "Qn Document"},
    };
    for (const auto& [index, text] : fields) EXPECT_EQ(tmpl->documentString(index), text) << index;
    EXPECT_EQ(tmpl->containerResourceId(), IDR_QNTYPE_CNTR_IP);

    // An empty path makes a new document. Each one takes the next number after the template's
    // FileNewName, here Qn.
    EXPECT_EQ(tmpl->openDocumentFile(QString())->title(), "Qn1");
    EXPECT_EQ(tmpl->openDocumentFile(QString())->title(), "Qn2");
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 2);
}

TEST_F(DocumentTest, OpenReadsTheFileAndAFailedOpenLeavesNoWindow)
{
    ASSERT_TRUE(writeFile(path("a.txt"), "hello"));
    auto* doc = dynamic_cast<TestDoc*>(app.openDocumentFile(path("a.txt")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text, "hello");
    EXPECT_EQ(doc->title(), "a.txt");
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(app.openDocumentFile(path("a.txt")), doc);  // already open: the same document
    // Closed here so that the check for an empty window area below sees just what the failed opens
    // left.
    doc->onCloseDocument();
    flush();

    // Two ways to fail: a path that does not exist and a path that is a folder. Each gives a null
    // document and one message with its own reason.
    EXPECT_EQ(app.openDocumentFile(path("missing.txt")), nullptr);
    EXPECT_EQ(app.openDocumentFile(dir.path()), nullptr);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(path("missing.txt"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("No such file")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("folder")) << messages[1].toStdString();
    flush();
    EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(app.documents().isEmpty());
    // Just the successful open enters the recent files; neither failed path does.
    EXPECT_EQ(app.recentFiles().files(), QStringList{path("a.txt")});
}

TEST_F(DocumentTest, SaveIsAtomicAndAFailedSaveKeepsTheDocumentModified)
{
    ASSERT_TRUE(writeFile(path("keep.txt"), "old"));
    auto* doc = dynamic_cast<TestDoc*>(app.openDocumentFile(path("keep.txt")));
    ASSERT_NE(doc, nullptr);
    doc->text = "new";
    doc->setModified();

    // serialize() now reports this reason instead of writing. The old contents must survive, so
    // the target may not be emptied before the new data is complete.
    doc->failWith = "the text cannot be stored";
    doc->onFileSave();
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(readFile(path("keep.txt")), "old");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("the text cannot be stored"));

    doc->failWith.clear();
    EXPECT_FALSE(doc->doSave(dir.path()));  // a folder cannot be written over
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(messages.size(), 2);

    // The same document saves once the cause is gone, which shows that the two failures did no
    // lasting harm to its state.
    doc->onFileSave();
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(readFile(path("keep.txt")), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"});  // no temporaries
}

TEST_F(DocumentTest, SaveAsAsksForANameAndTheAnswersToTheSavePromptHold)
{
    Document* doc = tmpl->openDocumentFile(QString());
    doc->setModified();
    // While this is empty, the file dialog counts as cancelled.
    QString chosen;
    // The presenter refers to the local variable chosen, so the previous one is put back before
    // the test ends.
    const FileDialogPresenter previousDialog =
        setFileDialogPresenter([&](const FileDialogRequest& r) {
            EXPECT_EQ(r.kind, FileDialogRequest::SaveAs);
            return chosen;
        });

    answer = IDCANCEL;
    doc->onFileClose();
    EXPECT_EQ(app.documents().size(), 1);
    EXPECT_EQ(messages.last(), "Save changes to Qn1?");

    answer = IDYES;  // the dialog is cancelled too: still open
    doc->onFileClose();
    EXPECT_EQ(app.documents().size(), 1);

    // The prompt is still answered with Yes, and now the dialog supplies a name. The document is
    // saved there, closes and enters the recent files.
    chosen = path("named.txt");
    doc->onFileClose();
    flush();
    EXPECT_TRUE(app.documents().isEmpty());
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(app.recentFiles().at(0), chosen);
    setFileDialogPresenter(previousDialog);
}

TEST_F(DocumentTest, ADocumentOpenedWithoutAWindowHasNoViewAndSavesWhatItRead)
{
    ASSERT_TRUE(writeFile(path("in.txt"), "text"));
    Document* doc = tmpl->openDocumentFileWithoutWindow(path("in.txt"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->views().isEmpty());
    EXPECT_EQ(doc->pathName(), path("in.txt"));
    // Writes to another path without a view, so the text must come from the document itself.
    EXPECT_TRUE(doc->onSaveDocument(path("out.txt")));
    EXPECT_EQ(readFile(path("out.txt")), "text");
    doc->onCloseDocument();
    flush();
    EXPECT_EQ(tmpl->openDocumentFileWithoutWindow(path("missing.txt")), nullptr);
    EXPECT_TRUE(app.documents().isEmpty());  // neither is left behind
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 0);
}

TEST_F(DocumentTest, CommandLineJobsRunWithoutWindows)
{
    ASSERT_TRUE(writeFile(path("in.txt"), "text"));
    // started tells whether the application should go on to its normal run. The status is compared
    // only when it should not, so the 1 in the last row is a filler.
    struct Case {
        QStringList args;
        bool started;
        int status;
        const char* output;  // expected file, or null
    } cases[] = {
        {{"qn", "--save-as", path("out.txt"), path("in.txt")}, false, 0, "out.txt"},
        {{"qn", "--print-pdf", path("out.pdf"), path("in.txt")}, false, 0, "out.pdf"},
        {{"qn", "--save-as", path("never.txt"), path("missing.txt")}, false, 1, nullptr},
        {{"qn", path("missing.txt")}, false, 1, nullptr},
        {{"qn", path("in.txt")}, true, 1, nullptr},
    };
    // The rows share one application, so a window left by an earlier row would show in the final
    // count. The last row is the one that opens a window.
    for (const Case& c : cases) {
        const CommandLineInfo info = CommandLineInfo::parse(c.args);
        EXPECT_EQ(app.executeCommandLine(info), c.started) << c.args.join(' ').toStdString();
        if (!c.started) {
            EXPECT_EQ(app.exitStatus(), c.status) << c.args.join(' ').toStdString();
        }
        if (c.output) {
            EXPECT_TRUE(QFile::exists(path(c.output))) << c.output;
        }
        flush();
    }
    EXPECT_EQ(readFile(path("out.txt")), "text");
    // PDF files begin with this marker, so the job wrote a real PDF and not just an empty file.
    EXPECT_TRUE(readFile(path("out.pdf")).startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(path("never.txt")));
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);  // only the one opened normally
}
