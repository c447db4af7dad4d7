// Web pages and Markdown: Qt writes and reads them; pictures travel inline as data URLs.
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include "office/office.h"
#include "rtf/extras.h"
#include "rtf/limits.h"
#include "rtf/rtf.h"

namespace office {
namespace {
// A copy of `doc` whose pictures are named by data URLs of their PNG.
std::unique_ptr<QTextDocument> withInlinePictures(const QTextDocument& doc)
{
    // The work is done on a clone, so the caller's document keeps its own picture names.
    auto copy = std::unique_ptr<QTextDocument>(doc.clone());
    QHash<QString, QString> urls;
    QTextCursor cursor(copy.get());
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat()) continue;
            QTextImageFormat f = frag.charFormat().toImageFormat();
            // A picture used in several places is encoded once and found here by its old name
            // afterwards.
            QString url = urls.value(f.name());
            if (url.isEmpty()) {
                const QVariant resource =
                    doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
                QImage image = resource.value<QImage>();
                // A resource may be held as an image or as the bytes of an image file, so both are
                // tried; a picture that gives neither keeps its name.
                if (image.isNull()) image = QImage::fromData(resource.toByteArray());
                if (image.isNull()) continue;
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                url =
                    QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
                urls.insert(f.name(), url);
                copy->addResource(QTextDocument::ImageResource, QUrl(url), image);
            }
            f.setName(url);
            cursor.setPosition(frag.position());
            // Neighbouring pictures of the same format can share a fragment, so its whole length
            // is selected. Only the format changes, not the text, so the positions the loop goes
            // by stay true.
            cursor.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(f);
        }
    }
    return copy;
}

// A document that reads nothing but itself: a picture given as a data URL is decoded, any
// other address (a file, a web address) shows a placeholder and is never read.
class SealedDocument : public QTextDocument {
public:
    // Qt asks here for resources the document does not hold yet. The base class is not called, as
    // it may open local files; style sheets and other kinds get nothing.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource) return {};
        QImage image;
        const QString url = name.toString();
        // In "data:image/png;base64,iVBO..." the part before the comma must end in ";base64" and
        // the part after it is decoded. Data URLs in another encoding get the placeholder.
        const qsizetype comma = url.indexOf(u',');
        if (url.startsWith(QLatin1String("data:")) && comma > 0 &&
            url.left(comma).endsWith(QLatin1String(";base64"))) {
            image = QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
            // All pictures of one document draw on the same budget: one of 40 by 30 takes 1200
            // pixels from it. One too large for what is left becomes a placeholder and takes
            // nothing, so a smaller one after it may still fit.
            if (qint64(image.width()) * image.height() > m_budget) image = QImage();
            if (!image.isNull()) m_budget -= qint64(image.width()) * image.height();
        }
        if (image.isNull()) {
            image = QImage(32, 32, QImage::Format_RGB32);
            image.fill(QColor(0xE0, 0xE0, 0xE0));
        }
        // Kept under its name, so that takeOver() finds the same image, placeholder or not,
        // without spending the budget again.
        addResource(type, name, image);
        return image;
    }

private:
    qint64 m_budget = rtf::limits::kMaxDecodedPixels;
};

// What a sealed document read, into `doc` with its pictures.
void takeOver(SealedDocument& read, QTextDocument& doc)
{
    doc.clear();
    // Empty extras replace those of whatever `doc` held before.
    rtf::setExtras(doc, {});
    QTextCursor(&doc).insertFragment(QTextDocumentFragment(&read));
    // The formats only name their pictures, so each image is fetched from `read`, which must still
    // be alive, and stored in `doc` under the same name.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QUrl name(f.toImageFormat().name());
            doc.addResource(QTextDocument::ImageResource, name,
                            read.resource(QTextDocument::ImageResource, name));
        }
    }
}
}  // namespace

QByteArray writeHtml(const QTextDocument& doc)
{
    return withInlinePictures(doc)->toHtml().toUtf8();
}

QByteArray writeMarkdown(const QTextDocument& doc)
{
    const auto copy = withInlinePictures(doc);
    // The same dialect as readMarkdown() uses, so that GitHub's additions, such as tables, are
    // understood on the way back.
    return copy->toMarkdown(QTextDocument::MarkdownDialectGitHub).toUtf8();
}

void readHtml(const QByteArray& bytes, QTextDocument& doc)
{
    SealedDocument read;
    // setHtml() takes text already decoded, so the character set is settled by decodePlainText(),
    // not by a charset the page declares.
    read.setHtml(rtf::decodePlainText(bytes));
    takeOver(read, doc);
}

void readMarkdown(const QByteArray& bytes, QTextDocument& doc)
{
    SealedDocument read;
    read.setMarkdown(rtf::decodePlainText(bytes), QTextDocument::MarkdownDialectGitHub);
    takeOver(read, doc);
}

}  // namespace office
