/*
 * Turns the argument list into one CommandLineInfo: Qt's parser splits it, and the rules on which
 * options may go together are applied afterwards. parse() registers the options, returns early for
 * a syntax error, help or version, and otherwise leaves the choice to job(). Nothing here prints
 * or exits; a failure comes back as an Error result whose text says what was wrong.
 */
#include "framework/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace fw {

namespace {

struct Options {
    QCommandLineOption help, version, print, printPdf, saveAs;
};

// The program's options and arguments, in the order --help lists them.
Options addOptions(QCommandLineParser& parser, const CommandLineTexts& texts)
{
    parser.setApplicationDescription(texts.description);
    // The braces are evaluated in order, so help and version are registered here, ahead of the
    // three jobs added below.
    Options o{
        parser.addHelpOption(),
        parser.addVersionOption(),
        QCommandLineOption(QStringList{QStringLiteral("p"), QStringLiteral("print")}, texts.print,
                           QCoreApplication::translate("fw", "FILE")),
        QCommandLineOption(QStringLiteral("print-pdf"), texts.printPdf,
                           QCoreApplication::translate("fw", "OUT")),
        QCommandLineOption(QStringLiteral("save-as"), texts.saveAs,
                           QCoreApplication::translate("fw", "OUT")),
    };
    parser.addOption(o.print);
    parser.addOption(o.printPdf);
    parser.addOption(o.saveAs);
    parser.addPositionalArgument(QCoreApplication::translate("fw", "FILE"), texts.files,
                                 QStringLiteral("[FILE...]"));
    return o;
}

CommandLineInfo failed(const QString& text)
{
    CommandLineInfo info;
    info.command = CommandLineInfo::Error;
    info.text = text;
    return info;
}

// The job a parsed command line asks for, past --help and --version.
CommandLineInfo job(const QCommandLineParser& parser, const Options& o)
{
    CommandLineInfo info;
    const QStringList files = parser.positionalArguments();
    // Counts different options, not repeats: -p a -p b gives 1 and passes, and value() then yields
    // the last one, b; --print with --save-as gives 2 and fails.
    const int batch =
        int(parser.isSet(o.print)) + int(parser.isSet(o.printPdf)) + int(parser.isSet(o.saveAs));
    if (batch > 1)
        return failed(QCoreApplication::translate(
            "fw", "Use only one of --print, --print-pdf and --save-as."));
    if (parser.isSet(o.print)) {
        // FILE is the option's own value, so -p a.txt leaves no positional arguments, while -p
        // a.txt b.txt leaves b.txt and is refused.
        if (!files.isEmpty())
            return failed(
                QCoreApplication::translate("fw", "--print takes one FILE and nothing else."));
        info.command = CommandLineInfo::FilePrint;
        info.files = QStringList{parser.value(o.print)};
        return info;
    }
    if (parser.isSet(o.printPdf) || parser.isSet(o.saveAs)) {
        const QCommandLineOption& option = parser.isSet(o.printPdf) ? o.printPdf : o.saveAs;
        const QString name = QStringLiteral("--") + option.names().constFirst();
        // OUT is the option's value and FILE the positional argument: --save-as out in gives
        // output "out" and files {"in"}.
        if (files.size() != 1)
            return failed(
                QCoreApplication::translate("fw", "%1 needs OUT and exactly one FILE.").arg(name));
        info.command =
            parser.isSet(o.printPdf) ? CommandLineInfo::FilePrintPdf : CommandLineInfo::FileSaveAs;
        info.output = parser.value(option);
        info.files = files;
        return info;
    }
    info.files = files;
    info.command = files.isEmpty() ? CommandLineInfo::FileNew : CommandLineInfo::FileOpen;
    return info;
}

}  // namespace

CommandLineInfo CommandLineInfo::parse(const QStringList& arguments, const CommandLineTexts& texts)
{
    QCommandLineParser parser;
    const Options o = addOptions(parser, texts);
    // parse() reports failure by its return value, where process() would print the error and end
    // the program.
    if (!parser.parse(arguments)) return failed(parser.errorText());
    CommandLineInfo info;
    // addHelpOption() also registers --help-all but returns only the help option, so the other is
    // asked for by name. Testing help before job() lets --help win even beside conflicting jobs.
    if (parser.isSet(o.help) || parser.isSet(QStringLiteral("help-all"))) {
        info.command = Help;
        info.text = parser.helpText();
        return info;
    }
    if (parser.isSet(o.version)) {
        info.command = Version;
        return info;
    }
    return job(parser, o);
}

QString CommandLineInfo::jobsWithoutWindow()
{
    return QCoreApplication::translate(
        "fw", "--help, --version, -p/--print FILE, --print-pdf OUT FILE and "
              "--save-as OUT FILE");
}

}  // namespace fw
