// The picture that stands for an object in the text: the picture itself for a picture shown as
// content, else the type's icon with the name under it.
#pragma once

#include <QImage>

namespace objects {

struct Object;

QImage drawPresentation(const Object& object);
// The type's icon at `side` pixels: the desktop theme's icon for the type, else one drawn here.
QImage typeIcon(const Object& object, int side);

}  // namespace objects
