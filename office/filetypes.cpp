/*
 * Tells what kind of document a file is, by its name or by its bytes, puts that kind into words,
 * and tells what a document would lose if saved as it. The functions share no state and meet in
 * FileType. Content is tested in a fixed order: RTF, then zip packages, then HTML, with plain text
 * for the rest. The loss check reads properties that sit on the text, so it needs a loaded
 * document.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

#include "office/office.h"
#include "office/package.h"
#include "rtf/extras.h"
#include "rtf/rtf.h"

namespace office {
namespace {
QString tr(const char* text) { return QCoreApplication::translate("office", text); }

// The zip's own first entry name, from its local header: enough to tell DOCX from ODT without
// inflating anything.
bool zipHolds(const QByteArray& bytes, QByteArrayView name)
{
    return bytes.contains(name.toByteArray());
}

// Looks at the first 1024 bytes, in lower case. White space is trimmed again after a byte order
// mark, as it may follow the mark. An XML prolog counts only when "<html" comes within the same
// stretch.
bool looksLikeHtml(const QByteArray& bytes)
{
    QByteArray start = bytes.left(1024).trimmed().toLower();
    if (start.startsWith("\xef\xbb\xbf")) start = start.mid(3).trimmed();
    return start.startsWith("<!doctype html") || start.startsWith("<html") ||
           (start.startsWith("<?xml") && start.contains("<html"));
}
}  // namespace

FileType typeOfName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("rtf")) return FileType::Rtf;
    if (suffix == QLatin1String("txt")) return FileType::Text;
    if (suffix == QLatin1String("docx")) return FileType::Docx;
    if (suffix == QLatin1String("odt")) return FileType::Odt;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return FileType::Html;
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        return FileType::Markdown;
    return FileType::Unknown;
}

// Anything that is not empty and has no known mark comes out as Text, binary data too. Markdown is
// not told from Text here; only typeOfName() gives it.
FileType typeOfContent(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return FileType::Unknown;
    if (rtf::isRtf(bytes)) return FileType::Rtf;
    // A zip's local header takes 30 bytes and the name "mimetype" 8 more, so the stored type
    // starts at 38. It is compared over 39 bytes, so a longer type with the same start, such as a
    // template's, passes too.
    if (isZip(bytes)) {
        // An ODT starts with its uncompressed mimetype; a DOCX names its main part.
        if (bytes.mid(30, 8) == "mimetype" &&
            bytes.mid(38, 39) == "application/vnd.oasis.opendocument.text")
            return FileType::Odt;
        // Other Office packages have a [Content_Types].xml as well; without a "word/" name they
        // stay Unknown.
        if (zipHolds(bytes, "word/document.xml") || zipHolds(bytes, "[Content_Types].xml"))
            return zipHolds(bytes, "word/") ? FileType::Docx : FileType::Unknown;
        return FileType::Unknown;
    }
    if (looksLikeHtml(bytes)) return FileType::Html;
    return FileType::Text;
}

QString describe(FileType type)
{
    switch (type) {
    case FileType::Rtf: return tr("RTF");
    case FileType::Text: return tr("plain text");
    case FileType::Docx: return tr("a Word document");
    case FileType::Odt: return tr("an OpenDocument text");
    case FileType::Html: return tr("a web page");
    case FileType::Markdown: return tr("Markdown");
    case FileType::Unknown: break;
    }
    return tr("a file of an unknown kind");
}

QString lossOf(const QTextDocument& doc, FileType type)
{
    if (type == FileType::Rtf || type == FileType::Text || type == FileType::Unknown) return {};
    // What only RTF keeps: objects and shapes of another program, kept as read.
    bool kept = false, notes = false, embedded = false;
    // Walking by blocks also reaches the text inside tables.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.hasProperty(rtf::ObjectGroupProperty) || f.hasProperty(rtf::ShapeGroupProperty))
                kept = true;
            if (f.hasProperty(rtf::NoteGroupProperty)) notes = true;
            if (f.hasProperty(EmbeddedPartProperty)) embedded = true;
        }
    }
    QStringList losses;
    if (kept)
        losses << tr("It has embedded objects or drawn shapes, which only RTF keeps as they are.");
    if (embedded && type != FileType::Docx)
        losses << tr(
            "It has objects embedded in a Word document, which only a Word document keeps; "
            "here they are pictures.");
    if ((type == FileType::Html || type == FileType::Markdown) &&
        (notes || !rtf::extrasOf(doc).pageParts.isEmpty()))
        losses << tr(
            "It has notes, headers or footers, which a web page or Markdown does not keep.");
    return losses.join(u' ');
}

}  // namespace office
