// What the reader's features share: a control word as their handlers see it, and the
// characters no text the reader keeps may hold.
#pragma once

#include <QByteArrayView>
#include <QChar>

#include "rtf/keywords.h"
#include "rtf/limits.h"

namespace rtf {

// A control word as its handlers see it. Each handler of a group of words returns whether the
// word was one of its own.
struct Word {
    Kw kw;
    QByteArrayView word;
    bool hasParam;
    int param;
    bool on;  // a toggle's value: no parameter or a non-zero one
};

// Control characters (but tabs) are no text, and the document keeps U+FFFC, U+FDD0 and U+FDD1
// for objects and frames; none of them can be written back.
bool unwritable(QChar c);

// A length in twips as far as the reader takes it either way.
inline int clampTwips(int v) { return qBound(-limits::kMaxTwips, v, limits::kMaxTwips); }

}  // namespace rtf
