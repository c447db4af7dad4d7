// The editor's documents on DOCX, ODT, web pages and Markdown: each opens by what it holds,
// saves in the type it was opened in, and a file that is not what its name says is refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>

#include "framework/filedialogs.h"
#include "office/office.h"
#include "res/resource.h"
#include "richedit/richtextedit.h"
#include "rtf/rtf.h"
#include "fixtures.h"
#include "tests/app/fixtures.h"

namespace {

// Replaces the file dialog with a presenter that answers at once. A test puts its answers in
// `chooseType` and `saveAsTarget` before running a command, and afterwards finds in `asked` what
// the latest dialog was asked for.
class OfficeDocumentTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fw::setFileDialogPresenter([this](const fw::FileDialogRequest& r) {
            asked = r;
            // The caller may pass no place for the chosen type. An empty `chooseType` reports that
            // no type was picked, which leaves the decision to the suffix of the name.
            if (r.chosenType) *r.chosenType = chooseType;
            return saveAsTarget;
        });
    }
    void TearDown() override
    {
        // The presenter holds `this`, so it has to go before the fixture does. The steps undo
        // SetUp in reverse order.
        fw::setFileDialogPresenter({});
        EditorTest::TearDown();
    }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The same one-paragraph document, with a bold first word, goes through the writer of the type
    // asked for. A type without a branch here gives an empty array.
    static QByteArray sample(office::FileType type)
    {
        QTextDocument doc;
        rtf::read("{\\rtf1 {\\b Hello} world\\par}", doc);
        QByteArray bytes;
        if (type == office::FileType::Docx) office::writeDocx(doc, &bytes, nullptr);
        if (type == office::FileType::Odt) office::writeOdt(doc, &bytes, nullptr);
        if (type == office::FileType::Html) bytes = office::writeHtml(doc);
        if (type == office::FileType::Markdown) bytes = office::writeMarkdown(doc);
        return bytes;
    }
    // The text of a saved file, read by the type its content shows.
    static QString textOf(const QByteArray& bytes)
    {
        QTextDocument doc;
        // Going by content and not by name lets a test notice a file written in the wrong format.
        // Markdown has no branch of its own, so its source comes back with the markup still in it.
        switch (office::typeOfContent(bytes)) {
        case office::FileType::Docx: office::readDocx(bytes, doc, nullptr); break;
        case office::FileType::Odt: office::readOdt(bytes, doc, nullptr); break;
        case office::FileType::Rtf: rtf::read(bytes, doc); break;
        case office::FileType::Html: office::readHtml(bytes, doc); break;
        default: return QString::fromUtf8(bytes);
        }
        // Trimming drops the newline that a closing empty paragraph leaves, so callers can compare
        // with the bare text.
        return doc.toPlainText().trimmed();
    }

    fw::FileDialogRequest asked;
    QString chooseType;
    QString saveAsTarget;
};

