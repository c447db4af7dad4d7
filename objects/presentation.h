// The picture that stands for an object in the text: the picture itself for a picture shown as
// content, the start of the text on a page for a text or RTF file shown as content, else the
// type's icon with the name under it.
#pragma once

#include <QImage>

namespace objects {

struct Object;

QImage drawPresentation(const Object& object);
// Whether the object is a text file: plain text, or RTF (which qn edits itself).
bool isText(const Object& object);
bool isRichText(const Object& object);
// The type's icon at `side` pixels: the desktop theme's icon for the type, else one drawn here.
QImage typeIcon(const Object& object, int side);

}  // namespace objects
