// What the reader keeps of pictures and objects: the picture being read and where its bytes go,
// the object whose group is open, and a \shppict's and \nonshppict's pictures until one shows.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include "rtf/limits.h"
#include "rtf/picture.h"
#include "rtf/rtf.h"

namespace rtf {

struct PictureState {
    PictureData pict;
    qint64 pixelBudget = limits::kMaxDecodedPixels;
    int hexNibble = -1;
    QByteArray* hexTarget = nullptr;  // where hexadecimal text goes: a picture's or object's data

    // The object whose group is open. Objects do not nest: the group is kept as read, so
    // nothing in it but the object's own words is read (see Reader::handleWord).
    struct ObjectState {
        ObjectInfo info;
        QString className;
        QTextImageFormat result;
    };
    std::optional<ObjectState> object;
    struct BinaryRun {
        qsizetype start, end;  // the \binN word and its data
        QByteArrayView data;
    };
    std::vector<BinaryRun> objectBinary;  // \bin data inside the open object

    std::optional<QTextImageFormat> alternatives[2];  // \shppict's and \nonshppict's pictures

    // Hexadecimal text of the picture or object data being read.
    void takeHex(QByteArrayView text);
};

}  // namespace rtf