TEST_F(OfficeDocumentTest, SaveKeepsTheTypeTheDocumentWasOpenedIn)
{
    ASSERT_TRUE(start());
    for (auto [type, name] : {std::pair{office::FileType::Docx, "letter.docx"},
                              {office::FileType::Odt, "letter.odt"}}) {
        SCOPED_TRACE(name);
        const QString file = writeFile(name, sample(type));
        ASSERT_NE(app->openDocumentFile(file), nullptr) << messages.join('\n').toStdString();
        // The \par in the sample closes the paragraph and leaves an empty one after it, hence the
        // newline at the end.
        EXPECT_EQ(text(), "Hello world\n");
        EXPECT_EQ(activeDocument()->defaultSaveType(),
                  type == office::FileType::Docx ? CQnDoc::docxFileType() : CQnDoc::odtFileType());
        setText("Changed text");
        // Set explicitly, so the unmodified state checked below can only come from the save.
        activeDocument()->setModified(true);
        mainFrame()->executeCommand(ID_FILE_SAVE);
        // Checked on the bytes: RTF written under the old name would keep the suffix and still
        // fail here.
        EXPECT_EQ(office::typeOfContent(contents(file)), type);
        EXPECT_EQ(textOf(contents(file)), "Changed text");
        EXPECT_FALSE(activeDocument()->isModified());
        activeDocument()->onCloseDocument();
        settle();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(OfficeDocumentTest, SaveAsksBeforeADocxLosesWhatOnlyRtfKeeps)
{
    ASSERT_TRUE(start());
    const QString file = writeFile("letter.docx", sample(office::FileType::Docx));
    const QByteArray before = contents(file);
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    // An object of another program, kept as RTF read it.
    QTextCursor cursor(activeView()->editor()->document());
    // The object goes after the existing text, so the document still holds what was read from the
    // file.
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat object;
    object.setName("qn-placeholder:box");
    // The property carries the object's whole RTF group. The group has to reach letter.rtf, where
    // the test looks for its class name.
    object.setProperty(rtf::ObjectGroupProperty,
                       QByteArray("{\\object\\objemb{\\*\\objclass Paint}}"));
    cursor.insertImage(object);
    // No: save as RTF under a name of its own; the Word document stays as it was.
    saveAsTarget = path("letter.rtf");
    // Both answers must be in place before the command, since the presenter reads them while the
    // command runs.
    chooseType = CQnDoc::rtfFileType();
    mainFrame()->executeCommand(ID_FILE_SAVE);
    // ASSERT and not EXPECT, because the next lines index the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("embedded objects")) << messages[0].toStdString();
    EXPECT_EQ(asked.suggested, path("letter.rtf"));
    EXPECT_EQ(asked.type, CQnDoc::rtfFileType());
    // Byte for byte the same: the save went to the new name without touching the Word document.
    EXPECT_EQ(contents(file), before);
    EXPECT_TRUE(contents(path("letter.rtf")).contains("\\objclass Paint"));
    EXPECT_EQ(activeDocument()->pathName(), path("letter.rtf"));
}

TEST_F(OfficeDocumentTest, AFileThatIsNotWhatItsNameSaysIsRefusedNamingWhatItHolds)
{
    ASSERT_TRUE(start());
    // Each name promises one type while the bytes hold another, and `found` is the part of the
    // message that names the real content. The last case is a real zip package without a document
    // inside, so being a zip is not enough to pass for DOCX.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* found;
    } cases[] = {
        {"report.docx", "{\\rtf1 not a word document}", "it holds RTF"},
        {"report.odt", sample(office::FileType::Docx), "it holds a Word document"},
        {"notes.rtf", sample(office::FileType::Odt), "it holds an OpenDocument text"},
        {"plain.docx", "just some text", "it holds text"},
        {"archive.docx", officetest::zip({{QStringLiteral("a.txt"), "a"}}),
         "zip package of another kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each pass, so the count of one below covers this file alone.
        messages.clear();
        const QString file = writeFile(c.name, c.bytes);
        EXPECT_EQ(app->openDocumentFile(file), nullptr);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.found))) << messages[0].toStdString();
    }
}

