// Objects in RTF: ours are written as \object groups (\objemb or \objlink, our \objclass, the
// size, our container in \objdata, and a PNG of the presentation as \result, which other
// readers show) and read back whole; groups of other programs are kept exactly as read.
#pragma once

#include <QByteArray>
#include <QString>

#include "rtf/rtf.h"

class QTextDocument;

namespace objects {

struct Object;
class ObjectTable;

// The \object group of `object`.
QByteArray objectGroup(const Object& object);

// Options for rtf::read and rtf::insert that put every \object group into the text: ours as
// objects of `table`, others as their \result picture keeping the group verbatim.
rtf::ReadOptions readOptions(ObjectTable& table);
// Options for rtf::write that write the objects of `table` (null: none) as \object groups.
rtf::WriteOptions writeOptions(const ObjectTable* table);

// The whole document with its objects: reading clears the document's table first.
bool readDocument(const QByteArray& bytes, QTextDocument& doc, QString* error = nullptr);
QByteArray writeDocument(const QTextDocument& doc);

}  // namespace objects
