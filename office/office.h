// Word documents (DOCX), OpenDocument text (ODT), web pages and Markdown, read into and written
// from the one document model that RTF fills: a QTextDocument with the formats and properties
// of rtf/rtf.h and rtf/page.h and the extras of rtf/extras.h. Qt Gui only, no widgets.
//
// A DOCX or ODT is a zip package of XML parts. Readers meet hostile packages at their limits
// (office/limits.h) and refuse them with a reason; they never read a file or an address a
// package refers to. What a package holds that the model cannot show (its styles, its list
// definitions) is kept with the document and written back when it is saved in the same format.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextFormat>

#include "rtf/properties.h"

class QTextDocument;

namespace office {

// The file types qn reads and writes.
enum class FileType { Unknown, Rtf, Text, Docx, Odt, Html, Markdown };

// The type a file's name gives by its suffix; Unknown for any other.
FileType typeOfName(const QString& path);
// The type that `bytes` show they are: a zip with a word-processing document's parts, an
// OpenDocument text, RTF, HTML; Text for anything else that is not empty, Unknown for a zip
// that is neither.
FileType typeOfContent(const QByteArray& bytes);
// "a Word document", "RTF", ... for messages.
QString describe(FileType type);

// Properties the readers set and the writers understand.
enum Property : int {
    // QString, on a block format: the paragraph style it came from; on a character format:
    // the character style.
    StyleProperty = rtf::kOfficeProperties.first,
    // QByteArray, on the root frame's format: the DOCX parts the model cannot show, kept to be
    // written back (a serialized list of names and bytes, see keptParts()).
    KeptDocxPartsProperty,
    KeptOdtPartsProperty,
    // int, on a list paragraph's block format: where its list's numbering in the kept parts is
    // valid (1: the kept DOCX numbering); absent for lists of other origin.
    ListOriginProperty,
    // QString, on the block format of a paragraph that starts a page style of an ODT's kept
    // styles: that master page's name.
    MasterPageProperty,
    // On the picture of an object embedded in a DOCX: the object's part as read (QByteArray),
    // the part's file name and the object's program id (QString), written back with it.
    EmbeddedPartProperty,
    EmbeddedNameProperty,
    EmbeddedClassProperty,
    // bool, on a character format while a file is read: hidden text, left out as the RTF
    // reader leaves it out; no writer writes it.
    HiddenProperty,
    OfficePropertiesEnd
};
static_assert(OfficePropertiesEnd <= rtf::kOfficeProperties.end);

struct ReadResult {
    QStringList warnings;  // what was ignored: a picture outside the package, a broken part
};

// Replaces the content of `doc` with the document in `bytes`. False, with the reason in
// `error` and `doc` cleared, when it cannot be read at all.
bool readDocx(const QByteArray& bytes, QTextDocument& doc, QString* error,
              ReadResult* result = nullptr);
bool readOdt(const QByteArray& bytes, QTextDocument& doc, QString* error,
             ReadResult* result = nullptr);

// The document as a file of the type; false with a reason when it cannot be made.
bool writeDocx(const QTextDocument& doc, QByteArray* out, QString* error);
bool writeOdt(const QTextDocument& doc, QByteArray* out, QString* error);

// A web page of one file, its pictures inline as data URLs; Markdown (CommonMark with GitHub's
// tables), its pictures inline the same way.
QByteArray writeHtml(const QTextDocument& doc);
QByteArray writeMarkdown(const QTextDocument& doc);
// Web pages and Markdown as Qt reads them; pictures inline as data URLs are shown, and nothing
// outside the file is read.
void readHtml(const QByteArray& bytes, QTextDocument& doc);
void readMarkdown(const QByteArray& bytes, QTextDocument& doc);

// What saving as `type` would lose of `doc`, for a message; empty when nothing.
QString lossOf(const QTextDocument& doc, FileType type);

// True when `bytes` start as a zip file does.
bool isZip(const QByteArray& bytes);

}  // namespace office
