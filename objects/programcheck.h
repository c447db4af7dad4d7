// Whether a file may be handed to the desktop's opener: only what is known to be a document.
//
// The MIME database is asked twice, by the file's name and by its contents, and both must say
// document: a picture, sound or video; plain text that is no script (nor program source, which
// the database types apart); PDF; an OpenDocument, Microsoft Office or RTF file, the last
// being qn's own kind with plain text and PNG. Contents that show only the container a
// document is built on (a zip for OpenDocument and Office files, OLE storage for older Office
// files) agree with a name that says the document; empty contents agree with any document
// name. Everything else is refused: programs and scripts by any name, and names the database
// does not know (x.bat, x.ps1, x.lnk), whatever their contents look like.
#pragma once

#include <QByteArray>
#include <QMimeType>
#include <QString>

namespace objects {

struct DocumentCheck {
    QMimeType byName;
    QMimeType byContents;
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
