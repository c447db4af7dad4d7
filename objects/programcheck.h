// Whether a file may be handed to the desktop's opener: only a document that shows its content.
//
// The contents decide first. What they show never opens, whatever the name: a template or a
// macro-enabled document (Word, Excel and PowerPoint, OpenDocument with Basic or script macros or
// event handlers, Office Open XML with a VBA project or ActiveX controls), a database
// (OpenDocument, Access, SQLite), a program (PostScript, EPS, an executable, a script, a Java
// archive) or a playlist (which sends a player to any address); neither does a flat XML office
// document (its macros sit inline) nor a zip or OLE file whose structure cannot be read. Where
// the contents show a document kind of their own (an OpenDocument or Office Open XML package,
// a Word, Excel or PowerPoint file), the name must say that kind.
//
// Otherwise the MIME database is asked twice, by the file's name and by its contents, and both
// must say document: a picture, sound or video; plain text that is no script (nor program
// source, which the database types apart); PDF; RTF, qn's own kind with plain text and PNG.
// Empty contents agree with any document name. Names of the refused kinds above (.dot, .xlt,
// .ott, .dotx, .docm, .odb, .eps, .pls ...) are refused by name too, and so are names the
// database does not know (x.bat, x.ps1, x.lnk), whatever their contents look like.
#pragma once

#include <QByteArray>
#include <QMimeType>
#include <QString>

namespace objects {

struct DocumentCheck {
    QMimeType byName;
    QMimeType byContents;
    // What the contents show the file to be, where they say more than the MIME database
    // ("a Word template", "an OpenDocument text"); empty otherwise.
    QString kind;
    QString refused;          // why the contents or the name never open, when they do not
    bool script = false;      // it starts with "#!", whatever the database says
    bool executable = false;  // a file on disk that may be run
    bool document = false;    // it may be opened

    // For a message: "by its name: unknown (application/octet-stream); by its contents:
    // plain text document (text/plain)", and why else it is refused.
    QString description() const;
};

// The check of `data`, to be written to a file named `name`.
DocumentCheck checkDocument(const QByteArray& data, const QString& name);

// The check of the file at `path` (a linked object's source).
DocumentCheck checkDocumentFile(const QString& path);

}  // namespace objects
