/*
 * Turns a selection into clipboard data and clipboard data into document content. On the way out,
 * createMimeData offers one selection in several forms so that the receiver can choose. On the way
 * in, insertMimeData tries the insert functions from the richest kind to the plainest, and a false
 * result from one passes the turn to the next. Pictures are kept as document resources under a
 * name that the character format repeats: insertImage stores them that way, and imageOf looks them
 * up again for export.
 */
#include "richedit/richtextmime.h"

#include <QBuffer>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QUuid>

#include "richedit/textbridge.h"
#include "rtf/rtf.h"

namespace richedit {

const QStringList& rtfMimeTypes()
{
    // The order matters: insertRtf tries the names from the top, and createMimeData writes under
    // the first two.
    static const QStringList types = {
        QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),
        QStringLiteral("text/richtext"),
        QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""),
    };
    return types;
}

bool hasRtf(const QMimeData& data)
{
    for (const QString& type : rtfMimeTypes())
        if (data.hasFormat(type)) return true;
    return false;
}

QImage imageOf(const QTextDocument& doc, const QTextCharFormat& format)
{
    if (!format.isImageFormat()) return {};
    const QVariant resource =
        doc.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
    // The resource may be held as either type. An unknown name gives an invalid variant, which
    // converts to neither and ends in the null image.
    if (resource.canConvert<QImage>()) return resource.value<QImage>();
    if (resource.canConvert<QPixmap>()) return resource.value<QPixmap>().toImage();
    return {};
}

// The selection as HTML with its pictures inside, as data URLs: the names under which this
// document keeps them mean nothing to another program.
static QString htmlWithPictures(const QTextCursor& selection)
{
    QString html = selection.selection().toHtml();
    const QTextDocument& doc = *selection.document();
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    QSet<QString> done;
    for (QTextBlock block = doc.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The first and last blocks can reach beyond the selection, so fragments outside it
            // are passed over: with the selection starting at 11, a picture at 10 of length 1 ends
            // at 11 and is left out.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end ||
                !fragment.charFormat().isImageFormat())
                continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            if (done.contains(name)) continue;
            // One replace() changes every use of the name, so a picture shown twice is encoded
            // once. The name is noted before the image is looked up, so a missing one is not
            // looked up again.
            done.insert(name);
            const QImage image = imageOf(doc, fragment.charFormat());
            if (image.isNull()) continue;
            QByteArray png;
            QBuffer buffer(&png);
            image.save(&buffer, "PNG");
            // toHtml() escapes names, so the search text must be escaped too: a picture named a&b
            // appears there as a&amp;b.
            html.replace(QStringLiteral("src=\"%1\"").arg(name.toHtmlEscaped()),
                         QStringLiteral("src=\"data:image/png;base64,%1\"")
                             .arg(QString::fromLatin1(png.toBase64())));
        }
    }
    return html;
}

QMimeData* createMimeData(const QTextCursor& selection, const rtf::WriteOptions& options)
{
    auto* data = new QMimeData;
    const QTextDocument& doc = *selection.document();
    const QByteArray rtf =
        rtf::write(doc, selection.selectionStart(), selection.selectionEnd(), options);
    // The first two are what other programs look for; the rest only add names for the same data.
    for (const QString& type : rtfMimeTypes().mid(0, 2)) data->setData(type, rtf);
    data->setHtml(htmlWithPictures(selection));
    data->setText(QString::fromUtf8(selectedTextUtf8(selection)));
    // A picture takes up exactly one character position. One ordinary letter passes this test as
    // well, but imageOf then gives a null image and no picture is offered.
    if (selection.selectionEnd() - selection.selectionStart() == 1) {
        QTextCursor one(selection);
        // A cursor's charFormat() is that of the character before it, so it has to stand at the
        // end: for a selection from 7 to 8 this reads the character at 7.
        one.setPosition(selection.selectionEnd());
        const QImage image = imageOf(doc, one.charFormat());
        if (!image.isNull()) data->setImageData(image);
    }
    return data;
}

bool insertRtf(QTextCursor& cursor, const QMimeData& data) { return insertRtf(cursor, data, {}); }

bool insertRtf(QTextCursor& cursor, const QMimeData& data, const rtf::ReadOptions& options)
{
    for (const QString& type : rtfMimeTypes()) {
        if (!data.hasFormat(type)) continue;
        // A copy does the work, and the caller's cursor takes over its position only once the RTF
        // has been read. Otherwise the next type name is tried.
        QTextCursor at(cursor);
        at.beginEditBlock();
        at.removeSelectedText();
        const bool read = rtf::insert(data.data(type), at, options);
        at.endEditBlock();
        if (read) {
            cursor = at;
            return true;
        }
    }
    return false;
}

bool insertHtml(QTextCursor& cursor, const QMimeData& data)
{
    if (!data.hasHtml()) return false;
    // The document is passed along so that pictures named in the HTML can be looked up among its
    // resources. insertFragment replaces the selection.
    cursor.insertFragment(QTextDocumentFragment::fromHtml(data.html(), cursor.document()));
    return true;
}

void insertImage(QTextCursor& cursor, const QImage& image)
{
    // A resource added under a name already in use would replace the earlier picture, so each one
    // gets a fresh UUID. The format below must carry the same string, or the picture is not found.
    const QString name =
        QStringLiteral("qn-picture:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor.insertImage(format);
}

bool insertPicture(QTextCursor& cursor, const QMimeData& data)
{
    if (!data.hasImage()) return false;
    const QVariant variant = data.imageData();
    const QImage image =
        variant.canConvert<QImage>() ? variant.value<QImage>() : variant.value<QPixmap>().toImage();
    // Checked before anything is edited, so data whose picture cannot be read leaves the selection
    // in place.
    if (image.isNull()) return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertImage(cursor, image);
    cursor.endEditBlock();
    return true;
}

bool insertPlainText(QTextCursor& cursor, const QMimeData& data)
{
    if (!data.hasText()) return false;
    // insertText replaces the selection and uses the cursor's character format, so the text takes
    // on the look of its surroundings.
    cursor.insertText(withParagraphBreaks(data.text()));
    return true;
}

bool insertMimeData(QTextCursor& cursor, const QMimeData& data, const rtf::ReadOptions& options)
{
    cursor.beginEditBlock();
    // The chain stops at the first success. RTF that cannot be read leads on to the HTML, if there
    // is any.
    const bool inserted = insertRtf(cursor, data, options) || insertHtml(cursor, data) ||
                          insertPicture(cursor, data) || insertPlainText(cursor, data);
    cursor.endEditBlock();
    return inserted;
}

bool canInsertMimeData(const QMimeData& data)
{
    // This looks at the kinds on offer and reads none of them, so insertMimeData can still return
    // false afterwards.
    return hasRtf(data) || data.hasHtml() || data.hasImage() || data.hasText();
}

}  // namespace richedit
