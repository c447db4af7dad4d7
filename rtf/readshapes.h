// What the reader keeps of shapes ({\shp ...}): the shape being read, and whether any was kept.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QTextFormat>

namespace rtf {

struct ShapeState {
    struct Shape {
        int left = 0, top = 0, right = 0, bottom = 0;  // twips
        QString property;                              // the \sn being read
        QTextImageFormat picture;                      // its "pib"
        QByteArray text;                               // its {\shptxt ...} group
        qsizetype textAt = 0;                          // where that group starts in the file
        int textUc = 1;                                // the \uc it was read under
    };
    std::optional<Shape> shape;
    bool kept = false;
};

}  // namespace rtf
