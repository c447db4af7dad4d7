// Files to embed and link, and documents that hold them.
#pragma once

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include "framework/messagebox.h"
#include "objects/objectrtf.h"
#include "objects/objecttable.h"
#include "tests/support/testsupport.h"

namespace fixtures {

inline QByteArray png(const QImage& image)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return b.data();
}

// A small picture whose pixels all differ, so that rotations and flips show.
inline QImage distinctPicture(int w = 3, int h = 2)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 80 * y + 20, 7 * (x + y)));
    return image;
}

// Every byte value, twice: data that text handling would damage.
inline QByteArray allBytes()
{
    QByteArray b;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 256; ++i) b.append(char(i));
    return b;
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    return testsupport::writeFile(path, bytes) ? path : QString();
}

// The document read back from what `doc` writes.
inline std::unique_ptr<QTextDocument> reopened(const QTextDocument& doc)
{
    auto copy = std::make_unique<QTextDocument>();
    objects::readDocument(objects::writeDocument(doc), *copy);
    return copy;
}

// Answers every message box with `answer` and counts them while it lives.
struct ScriptedMessages {
    explicit ScriptedMessages(int answer = IDOK)
        : previous(fw::setMessagePresenter([this, answer](const fw::Message& m) {
              shown.append(m.text);
              buttons.append(m.buttons);
              return answer;
          }))
    {}
    ~ScriptedMessages() { fw::setMessagePresenter(previous); }
    QStringList shown;
    QList<fw::MessageButtons> buttons;
    fw::MessagePresenter previous;
};

}  // namespace fixtures
