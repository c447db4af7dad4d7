// The messages a user reads go through the translator, with the library's namespace as context:
// a translator installed here marks what it translates, and each message must come out marked.
#include <functional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include "framework/atomicfile.h"
#include "framework/commandline.h"
#include "objects/object.h"
#include "objects/programcheck.h"

namespace {

// Stands in for a loaded translation: it answers each lookup with the source text behind its
// context, so a message that skipped the translator shows up by its missing mark.
class MarkingTranslator : public QTranslator {
public:
    // No translation file is loaded, so the base class would report itself empty and
    // installTranslator() would return false.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Context "fw" and source "it is a folder" give "[fw] it is a folder". Both arguments go
        // in at one pass, so a percent sign in the source text is not taken for a place marker.
        return QStringLiteral("[%1] %2").arg(QLatin1String(context), QString::fromUtf8(source));
    }
};

TEST(Translation, MessagesOfFrameworkAndObjectsReachTheTranslator)
{
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        // Held as a function so that the message is made inside the loop, under its own trace.
        std::function<QString()> message;
        const char* expected;
    } cases[] = {
        {"a folder refused as a file",
         [&] {
             // The path is that of an existing folder, so open() has to fail and fill in the
             // reason.
             fw::AtomicFile file(dir.path());
             QString reason;
             EXPECT_FALSE(file.open(&reason));
             return reason;
         },
         "[fw] it is a folder"},
        {"a command line refused",
         [] {
             return fw::CommandLineInfo::parse({"qn", "-p", "a", "b"}).text;
         },
         "[fw] --print takes one FILE and nothing else."},
        {"a kind of contents refused",
         [] { return objects::checkDocument("%!PS-Adobe-3.0\n", "page.txt").refused; },
         "[objects] a PostScript program"},
        {"a refused kind from a table",
         [] { return objects::checkDocument("", "memo.dot").refused; }, "[objects] a template"},
        {"a kind of new object", [] { return objects::newKindName(objects::NewKind::QnDocument); },
         "[objects] qn Document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole string is compared, so a wrong context fails as well as a missing mark.
        EXPECT_EQ(c.message().toStdString(), c.expected);
    }
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