TEST_F(OfficeDocumentTest, AllFilesOpensByContentAndSaveAsGoesByTypeOrSuffix)
{
    ASSERT_TRUE(start());
    // A page under a name that says nothing opens as a page; as a text file, as its source.
    ASSERT_NE(app->openDocumentFile(writeFile("page", "<html><body><b>Bold</b></body></html>")),
              nullptr);
    EXPECT_EQ(text(), "Bold");
    // The same bytes as above under a .txt name: here the suffix wins over the content, and the
    // markup itself is the text.
    ASSERT_NE(app->openDocumentFile(writeFile("page.txt", "<html><body><b>Bold</b></body></html>")),
              nullptr);
    EXPECT_EQ(text(), "<html><body><b>Bold</b></body></html>");
    // A Word document under a name that says nothing opens as what it is.
    ASSERT_NE(app->openDocumentFile(writeFile("download.bin", sample(office::FileType::Docx))),
              nullptr);
    EXPECT_EQ(text(), "Hello world\n");
    // A chosen type beats the suffix, so `a.rtf` with the Word type holds DOCX. A name without a
    // suffix, like `b`, is used as it stands. With no type chosen the suffix decides, as for
    // `c.odt`.
    const struct {
        QString type;
        const char* name;
        office::FileType written;
    } cases[] = {
        {CQnDoc::docxFileType(), "a.rtf", office::FileType::Docx},
        {CQnDoc::odtFileType(), "b", office::FileType::Odt},
        {QString(), "c.odt", office::FileType::Odt},
        {QString(), "d.docx", office::FileType::Docx},
        {QString(), "e.rtf", office::FileType::Rtf},
        {QString(), "f.html", office::FileType::Html},
    };
    // The passes build on one another: the one document opened last is saved six times in turn,
    // with no file opened in between.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooseType = c.type;
        saveAsTarget = path(c.name);
        mainFrame()->executeCommand(ID_FILE_SAVE_AS);
        EXPECT_EQ(office::typeOfContent(contents(path(c.name))), c.written);
        EXPECT_TRUE(textOf(contents(path(c.name))).contains("Hello world"));
    }
    // `asked` holds the request of the last Save As. The first two entries are checked only
    // against fileTypes(), the rest by their exact wording and order.
    const QStringList types = asked.types;
    EXPECT_EQ(types, CQnDoc::fileTypes());
    EXPECT_EQ(types.mid(2), QStringList({"Word Document (*.docx)", "OpenDocument Text (*.odt)",
                                         "Web Page (*.html *.htm)", "Markdown (*.md)"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(OfficeDocumentTest, WebPagesAndMarkdownOpenAndSaveAsRtfUnderANameOfTheirOwn)
{
    ASSERT_TRUE(start());
    for (auto [type, name] : {std::pair{office::FileType::Html, "page.html"},
                              {office::FileType::Markdown, "notes.md"}}) {
        SCOPED_TRACE(name);
        const QString file = writeFile(name, sample(type));
        const QByteArray before = contents(file);
        ASSERT_NE(app->openDocumentFile(file), nullptr);
        EXPECT_TRUE(text().startsWith("Hello world"));
        // Takes what stands before the first dot, so `page.html` gives `page.rtf` and `notes.md`
        // gives `notes.rtf`.
        const QString rtfName = QString(name).section('.', 0, 0) + ".rtf";
        saveAsTarget = path(rtfName);
        chooseType = CQnDoc::rtfFileType();
        // Marked as modified without an edit, so the text that is saved is still the text that was
        // read.
        activeDocument()->setModified(true);
        mainFrame()->executeCommand(ID_FILE_SAVE);
        // The dialog must already propose the RTF name and type itself; the answers set above do
        // not influence what it was asked.
        EXPECT_EQ(asked.suggested, path(rtfName));
        EXPECT_EQ(asked.type, CQnDoc::rtfFileType());
        EXPECT_TRUE(contents(path(rtfName)).startsWith("{\\rtf1"));
        // The page or Markdown file must stay as it was, since the save went to another name.
        EXPECT_EQ(contents(file), before);
        activeDocument()->onCloseDocument();
        settle();
    }
}

// `qn --save-as OUT IN`, by the suffixes.
QProcess* runQn(const QStringList& arguments)
{
    // The caller owns the returned process and gets it even if the program did not start or did
    // not finish, so the exit code and error output are the caller's to check.
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display; the rest of the environment
    // is passed on unchanged.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(QN_EXECUTABLE), arguments);
    // Waits at most 60 seconds.
    process->waitForFinished(60000);
    return process;
}

TEST_F(OfficeDocumentTest, SaveAsConvertsBetweenTheTypesBySuffix)
{
    QString from = writeFile("start.rtf", "{\\rtf1 {\\b Hello} world\\par}");
    // Each output is the next input: start.rtf becomes a.docx, that becomes b.odt, and so on to
    // f.html. Text lost in one step is therefore missing from all later ones too.
    for (const char* next : {"a.docx", "b.odt", "c.docx", "d.rtf", "e.md", "f.html"}) {
        SCOPED_TRACE(next);
        const QString to = path(next);
        std::unique_ptr<QProcess> qn(runQn({"--save-as", to, from}));
        EXPECT_EQ(qn->exitCode(), 0) << qn->readAllStandardError().toStdString();
        // Markdown has no signature of its own and is recognised from its content as plain text,
        // so e.md is expected to be Text while the other names give their own type.
        EXPECT_EQ(office::typeOfContent(contents(to)),
                  office::typeOfName(to) == office::FileType::Markdown ? office::FileType::Text
                                                                       : office::typeOfName(to));
        // Only the first word is looked for, because textOf returns Markdown as source, where
        // markup can stand between the bold word and the next.
        EXPECT_TRUE(textOf(contents(to)).contains("Hello")) << textOf(contents(to)).toStdString();
        from = to;
    }
    // RTF under a Word name has to be refused on the command line as well, with exit code 1, a
    // message naming the file and what it holds, and no output file left behind.
    const QString liar = writeFile("liar.docx", "{\\rtf1 hello}");
    std::unique_ptr<QProcess> qn(runQn({"--save-as", path("out.rtf"), liar}));
    EXPECT_EQ(qn->exitCode(), 1);
    const QString error = QString::fromUtf8(qn->readAllStandardError());
    EXPECT_TRUE(error.contains(liar) && error.contains("it holds RTF")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.rtf")));
}

}  // namespace
