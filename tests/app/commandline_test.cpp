// The built qn run as a user runs it from a shell, on the offscreen platform.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "rtf/rtf.h"
#include "tests/support/testsupport.h"

namespace {

// Runs the qn executable as a child process and checks its exit status, both output streams and
// the files it leaves. A test writes its input with file(), passes the paths to qn() and looks at
// the results through contents(), all inside the fixture's temporary folder, which is also the
// child's HOME. Status -1 stands for a crash or a run that did not finish, so it cannot be
// confused with a real exit code. Rows of a table test share that folder and run in order, so what
// one row leaves there is seen by the next.
struct Outcome {
    int status = -1;
    QString out, err;
};

// Offscreen: the platform the other tests use. NoDisplay: a machine without a screen, where
// nothing names a platform and no display or printer can be reached.
enum class Screen { Offscreen, NoDisplay };

class CommandLineTest : public ::testing::Test {
protected:
    // `wrapper`: a command that runs qn, its path and arguments following.
    Outcome qn(const QStringList& arguments, Screen screen = Screen::Offscreen,
               const QStringList& wrapper = {})
    {
        QProcess process;
        start(process, arguments, screen, wrapper);
        Outcome run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "qn did not finish";
            return run;
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    void start(QProcess& process, const QStringList& arguments, Screen screen = Screen::Offscreen,
               const QStringList& wrapper = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (screen == Screen::Offscreen) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            for (const char* name :
                 {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
                env.remove(name);
            env.insert("CUPS_SERVER", dir.filePath("no-print-server"));
        }
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("TMPDIR", temporaryFolder());
        process.setProcessEnvironment(env);
        if (wrapper.isEmpty())
            process.start(QStringLiteral(QN_EXECUTABLE), arguments);
        else
            process.start(wrapper[0], wrapper.mid(1) + QStringList{QN_EXECUTABLE} + arguments);
    }
    // qn's temporary folder, the test's own so that what is left in it can be seen.
    QString temporaryFolder()
    {
        QDir().mkpath(dir.filePath("tmp"));
        return dir.filePath("tmp");
    }
    QStringList leftInTemporaryFolder()
    {
        // Qt keeps a runtime folder there too, where no runtime folder is set.
        return QDir(temporaryFolder())
            .entryList({".qn-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QByteArray contents(const QString& name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(CommandLineTest, SaveAsWritesTheDocumentAsRtf)
{
    // The literal is split because a hex escape takes every hex digit that follows: the e would
    // otherwise become part of \x9F.
    const QString in = file("notes.txt", "Gr\xC3\xBC\xC3\x9F"
                                         "e\tand tabs\nsecond line\n");
    const Outcome run = qn({"--save-as", dir.filePath("notes.rtf"), in});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray saved = contents("notes.rtf");
    ASSERT_TRUE(saved.startsWith("{\\rtf1"));
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(saved, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Gr\u00FC\u00DFe\tand tabs\nsecond line\n"));
}

// Where the first word of the first page starts, in points from the page's top left corner.
QPointF firstWord(const QString& pdf)
{
    // With -bbox pdftotext writes each word with its box, here for page 1 only and to standard
    // output. Any failure gives (-1, -1), which lies outside the tolerances the caller allows.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return {-1, -1};
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)")re"));
    const auto m = word.match(QString::fromUtf8(pdftotext.readAllStandardOutput()));
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble())
                        : QPointF(-1, -1);
}

TEST_F(CommandLineTest, PrintPdfPrintsWithHalfInchMargins)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString in = file("page.rtf", "{\\rtf1\\ansi Margins of half an inch\\par}");
    const QString out = dir.filePath("page.pdf");
    const Outcome run = qn({"--print-pdf", out, in});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_TRUE(contents("page.pdf").startsWith("%PDF"));
    const QPointF at = firstWord(out);
    // 36 points are half an inch; the glyph box starts a little inside the line.
    EXPECT_NEAR(at.x(), 36, 2);
    EXPECT_NEAR(at.y(), 36, 4);
}

TEST_F(CommandLineTest, FilesThatCannotBeOpenedFailByName)
{
    const QString missing = dir.filePath("missing.rtf");
    const QString empty = file("empty.rtf", "");
    const QString out = dir.filePath("out.rtf");
    // Each row ends with the file that cannot be opened, because the loop looks for the last
    // argument in the error message.
    const QStringList cases[] = {
        {missing},
        {"--save-as", out, missing},
        {"--print-pdf", dir.filePath("out.pdf"), empty},
        {"--save-as", out, empty},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome run = qn(arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.err.contains(arguments.last())) << run.err.toStdString();
        // Checked after each row, since the rows share these two paths and a failed job must
        // create neither.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    }
}

TEST_F(CommandLineTest, HelpAndVersion)
{
    const Outcome help = qn({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--print", "--print-pdf", "--save-as", "--version"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const Outcome version = qn({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.trimmed(), "qn 1.0.0.1");
    const Outcome wrong = qn({"--no-such-option"});
    EXPECT_NE(wrong.status, 0);
    EXPECT_TRUE(wrong.err.contains("no-such-option"));
}

using testsupport::setImmutable;

// Makes a folder that was made to refuse new files take them again when it goes.
struct WritableAgain {
    QString folder;
    ~WritableAgain()
    {
        // The flag has to go first: the mode of an immutable folder cannot be changed.
        setImmutable(folder, false);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
};

// Gives the permission bits with setuid, setgid and sticky, or 0 if the file cannot be examined.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(CommandLineTest, PrintPdfReplacesOutWithAWholePdfOrLeavesItAsItWas)
{
    QString text = "{\\rtf1\\ansi ";
    // 300 paragraphs make the PDF larger than the 8 KiB limit, without which the cut-short case
    // would print to the end.
    for (int i = 0; i < 300; ++i) text += QString("Line %1 of a long document.\\par ").arg(i);
    const QString in = file("long.rtf", text.toUtf8() + "}");
    const QString folder = dir.filePath("out");
    const QString out = folder + "/kept.pdf";
    const QByteArray old = "%PDF-1.4 an older print, still whole\n%%EOF\n";
    // Files may grow to 8 KiB: more of the PDF is refused as a full disk refuses it.
    const QStringList fileLimit{"bash", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""};
    const struct {
        const char* what;
        QString file;
        std::function<QString()> arrange;  // why the case cannot be made here, if it cannot
        // Handed to qn() as its wrapper; empty runs qn directly. In fileLimit the ignored XFSZ
        // signal makes a write past the limit return an error instead of killing the process, and
        // both the limit and the ignored signal survive exec.
        QStringList wrapper;
        QStringList said;  // what the message holds; none: the print succeeds
    } cases[] = {
        {"a FILE that cannot be opened",
         dir.filePath("missing.rtf"),
         nullptr,
         {},
         {dir.filePath("missing.rtf")}},
        {"a folder that takes no new file",
         in,
         [folder]() -> QString {
             ::chmod(QFile::encodeName(folder).constData(), 0500);
             // Mode 0500 does not stop root, so root needs the immutable flag as well. For other
             // users the first test is false and the flag is not touched.
             if (::geteuid() == 0 && !setImmutable(folder, true))
                 return "root writes in any folder whose immutable flag cannot be set";
             return {};
         },
         {},
         {out, "no temporary file can be made"}},
        {"a PDF cut short, as by a full disk", in, nullptr, fileLimit, {out, "incomplete"}},
        {"a print that succeeds", in, nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            // The inner block closes the file, so the old bytes are written out before qn runs.
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        // Set explicitly, so that the mode compared after a successful print does not depend on
        // the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0640), 0);
        // Made before arrange() runs, so the folder is opened again at the end of every pass, also
        // on continue. The next pass has to write kept.pdf there.
        const WritableAgain writable{folder};
        if (c.arrange) {
            if (const QString why = c.arrange(); !why.isEmpty()) {
                std::cout << "skipped: " << c.what << ": " << why.toStdString() << '\n';
                continue;
            }
        }
        const Outcome run = qn({"--print-pdf", out, c.file}, Screen::Offscreen, c.wrapper);
        const QByteArray now = contents("out/kept.pdf");
        if (c.said.isEmpty()) {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_TRUE(now.startsWith("%PDF-"));
            // A PDF cut short would lack this end mark. The old file has both marks too, so it is
            // the size check below that tells the new print from the old one.
            EXPECT_TRUE(now.trimmed().endsWith("%%EOF"));
            EXPECT_GT(now.size(), 8 * 1024);
            EXPECT_EQ(modeOf(out), 0640u);  // OUT's own, kept
        } else {
            // Exactly 1, as a crash would give -1 and also differ from 0.
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(now, old);
            for (const QString& part : c.said)
                EXPECT_TRUE(run.err.contains(part)) << run.err.toStdString();
        }
        // No temporary file left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"kept.pdf"});
    }
}

TEST_F(CommandLineTest, JobsWithoutAWindowRunWithoutADisplayAndTheOthersSaySoInOneLine)
{
    const QString in = file("page.rtf", "{\\rtf1\\ansi Printed without a screen\\par}");
    const QString rtf = dir.filePath("out.rtf");
    const QString pdf = dir.filePath("out.pdf");
    const QString windowless = "--help, --version, -p/--print FILE, --print-pdf OUT FILE and "
                               "--save-as OUT FILE";
    const struct {
        const char* job;
        QStringList arguments;
        int status;
        QString out, err;  // what each stream must hold
        QString file;      // a file the job must have written...
        QByteArray start;  // ...which starts so
    } cases[] = {
        {"help", {"--help"}, 0, "--print-pdf", {}, {}, {}},
        {"version", {"--version"}, 0, "qn 1.0.0.1", {}, {}, {}},
        {"save as", {"--save-as", rtf, in}, 0, {}, {}, rtf, "{\\rtf1"},
        {"print into a PDF file", {"--print-pdf", pdf, in}, 0, {}, {}, pdf, "%PDF-"},
        {"print with no printer", {"-p", in}, 1, {}, '"' + in + "\": there is no printer", {}, {}},
        {"open a file", {in}, 1, {}, "there is no display to open a window on", {}, {}},
        {"new document", {}, 1, {}, "there is no display to open a window on", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const Outcome run = qn(c.arguments, Screen::NoDisplay);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();  // -1: it crashed
        // An empty string is contained in every string, so a row with {} for a stream demands
        // nothing of it.
        EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        if (!c.file.isEmpty()) {
            // contents() takes a name inside the folder, so the full path is cut down to its last
            // part.
            EXPECT_TRUE(contents(QFileInfo(c.file).fileName()).startsWith(c.start));
        }
        // True for the two rows that need a window; the printer row expects an error without this
        // word.
        if (c.err.contains("display")) {
            // One line, naming what does run: no abort and none of Qt's plugin messages.
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(windowless)) << run.err.toStdString();
        }
    }
}

// A descriptor closed when the test is done with it.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

QByteArray drain(int fd)
{
    QByteArray got;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) got.append(chunk, n);
    return got;
}

mode_t typeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// OUT that is not a regular file: a device or named pipe is written in place and stays what it
// was, a link to nothing is refused, and a file replaced loses setuid, setgid and sticky.
TEST_F(CommandLineTest, OutThatIsNotARegularFileIsWrittenInPlaceOrRefused)
{
    const QString in = file("in.rtf", "{\\rtf1\\ansi Not a file\\par}");
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A terminal of the test's own: a character device, raw so that bytes pass unchanged.
    Fd master{::posix_openpt(O_RDWR | O_NOCTTY)};
    ASSERT_GE(master.fd, 0);
    ASSERT_EQ(::grantpt(master.fd), 0);
    ASSERT_EQ(::unlockpt(master.fd), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master.fd));
    Fd slave{::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY)};
    ASSERT_GE(slave.fd, 0);  // held so that the terminal stays open between jobs
    struct termios raw {};
    ASSERT_EQ(::tcgetattr(slave.fd, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave.fd, TCSANOW, &raw), 0);
    ::fcntl(master.fd, F_SETFL, O_NONBLOCK);
    const QString dangling = dir.filePath("dangling.pdf");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere/missing.pdf"), dangling));

    enum Reader { None, Fifo, Terminal };
    const struct {
        const char* what;
        QString out;
        Reader reader;
        QString job;
        QByteArray start;  // what the reader gets; empty: the job is refused...
        QString said;      // ...saying so
    } cases[] = {
        {"save into a named pipe", fifo, Fifo, "--save-as", "{\\rtf1", {}},
        {"print into a named pipe", fifo, Fifo, "--print-pdf", "%PDF-", {}},
        {"save into a named pipe nobody reads",
         fifo,
         None,
         "--save-as",
         {},
         "no program is reading"},
        {"save into a terminal", terminal, Terminal, "--save-as", "{\\rtf1", {}},
        {"print into a terminal", terminal, Terminal, "--print-pdf", "%PDF-", {}},
        {"print over a link to nothing", dangling, None, "--print-pdf", {}, "which does not exist"},
        {"save over a link to nothing", dangling, None, "--save-as", {}, "which does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mode_t type = typeOf(c.out);
        Fd reader{c.reader == Fifo
                      ? ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK)
                      : -1};
        const Outcome run = qn({c.job, c.out, in});
        if (c.start.isEmpty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(c.out)) << run.err.toStdString();
        } else {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            const QByteArray got = drain(c.reader == Fifo ? reader.fd : master.fd);
            EXPECT_TRUE(got.startsWith(c.start)) << got.left(40).toStdString();
            if (c.start == "%PDF-") {
                EXPECT_TRUE(got.trimmed().endsWith("%%EOF"));
            }
        }
        EXPECT_EQ(typeOf(c.out), type);  // never replaced by a file
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
        EXPECT_EQ(leftInTemporaryFolder(), QStringList());
    }

    // A file that carried setuid, setgid or sticky is replaced by one with its other bits only.
    for (const char* job : {"--save-as", "--print-pdf"}) {
        SCOPED_TRACE(job);
        const QString out = file("setuid.out", "old");
        ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 07755), 0);
        const Outcome run = qn({job, out, in});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_NE(contents("setuid.out"), "old");
        EXPECT_EQ(modeOf(out), 0755u);
    }
}

// A job ended by a signal leaves no temporary file: here it waits, for ever, to write into a
// named pipe that is full.
TEST_F(CommandLineTest, AJobEndedByASignalLeavesNoTemporaryFile)
{
    const QString in = file("in.rtf", "{\\rtf1\\ansi Stopped\\par}");
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray name = QFile::encodeName(fifo);
    Fd reader{::open(name.constData(), O_RDONLY | O_NONBLOCK)};
    ASSERT_GE(reader.fd, 0);
    {
        Fd filler{::open(name.constData(), O_WRONLY | O_NONBLOCK)};
        const QByteArray chunk(4096, 'x');
        while (::write(filler.fd, chunk.constData(), chunk.size()) > 0) {}
    }
    for (const char* job : {"--save-as", "--print-pdf"}) {
        SCOPED_TRACE(job);
        QProcess process;
        start(process, {job, fifo, in});
        ASSERT_TRUE(process.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !leftInTemporaryFolder().isEmpty(); }, 60000));
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(leftInTemporaryFolder(), QStringList());
        EXPECT_EQ(typeOf(fifo), mode_t(S_IFIFO));
    }
}

}  // namespace
