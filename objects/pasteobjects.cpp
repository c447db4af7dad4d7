/*
 * Turns clipboard and drop data into objects at the cursor. addObjectPasteOptions() looks at what
 * the data offers and adds matching entries, whose callbacks lead to pasteFiles() or
 * pastePicture(). Pasted and dropped files both go through insertFiles(), which loads them all
 * before it touches the text, while a picture goes straight to the table.
 */
#include "objects/pasteobjects.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include "framework/messagebox.h"
#include "objects/object.h"
#include "objects/objecttable.h"

namespace objects {
namespace {
// Shows the reason for a failure itself, so a caller that gets false need not report it again.
bool pasteFiles(QTextCursor& cursor, const QMimeData& data, bool link)
{
    QString error;
    if (insertFiles(cursor, localFiles(data), link, &error)) return true;
    fw::messageBox(error, fw::MessageButtons::Ok, fw::MessageIcon::Error);
    return false;
}

bool pastePicture(QTextCursor& cursor, const QMimeData& data)
{
    const QImage image = qvariant_cast<QImage>(data.imageData());
    // The data may announce an image that does not convert to a QImage; then the text is left
    // alone and false is returned without a message.
    if (image.isNull()) return false;
    ObjectTable::of(cursor.document())->insert(cursor, pictureObject(image));
    return true;
}
}  // namespace

QList<QString> localFiles(const QMimeData& data)
{
    QList<QString> files;
    if (!data.hasUrls()) return files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

void addObjectPasteOptions(const QMimeData& data, QList<richedit::PasteOption>& options)
{
    // The callbacks capture only the choice between embedding and linking. They read the files
    // again from the data they are given, so nothing refers to `data` after this call.
    if (!localFiles(data).isEmpty()) {
        options.append(
            {QCoreApplication::translate("objects", "File Object (Paste)"),
             QCoreApplication::translate("objects",
                                         "Inserts the files on the Clipboard into your document as "
                                         "embedded objects."),
             [](QTextCursor& c, const QMimeData& d) { return pasteFiles(c, d, false); }});
        options.append({QCoreApplication::translate("objects", "File Link (Paste Link)"),
                        QCoreApplication::translate(
                            "objects", "Inserts links to the files on the Clipboard: the document "
                                       "shows them and follows changes to them."),
                        [](QTextCursor& c, const QMimeData& d) { return pasteFiles(c, d, true); }});
    }
    if (data.hasImage())
        options.append({QCoreApplication::translate("objects", "Picture Object"),
                        QCoreApplication::translate(
                            "objects", "Inserts the picture on the Clipboard as an object that "
                                       "you can edit, rotate and scale."),
                        pastePicture});
}

bool insertFiles(QTextCursor& cursor, const QList<QString>& paths, bool link, QString* error)
{
    if (paths.isEmpty()) {
        if (error) *error = QCoreApplication::translate("objects", "There is no file to insert.");
        return false;
    }
    // All objects are made first, so if the third of three files cannot be read, the first two are
    // not inserted either and the selection survives.
    QList<Object> made;
    for (const QString& path : paths) {
        std::optional<Object> o = objectFromFile(path, link, Display::Icon, error);
        if (!o) return false;
        // Pictures show themselves; other files show their icon.
        if (o->mimeType.startsWith(QLatin1String("image/")) && o->isPicture()) {
            // The object was made to show an icon, so after the switch its presentation has to be
            // drawn again from the content.
            o->display = Display::Content;
            refreshPresentation(*o);
        }
        made.append(std::move(*o));
    }
    ObjectTable* table = ObjectTable::of(cursor.document());
    // The edit blocks inside insert() nest in this one, which makes a single undo step. The first
    // insert replaces the selection, and as the cursor ends up after each object, the files keep
    // their order.
    cursor.beginEditBlock();
    for (Object& o : made) table->insert(cursor, std::move(o));
    cursor.endEditBlock();
    return true;
}

bool insertDroppedFiles(QTextCursor& cursor, const QMimeData& data)
{
    // Tested here so that a drop without local files returns quietly; pasteFiles() would show the
    // message for an empty list.
    if (localFiles(data).isEmpty()) return false;
    return pasteFiles(cursor, data, false);
}

}  // namespace objects
