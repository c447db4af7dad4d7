// Parsing the command line.
#include <gtest/gtest.h>

#include "framework/commandline.h"

using namespace fw;
using C = CommandLineInfo;

// Feeds each argument list to parse() and compares the result. The error rows mark the limits:
// --print-pdf without a file fails, as do -p and --save-as with two files, and so does a line that
// asks for two jobs, such as -p a --save-as o b.
TEST(CommandLine, ParsesEveryForm)
{
    struct Case {
        QStringList args;
        C::Command command;
        QStringList files;
        QString output;
    } cases[] = {
        {{}, C::FileNew, {}, {}},
        {{"a.rtf"}, C::FileOpen, {"a.rtf"}, {}},
        {{"a.rtf", "b.rtf"}, C::FileOpen, {"a.rtf", "b.rtf"}, {}},
        {{"-p", "a.rtf"}, C::FilePrint, {"a.rtf"}, {}},
        {{"--print", "a.rtf"}, C::FilePrint, {"a.rtf"}, {}},
        {{"--print-pdf", "out.pdf", "a.rtf"}, C::FilePrintPdf, {"a.rtf"}, "out.pdf"},
        {{"--save-as", "out.rtf", "a.rtf"}, C::FileSaveAs, {"a.rtf"}, "out.rtf"},
        {{"--help"}, C::Help, {}, {}},
        {{"--version"}, C::Version, {}, {}},
        {{"--bogus"}, C::Error, {}, {}},
        {{"--print-pdf", "out.pdf"}, C::Error, {}, {}},
        {{"--save-as", "out.rtf", "a", "b"}, C::Error, {}, {}},
        {{"-p", "a", "b"}, C::Error, {}, {}},
        {{"-p", "a", "--save-as", "o", "b"}, C::Error, {}, {}},
    };
    for (const Case& c : cases) {
        // The program name goes in front because the rows hold just what follows it on a command
        // line.
        const CommandLineInfo info = CommandLineInfo::parse(QStringList{"qn"} + c.args);
        const std::string where = c.args.join(' ').toStdString();
        EXPECT_EQ(info.command, c.command) << where;
        // In an error row the files and the output are fillers and stay unchecked. There must be
        // some text to show, whatever its wording.
        if (c.command == C::Error) {
            EXPECT_FALSE(info.text.isEmpty()) << where;
            continue;
        }
        EXPECT_EQ(info.files, c.files) << where;
        EXPECT_EQ(info.output, c.output) << where;
    }
}
