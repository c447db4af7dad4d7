// Where objects stand in a text edit: for the in-place server's place and for double clicks.
#pragma once

#include <QPoint>
#include <QRect>

class QTextEdit;

namespace objects {

// The rectangle, in viewport coordinates, where the character at `position` shows its picture;
// null when the position is not laid out.
QRect objectRect(QTextEdit* editor, int position);

// The object whose picture is under `viewportPoint`, or 0: what a double click acts on.
int objectAt(QTextEdit* editor, QPoint viewportPoint);

}  // namespace objects
