// Our own container for an object inside the RTF \objdata of an \object group: type, name,
// data or source, and the display options. Versioned, so that later versions can add fields.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "objects/object.h"

namespace objects {

// The \objclass of the objects qn writes.
inline constexpr char ObjectClassName[] = "qn.Object";

QByteArray encodeObject(const Object& object);
// Null, with a reason, when the bytes are not a container of ours or are damaged. The
// presentation is not part of the container (the \result picture holds it).
std::optional<Object> decodeObject(const QByteArray& bytes, QString* error = nullptr);

}  // namespace objects
