// An object in a document: a file held inside it (embedded) or a file referred to by its path
// (linked), with its type, its name and the picture the text shows for it.
#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QMimeType>
#include <QSize>
#include <QString>

namespace objects {

enum class Display { Content, Icon };
enum class LinkUpdate { Automatic, Manual };

struct Object {
    bool linked = false;
    QString mimeType;  // a name of QMimeDatabase
    QString name;      // file name, shown under an icon and used for the file that Open writes
    // Embedded: the file's bytes. Linked: the source's bytes as last read (never saved), empty
    // until the link is updated.
    QByteArray data;
    QString source;  // linked: absolute path of the file
    Display display = Display::Content;
    int scale = 100;  // percent of the presentation's own size
    LinkUpdate update = LinkUpdate::Automatic;
    QImage presentation;  // at its own size; the text shows it scaled

    QMimeType type() const;
    // The type's description for menus and dialogs ("PNG image"), else the MIME name.
    QString typeName() const;
    bool isPicture() const;   // an image type whose data decodes
    QSize shownSize() const;  // presentation size times scale, at least 1 by 1
};

constexpr int kMinScale = 1;
constexpr int kMaxScale = 1000;

// The object of file `path`, embedded (its bytes read now) or linked (its path, and its bytes
// for the presentation). Null with a reason naming the file when it cannot be read.
std::optional<Object> objectFromFile(const QString& path, bool link, Display display,
                                     QString* error = nullptr);

// Reads a linked object's source into its data. False, with a reason naming the file, when it
// cannot be read; the object is then left unchanged.
bool readSource(Object& object, QString* error = nullptr);

// What "Create New" makes.
enum class NewKind { Image, Note, QnDocument };
QString newKindName(NewKind kind);  // as the Insert Object dialog lists it
Object newObject(NewKind kind, QSize imageSize = QSize(320, 240));

// An embedded picture object of `image`, stored as PNG.
Object pictureObject(const QImage& image, const QString& name = QStringLiteral("Picture.png"));

// Stores `image` as the object's new data, in the object's own format where Qt can write it,
// else as PNG (then type and name follow).
void setPicture(Object& object, const QImage& image);

// Draws the presentation again from type, name and data; a linked object with no data keeps
// the one it has (the picture saved with the document).
void refreshPresentation(Object& object);

}  // namespace objects
