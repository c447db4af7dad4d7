// What the Links dialog and the opening of a document do to linked objects.
#pragma once

#include <QString>

namespace objects {

class ObjectTable;

// Reads the link's source again: data and presentation follow, the document is modified.
// False, with a reason naming the file, when the source cannot be read (nothing changes).
bool updateLink(ObjectTable& table, int id, QString* error = nullptr);

// Makes the link an embedded object holding the source's current data (or, when the source
// cannot be read, the data last read from it). False when there is neither.
bool breakLink(ObjectTable& table, int id, QString* error = nullptr);

// Points the link at `path` and reads it. False, with a reason, when it cannot be read; the
// link then keeps its old source.
bool changeSource(ObjectTable& table, int id, const QString& path, QString* error = nullptr);

// A document that was just opened must not read other files by itself: when it has automatic
// links, asks the user (through the framework's message box) whether to update them. Yes
// updates every automatic link (and reports those that failed); No keeps the presentations
// saved with the document. Returns the number of links updated.
int updateAutomaticLinksOnOpen(ObjectTable& table);

}  // namespace objects
