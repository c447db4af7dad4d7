// The command line: what the user asked the program to do at start.
//   qn                      a new document
//   qn FILE...              open each file
//   qn -p FILE, --print FILE         print FILE on the default printer and exit
//   qn --print-pdf OUT FILE           print FILE into the PDF file OUT and exit
//   qn --save-as OUT FILE             open FILE, save it as OUT and exit
//   qn --help, qn --version
#pragma once

#include <QString>
#include <QStringList>

namespace fw {

// What --help says of the program and of each job: the application's words, not the
// framework's (Application::commandLineTexts).
struct CommandLineTexts {
    QString description;
    QString print, printPdf, saveAs;  // one line each
    QString files;                    // the FILE arguments
};

struct CommandLineInfo {
    enum Command { FileNew, FileOpen, FilePrint, FilePrintPdf, FileSaveAs, Help, Version, Error };
    Command command = FileNew;
    QStringList files;  // FileOpen: every file; the others: the one file
    QString output;     // FilePrintPdf and FileSaveAs: where the result goes
    QString text;       // Help: the usage text; Error: what was wrong

    // `arguments` starts with the program's name, like QCoreApplication::arguments().
    static CommandLineInfo parse(const QStringList& arguments, const CommandLineTexts& texts = {});

    // A new document and files opened show the main window; every other job runs without one,
    // so needs no display.
    bool needsWindow() const { return command == FileNew || command == FileOpen; }
    // Those jobs, for a message: "--help, --version, ...".
    static QString jobsWithoutWindow();
};

}  // namespace fw
