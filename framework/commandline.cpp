#include "framework/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace fw {

CommandLineInfo CommandLineInfo::parse(const QStringList& arguments, const CommandLineTexts& texts)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(texts.description);
    const QCommandLineOption print(QStringList{QStringLiteral("p"), QStringLiteral("print")},
                                   texts.print, QCoreApplication::translate("fw", "FILE"));
    const QCommandLineOption printPdf(QStringLiteral("print-pdf"), texts.printPdf,
                                      QCoreApplication::translate("fw", "OUT"));
    const QCommandLineOption saveAs(QStringLiteral("save-as"), texts.saveAs,
                                    QCoreApplication::translate("fw", "OUT"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(print);
    parser.addOption(printPdf);
    parser.addOption(saveAs);
    parser.addPositionalArgument(QCoreApplication::translate("fw", "FILE"), texts.files,
                                 QStringLiteral("[FILE...]"));

    CommandLineInfo info;
    auto fail = [&info](const QString& text) {
        info.command = Error;
        info.text = text;
        return info;
    };
    if (!parser.parse(arguments)) return fail(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        info.command = Help;
        info.text = parser.helpText();
        return info;
    }
    if (parser.isSet(version)) {
        info.command = Version;
        return info;
    }
    const QStringList files = parser.positionalArguments();
    const int batch =
        int(parser.isSet(print)) + int(parser.isSet(printPdf)) + int(parser.isSet(saveAs));
    if (batch > 1)
        return fail(QCoreApplication::translate(
            "fw", "Use only one of --print, --print-pdf and --save-as."));
    if (parser.isSet(print)) {
        if (!files.isEmpty())
            return fail(
                QCoreApplication::translate("fw", "--print takes one FILE and nothing else."));
        info.command = FilePrint;
        info.files = QStringList{parser.value(print)};
        return info;
    }
    if (parser.isSet(printPdf) || parser.isSet(saveAs)) {
        const QCommandLineOption& option = parser.isSet(printPdf) ? printPdf : saveAs;
        const QString name = QStringLiteral("--") + option.names().constFirst();
        if (files.size() != 1)
            return fail(
                QCoreApplication::translate("fw", "%1 needs OUT and exactly one FILE.").arg(name));
        info.command = parser.isSet(printPdf) ? FilePrintPdf : FileSaveAs;
        info.output = parser.value(option);
        info.files = files;
        return info;
    }
    info.files = files;
    info.command = files.isEmpty() ? FileNew : FileOpen;
    return info;
}

QString CommandLineInfo::jobsWithoutWindow()
{
    return QCoreApplication::translate(
        "fw", "--help, --version, -p/--print FILE, --print-pdf OUT FILE and "
              "--save-as OUT FILE");
}

}  // namespace fw
