// Shared by the Qt test executables (link qntestsupport, which also brings their main()).
//
// main() runs every test inside one QApplication on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise, since Qt allows one application object per process.
#pragma once

#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// The arguments after the program's name that QCoreApplication::arguments() gives from now on
// (the editor's tests start the editor with a command line of their own).
void setApplicationArguments(const QStringList& arguments);

// Whole-file helpers. writeFile says whether every byte was written; readFile gives
// "<unreadable>" for a file it cannot open, so that a comparison fails with a readable message.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Sets or clears a folder's immutable flag (root only): while it is set nobody, not even root,
// can make a file in it or change its mode. False when the flag cannot be changed.
bool setImmutable(const QString& folder, bool on);

}  // namespace testsupport

// Readable failure messages.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
