// Small packages made in the tests: a DOCX of a body's XML, with parts beside it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include "office/common.h"
#include "office/package.h"

namespace officetest {

// Builds the package in memory with the same writer the program uses, so a test can hand the bytes
// straight to a reader.
inline QByteArray zip(const office::Parts& parts)
{
    QByteArray out;
    QString error;
    office::writePackage(parts, &out, &error);
    return out;
}

// `root` is pasted into both the opening and the closing tag, so it must be a bare name:
// "document" gives <w:document ...>...</w:document>. `inner` goes in unescaped and may use only
// the prefixes bound here: w, r, wp and a.
inline QByteArray wordXml(const QByteArray& root, const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:" + root +
           " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
           inner + "</w:" + root + ">";
}

inline QByteArray relsXml(const QByteArray& inner)
{
    return "<?xml version=\"1.0\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           inner + "</Relationships>";
}

// `type` is just the last segment of the relationship URI, such as "officeDocument". `target` is
// not escaped, so an ampersand in it must already be written as an entity.
inline QByteArray rel(const char* id, const char* type, const QByteArray& target,
                      bool external = false)
{
    return QByteArray("<Relationship Id=\"") + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "\" Target=\"" + target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A DOCX whose body is `body`, with `more` parts and `rels` relationships of the document.
inline QByteArray docx(const QByteArray& body, const office::Parts& more = {},
                       const QByteArray& rels = {})
{
    // The ids in `rels` are the ones that r: attributes in `body` refer to; rId1 here belongs to
    // the package's own relationships, a separate set.
    office::Parts parts = {
        {QStringLiteral("[Content_Types].xml"), "<Types/>"},
        {QStringLiteral("_rels/.rels"),
         relsXml(rel("rId1", "officeDocument", "word/document.xml"))},
        {QStringLiteral("word/document.xml"), wordXml("document", "<w:body>" + body + "</w:body>")},
        {QStringLiteral("word/_rels/document.xml.rels"), relsXml(rels)},
    };
    // `more` is joined on behind these four, so a part of the same name would be a second entry
    // and not a replacement.
    return zip(parts + more);
}

}  // namespace officetest
