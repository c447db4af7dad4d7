// The DOCX writer: the document model as a Word package, its kept styles and lists written back.
#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamWriter>

#include "office/common.h"
#include "office/office.h"
#include "office/package.h"
#include "rtf/extras.h"
#include "rtf/language.h"
#include "rtf/lengths.h"
#include "rtf/lists.h"
#include "rtf/page.h"
#include "rtf/raised.h"
#include "rtf/rtf.h"

namespace office {
namespace {
// Element and attribute names are matched by this URI, not by the "w" prefix, so code here passes
// kW with a WordprocessingML name and leaves the prefix to declare().
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
// relationship() stores just the last word of a type, such as "image", and run() puts this prefix
// before it when the .rels parts are written. The closing slash is needed for that join.
const QString kRelType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// DrawingML sizes are in EMU, 914400 to the inch, and an inch is 1440 twips: 914400 / 1440 = 635.
constexpr double kEmuPerTwip = 635.0;
// Both are twips: 12240 / 1440 is 8.5 inches and 15840 / 1440 is 11. writeTable() also starts from
// this width when a column has no fixed width of its own.
constexpr int kLetterWidth = 12240, kLetterHeight = 15840;  // the paper when the file says none

// Word's measures here are whole twips, so a pixel length is converted and then rounded. A
// negative length keeps its sign, which is why the caller that writes a hanging indent negates it
// first.
QString twips(double pixels) { return QString::number(qRound(rtf::twipsFromPixels(pixels))); }

// QColor::name() gives "#rrggbb"; the format wants the six digits without the hash, so "#ff8000"
// becomes "FF8000". Any alpha is lost, as name() leaves it out.
QString hex(const QColor& c) { return c.name().mid(1).toUpper(); }

// Binds the prefixes for a story's root element. It has to run before the root is started:
// QXmlStreamWriter attaches namespaces declared at that point to the next element. Without it the
// writer would invent prefixes such as n1 at the places of use.
void declare(QXmlStreamWriter& x)
{
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeNamespace(kR, QStringLiteral("r"));
    x.writeNamespace(
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"),
        QStringLiteral("wp"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"),
                     QStringLiteral("a"));
    x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"),
                     QStringLiteral("pic"));
    x.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:vml"), QStringLiteral("v"));
    x.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"),
                     QStringLiteral("o"));
}

// Writes the commonest WordprocessingML shape, an empty element with one w:val attribute. The
// element is left open to further attributes until the next write, as with any writeEmptyElement()
// call.
void val(QXmlStreamWriter& x, const QString& element, const QString& value)
{
    x.writeEmptyElement(kW, element);
    x.writeAttribute(kW, QStringLiteral("val"), value);
}

// A cell's own room inside, by side, where the document gives it; the table's otherwise.
void writeCellMargins(QXmlStreamWriter& x, const QTextTableCellFormat& f)
{
    // Pairs the element name with the padding property that feeds it, so the loop below can treat
    // the four sides alike. The elements come out in the order of this table.
    const struct {
        const char* name;
        QTextFormat::Property property;
    } sides[] = {{"top", QTextFormat::TableCellTopPadding},
                 {"left", QTextFormat::TableCellLeftPadding},
                 {"bottom", QTextFormat::TableCellBottomPadding},
                 {"right", QTextFormat::TableCellRightPadding}};
    // tcMar is opened at the first side that has a value and closed only if it was opened, so a
    // cell without padding of its own gets no empty tcMar and keeps the table's margins. A padding
    // of 0 that is set still counts and is written as 0.
    bool open = false;
    for (const auto& side : sides) {
        if (!f.hasProperty(side.property)) continue;
        if (!open) x.writeStartElement(kW, QStringLiteral("tcMar"));
        open = true;
        x.writeEmptyElement(kW, QLatin1String(side.name));
        x.writeAttribute(kW, QStringLiteral("w"), twips(f.doubleProperty(side.property)));
        x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    }
    if (open) x.writeEndElement();
}

// A note waiting to be written. noteReference() queues it while the text is being written, and
// run() later turns the RTF bytes in group back into a document and writes that as the note's
// paragraphs.
struct Note {
    QByteArray group;
    bool endnote = false;
};

// Lists that did not come from a kept numbering part: one definition each, guessed from the
// numbers they show.
struct MadeList {
    // The index in m_madeLists plus one, because listNumber() uses 0 to say that a paragraph has
    // no number.
    int numId = 0;
    // The trimmed marker text of the first paragraph met at each level, which numbering() hands to
    // shapeOf(). A level that no paragraph uses keeps a null string.
    std::array<QString, rtf::kListLevels> markers{};
    // Kept apart from the marker because a marker can itself be empty: without this flag a later
    // paragraph of the level would overwrite the first one's answer.
    std::array<bool, rtf::kListLevels> seen{};
};

// Writes one document to one package. The body is written first and, on the way, queues pictures,
// links, notes, headers and made lists in the members below; run() then writes the parts that
// depend on those queues, and last the relationship and content type lists that name them. The
// counters and queues are not reset, so an object serves for one run(). It holds the document by
// reference, which must outlive it.
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc), m_extras(rtf::extrasOf(doc))
    {
        // The kept parts are stored under short names such as "styles" and "numbering". They have
        // to be in m_kept before collectStyles(), which looks for the styles part there.
        for (const auto& [name, bytes] : keptParts(doc, KeptDocxPartsProperty))
            m_kept.insert(name, bytes);
        collectStyles();
    }
    bool run(QByteArray* out, QString* error);

private:
    QString relationship(const QString& type, const QString& target, bool external = false);
    void collectStyles();
    QByteArray story(const QTextDocument& doc, const std::function<void(QXmlStreamWriter&)>& body,
                     const QString& root);
    void writeFrame(QXmlStreamWriter& x, QTextFrame* frame, bool body);
    void writeTable(QXmlStreamWriter& x, QTextTable* table);
    void writeParagraph(QXmlStreamWriter& x, const QTextBlock& block, bool body,
                        const QString& noteRef = {});
    void writeParagraphProperties(QXmlStreamWriter& x, const QTextBlock& block, bool body,
                                  bool list);
    void writeRunProperties(QXmlStreamWriter& x, const QTextCharFormat& f);
    void writeRuns(QXmlStreamWriter& x, const QTextCharFormat& f, QStringView text);
    void writeImage(QXmlStreamWriter& x, const QTextImageFormat& f);
    void writeObject(QXmlStreamWriter& x, const QTextImageFormat& f, const QString& picture,
                     const QByteArray& part, QSizeF px, const QString& number);
    void writeSection(QXmlStreamWriter& x, int section);
    QString noteReference(const QTextCharFormat& f);
    int listNumber(const QTextBlock& block);
    QByteArray numbering() const;
    QByteArray styles() const;

    const QTextDocument& m_doc;
    // Set by story() and, for each note, by run(). Pictures are looked up in this document first,
    // and a paragraph counts as part of a header, footer or note when this is not m_doc.
    const QTextDocument* m_story = nullptr;  // the one being written
    rtf::DocumentExtras m_extras;
    QHash<QString, QByteArray> m_kept;
    // A style reference is written only if its id is in here, so the text never names a style that
    // the kept styles part lacks. It stays empty when no styles were kept.
    QSet<QString> m_styleIds;                                   // the kept styles' ids
    // Append-only: an id is made from the list's length, so removing or reordering entries would
    // break ids already written into the text.
    QList<std::tuple<QString, QString, QString, bool>> m_rels;  // id, type, target, external
    // Parts gathered while writing, under full package names such as "word/media/image1.png".
    // Their count also supplies the number in header and footer names.
    Parts m_parts;
    // Shared by the body, headers, footers and notes, so a picture that appears in several of them
    // is stored once and has one id throughout.
    QHash<QString, QString> m_media;  // picture key: its relationship id
    // A note's position in its list, counted from 1, is the id used both by the reference in the
    // text and by the note itself. Both lists must therefore stay in order of first reference.
    QList<Note> m_footnotes, m_endnotes;
    QList<MadeList> m_madeLists;
    QHash<int, int> m_madeListIndex;  // the model's list number: index in m_madeLists
    // Counts pictures and embedded objects together. The number makes drawing ids, shape ids and
    // embedded part names distinct across the whole package.
    int m_pictures = 0;
    // The section now being written. It moves on when a section's closing properties go out, so
    // after the body it is the last section's index.
    int m_section = 0;
    // Never goes back to 0 between stories, so bookmark ids do not clash between the body, headers
    // and notes.
    int m_bookmarks = 0;
    // A flat list read in steps of two by run(): the part name at an even index, its content type
    // right after it. Entries must be added in pairs or all later ones would shift.
    QList<QString> m_contentTypes;  // overrides: part name, type
};

void Writer::collectStyles()
{
    // With no kept styles the id set stays empty, and paragraphs and runs are written with their
    // direct formatting alone. styles() then supplies just a Normal style.
    const QByteArray kept = m_kept.value(QStringLiteral("styles"));
    if (kept.isEmpty()) return;
    QXmlStreamReader xml(kept);
    // atEnd() also turns true on a parse error, so a broken styles part ends the loop and leaves
    // the ids read so far.
    while (!xml.atEnd()) {
        // A document type declaration comes before the root element, so stopping here means no ids
        // at all: the text then refers to no style.
        if (xml.readNext() == QXmlStreamReader::DTD) return;
        if (xml.isStartElement() && xml.name() == u"style")
            m_styleIds.insert(xml.attributes().value(kW, QStringLiteral("styleId")).toString());
    }
}

// Registers a target and returns the id that the text must quote. The target is relative to the
// word folder unless it is external. Nothing is looked up first: two calls with the same target
// give two ids, so a caller wanting reuse keeps the id itself, as writeImage() does in m_media.
QString Writer::relationship(const QString& type, const QString& target, bool external)
{
    const QString id = QStringLiteral("rId%1").arg(m_rels.size() + 1);
    m_rels.append({id, type, target, external});
    return id;
}

// Queues the note's content and returns its number among notes of its kind. With two footnotes and
// one endnote queued, the next footnote gets "3" and the next endnote "2". The ids match those in
// run(), which numbers the same lists from 1.
QString Writer::noteReference(const QTextCharFormat& f)
{
    const bool end = f.boolProperty(rtf::NoteEndProperty);
    QList<Note>& notes = end ? m_endnotes : m_footnotes;
    notes.append({f.property(rtf::NoteGroupProperty).toByteArray(), end});
    return QString::number(notes.size());
}

void Writer::writeRunProperties(QXmlStreamWriter& x, const QTextCharFormat& f)
{
    // The properties go out in the order the WordprocessingML schema gives for rPr, from rStyle to
    // lang. That order is part of the format, so a new property belongs at its schema place and
    // not at the end.
    x.writeStartElement(kW, QStringLiteral("rPr"));
    const QString style = f.stringProperty(StyleProperty);
    if (!style.isEmpty() && m_styleIds.contains(style)) val(x, QStringLiteral("rStyle"), style);
    // Only the first family of the list is used, since rFonts has one name for each script range.
    // An empty name is skipped, leaving the font to the style or the defaults.
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QString family = f.fontFamilies().toStringList().value(0);
        if (!family.isEmpty()) {
            x.writeEmptyElement(kW, QStringLiteral("rFonts"));
            x.writeAttribute(kW, QStringLiteral("ascii"), family);
            x.writeAttribute(kW, QStringLiteral("hAnsi"), family);
            x.writeAttribute(kW, QStringLiteral("cs"), family);
        }
    }
    // An element without w:val means on, and w:val="0" means off. The off form matters: text set
    // to not bold inside a bold style has to say so, while leaving the element out would let the
    // style's bold through.
    auto toggle = [&](const char* name, bool on) {
        x.writeEmptyElement(kW, QLatin1String(name));
        if (!on) x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("0"));
    };
    // Word has just bold or not bold, so weights from DemiBold up count as bold and lighter ones
    // as plain.
    if (f.hasProperty(QTextFormat::FontWeight)) toggle("b", f.fontWeight() >= QFont::DemiBold);
    if (f.hasProperty(QTextFormat::FontItalic)) toggle("i", f.fontItalic());
    // Both elements are written whenever capitalization is set, so that choosing one also switches
    // off the other if a style had it. Ordinary mixed case switches off both.
    if (f.hasProperty(QTextFormat::FontCapitalization)) {
        toggle("caps", f.fontCapitalization() == QFont::AllUppercase);
        toggle("smallCaps", f.fontCapitalization() == QFont::SmallCaps);
    }
    if (f.hasProperty(QTextFormat::FontStrikeOut)) toggle("strike", f.fontStrikeOut());
    if (f.boolProperty(rtf::NoProofProperty)) toggle("noProof", true);
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        val(x, QStringLiteral("color"), hex(f.foreground().color()));
    // 0 is the normal spacing, so it needs no element. The same holds for the scale of 100 and the
    // raise of 0 that follow.
    if (const int twips = rtf::letterSpacingTwips(f); twips != 0)
        val(x, QStringLiteral("spacing"), QString::number(twips));
    if (const int scale = rtf::characterScale(f); scale != 100)
        val(x, QStringLiteral("w"), QString::number(scale));
    // The raise is worked out against the main document's default font, even for text in a header
    // or note, which is read into a document of its own.
    if (const int raise = rtf::raiseHalfPoints(f, m_doc.defaultFont()); raise != 0)
        val(x, QStringLiteral("position"), QString::number(raise));
    // sz counts half points: 10.5 pt is written as 21. A size that is set but not positive is left
    // out.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        val(x, QStringLiteral("sz"), QString::number(qRound(f.fontPointSize() * 2)));
    // Either property may carry the underline, so both are asked. An underline that is set but off
    // is written as "none" to override a style; any kind of line comes out as a single one.
    if (f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle))
        val(x, QStringLiteral("u"),
            f.fontUnderline() ? QStringLiteral("single") : QStringLiteral("none"));
    // Written as paragraph-style shading, a clear pattern over a fill, because that takes any RGB
    // colour, whereas Word's highlight element offers a fixed set of named ones.
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
        x.writeEmptyElement(kW, QStringLiteral("shd"));
        x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("clear"));
        x.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
        x.writeAttribute(kW, QStringLiteral("fill"), hex(f.background().color()));
    }
    // Other vertical alignments have no vertAlign value and are left out.
    if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
        const auto v = f.verticalAlignment();
        if (v == QTextCharFormat::AlignSuperScript || v == QTextCharFormat::AlignSubScript)
            val(x, QStringLiteral("vertAlign"),
                v == QTextCharFormat::AlignSuperScript ? QStringLiteral("superscript")
                                                       : QStringLiteral("subscript"));
    }
    // The id is turned into a name and back, and the language is written only if the name leads to
    // an id other than 0. An absent property reads as 0. Word wants a hyphen in the tag, so a name
    // like en_US becomes en-US.
    if (const int id = f.intProperty(rtf::LanguageProperty); rtf::languageId(rtf::languageName(id)))
        val(x, QStringLiteral("lang"), rtf::languageName(id).replace(u'_', u'-'));
    x.writeEndElement();
}

// Text in runs of one format: tabs and line breaks are elements of their own.
void Writer::writeRuns(QXmlStreamWriter& x, const QTextCharFormat& f, QStringView text)
{
    x.writeStartElement(kW, QStringLiteral("r"));
    writeRunProperties(x, f);
    // Plain characters collect here until an element of its own has to come between them. "a",
    // tab, "b" becomes three children of the run: a text element, a tab element and another text
    // element.
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty()) return;
        x.writeStartElement(kW, QStringLiteral("t"));
        // XML readers of this format may drop blanks at the ends of a text element, so it is
        // marked as soon as either end is a blank. Without it "one " and "two" in neighbouring
        // runs would join into "onetwo".
        if (pending.front().isSpace() || pending.back().isSpace())
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(pending);
        x.writeEndElement();
        pending.clear();
    };
    // Each special character flushes the pending text before its own element goes out; the other
    // way round, the element would land ahead of the text it follows.
    for (const QChar c : text) {
        if (c == u'\t') {
            flush();
            x.writeEmptyElement(kW, QStringLiteral("tab"));
        } else if (c == QChar::LineSeparator || c == u'\n') {
            flush();
            x.writeEmptyElement(kW, QStringLiteral("br"));
        } else if (c == QChar::SoftHyphen) {
            flush();
            // Word has elements for the optional and the non-breaking hyphen, so both are written
            // as those and not as characters, which keeps their meaning in line breaking.
            x.writeEmptyElement(kW, QStringLiteral("softHyphen"));
        } else if (c == QChar(0x2011)) {
            flush();
            x.writeEmptyElement(kW, QStringLiteral("noBreakHyphen"));
        } else if (c == QChar::ObjectReplacementCharacter) {
            continue;  // a picture's place: its run is written apart
        } else if (c.unicode() >= 0x20 || c == u'\r') {
            // Characters XML 1.0 cannot hold (controls, lone surrogates' halves are kept) go.
            if (c.unicode() >= 0xFFFE) continue;
            pending += c;
        }
    }
    flush();
    x.writeEndElement();
}

void Writer::writeImage(QXmlStreamWriter& x, const QTextImageFormat& f)
{
    // The original file bytes are preferred when the format is one that has a suffix here. In any
    // other case bytes stays empty and the picture is taken from the document's resources and
    // stored as PNG.
    const QByteArray kept = f.property(rtf::PictureDataProperty).toByteArray();
    const QString type = f.property(rtf::PictureTypeProperty).toString();
    QString suffix;
    QByteArray bytes;
    if (!kept.isEmpty() && type == QLatin1String("jpegblip")) {
        suffix = QStringLiteral("jpeg");
        bytes = kept;
    } else if (!kept.isEmpty() && type == QLatin1String("emfblip")) {
        suffix = QStringLiteral("emf");
        bytes = kept;
    } else if (!kept.isEmpty() && type.startsWith(QLatin1String("wmetafile"))) {
        suffix = QStringLiteral("wmf");
        bytes = kept;
    } else if (!kept.isEmpty() && type == QLatin1String("pngblip")) {
        suffix = QStringLiteral("png");
        bytes = kept;
    }
    // Pictures with original bytes are told apart by a hash of those bytes plus the suffix, so
    // equal pictures under different names share one part. The others are told apart by resource
    // name.
    const QString key = bytes.isEmpty() ? f.name() : QString::number(qHash(bytes)) + suffix;
    QString id = m_media.value(key);
    QImage image;
    if (id.isEmpty()) {
        // Runs only at the first use of a key. A picture seen before has its id already and need
        // not be decoded again for its bytes.
        if (bytes.isEmpty()) {
            const QVariant resource =
                m_story->resource(QTextDocument::ImageResource, QUrl(f.name()));
            // The resource may hold a decoded image or raw file bytes, so both are tried. A header
            // or note document may lack the picture, in which case the main document is asked
            // under the same name.
            image = resource.value<QImage>();
            if (image.isNull()) image = QImage::fromData(resource.toByteArray());
            if (image.isNull() && m_story != &m_doc)
                image =
                    m_doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            // Nothing has been written or registered yet, so a picture that cannot be found leaves
            // no trace in the paragraph and uses up no number.
            if (image.isNull()) return;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            suffix = QStringLiteral("png");
        }
        // m_media holds one entry for each stored picture, so its size plus one is a free number.
        // The entry must be inserted after this name is formed and before the next picture comes.
        const QString name = QStringLiteral("media/image%1.%2").arg(m_media.size() + 1).arg(suffix);
        // The part carries its full package name, while the relationship has the name without
        // "word/", as targets are relative to the folder of the part that refers to them.
        m_parts.append({QStringLiteral("word/") + name, bytes});
        id = relationship(QStringLiteral("image"), name);
        m_media.insert(key, id);
    }
    // The format's own size wins. If either side is missing, both come from the picture itself,
    // and a picture whose size cannot be found is drawn at 96 by 96 pixels. Keeping just one given
    // side would mix two scales.
    QSizeF px(f.width(), f.height());
    if (px.width() <= 0 || px.height() <= 0) {
        if (image.isNull())
            image = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        px = image.isNull() ? QSizeF(96, 96) : QSizeF(image.size());
    }
    // The product goes through qRound64 because EMU grow large: a picture of 10 inches is already
    // 9144000. An inch wide gives 1440 × 635 = 914400.
    const QString cx = QString::number(qRound64(rtf::twipsFromPixels(px.width()) * kEmuPerTwip));
    const QString cy = QString::number(qRound64(rtf::twipsFromPixels(px.height()) * kEmuPerTwip));
    const QString number = QString::number(++m_pictures);
    // An embedded object is shown by this same picture, so the picture part and its id are made
    // first and then handed on. The object takes the place of the drawing; writing both would show
    // it twice.
    if (const QByteArray part = f.property(EmbeddedPartProperty).toByteArray(); !part.isEmpty()) {
        writeObject(x, f, id, part, px, number);
        return;
    }
    const QString wp =
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
    const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
    const QString pic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
    x.writeStartElement(kW, QStringLiteral("r"));
    writeRunProperties(x, f);
    x.writeStartElement(kW, QStringLiteral("drawing"));
    // An inline drawing sits in the line like a character, which is how the model holds its
    // pictures.
    x.writeStartElement(wp, QStringLiteral("inline"));
    // The same size is stated twice, here for the room the line gives the picture and in the xfrm
    // below for the shape itself. They must agree, or the picture would overlap its room or leave
    // a gap.
    x.writeEmptyElement(wp, QStringLiteral("extent"));
    x.writeAttribute(QStringLiteral("cx"), cx);
    x.writeAttribute(QStringLiteral("cy"), cy);
    x.writeEmptyElement(wp, QStringLiteral("docPr"));
    x.writeAttribute(QStringLiteral("id"), number);
    x.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture ") + number);
    x.writeStartElement(a, QStringLiteral("graphic"));
    x.writeStartElement(a, QStringLiteral("graphicData"));
    x.writeAttribute(QStringLiteral("uri"), pic);
    x.writeStartElement(pic, QStringLiteral("pic"));
    x.writeStartElement(pic, QStringLiteral("nvPicPr"));
    x.writeEmptyElement(pic, QStringLiteral("cNvPr"));
    x.writeAttribute(QStringLiteral("id"), number);
    x.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture ") + number);
    x.writeEmptyElement(pic, QStringLiteral("cNvPicPr"));
    x.writeEndElement();
    x.writeStartElement(pic, QStringLiteral("blipFill"));
    x.writeEmptyElement(a, QStringLiteral("blip"));
    // The picture's bytes are reached through this id, so the part that holds this run needs a
    // relationship with the same id. run() provides that for headers, footers and notes as well as
    // for the body.
    x.writeAttribute(kR, QStringLiteral("embed"), id);
    x.writeStartElement(a, QStringLiteral("stretch"));
    x.writeEmptyElement(a, QStringLiteral("fillRect"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(pic, QStringLiteral("spPr"));
    x.writeStartElement(a, QStringLiteral("xfrm"));
    x.writeEmptyElement(a, QStringLiteral("off"));
    x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    x.writeEmptyElement(a, QStringLiteral("ext"));
    x.writeAttribute(QStringLiteral("cx"), cx);
    x.writeAttribute(QStringLiteral("cy"), cy);
    x.writeEndElement();
    x.writeStartElement(a, QStringLiteral("prstGeom"));
    x.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    x.writeEmptyElement(a, QStringLiteral("avLst"));
    x.writeEndElement();
    x.writeEndElement();  // spPr
    x.writeEndElement();  // pic
    x.writeEndElement();  // graphicData
    x.writeEndElement();  // graphic
    x.writeEndElement();  // inline
    x.writeEndElement();  // drawing
    x.writeEndElement();  // r
}

// An embedded object as Word keeps one: its picture in VML, and its part beside it.
void Writer::writeObject(QXmlStreamWriter& x, const QTextImageFormat& f, const QString& picture,
                         const QByteArray& part, QSizeF px, const QString& number)
{
    const QString v = QStringLiteral("urn:schemas-microsoft-com:vml");
    const QString o = QStringLiteral("urn:schemas-microsoft-com:office:office");
    // Named by its number, with its own suffix: an embedded Office file (.xlsx) keeps its type.
    QString suffix = f.stringProperty(EmbeddedNameProperty).section(u'.', -1).toLower();
    static const QStringList known = {QStringLiteral("bin"), QStringLiteral("xlsx"),
                                      QStringLiteral("docx"), QStringLiteral("pptx")};
    // The suffixes allowed here are those with a default content type in run(). A new one must be
    // added in both places, or the package would hold a part without a type.
    if (!known.contains(suffix)) suffix = QStringLiteral("bin");
    const QString target = QStringLiteral("embeddings/object%1.%2").arg(number, suffix);
    // Each object gets its own part, even if the same one was written before. The number is new
    // for every call, so the names cannot clash.
    m_parts.append({QStringLiteral("word/") + target, part});
    const QString object = relationship(QStringLiteral("oleObject"), target);
    const double w = rtf::twipsFromPixels(px.width()), h = rtf::twipsFromPixels(px.height());
    // The VML shape and the OLEObject element below are tied together by this id, so both must use
    // the same string.
    const QString shape = QStringLiteral("_x0000_i%1").arg(number);
    x.writeStartElement(kW, QStringLiteral("r"));
    writeRunProperties(x, f);
    x.writeStartElement(kW, QStringLiteral("object"));
    x.writeAttribute(kW, QStringLiteral("dxaOrig"), QString::number(qRound(w)));
    x.writeAttribute(kW, QStringLiteral("dyaOrig"), QString::number(qRound(h)));
    x.writeStartElement(v, QStringLiteral("shape"));
    x.writeAttribute(QStringLiteral("id"), shape);
    // VML takes its size in points, and a point is 20 twips: 1440 twips become "72.00pt". The
    // dxaOrig and dyaOrig attributes above give the same size in twips.
    x.writeAttribute(
        QStringLiteral("style"),
        QStringLiteral("width:%1pt;height:%2pt").arg(w / 20.0, 0, 'f', 2).arg(h / 20.0, 0, 'f', 2));
    x.writeEmptyElement(v, QStringLiteral("imagedata"));
    // Two relationships meet in one object: this one leads to the picture shown, and the one on
    // OLEObject leads to the embedded data.
    x.writeAttribute(kR, QStringLiteral("id"), picture);
    x.writeEndElement();
    x.writeEmptyElement(o, QStringLiteral("OLEObject"));
    x.writeAttribute(QStringLiteral("Type"), QStringLiteral("Embed"));
    const QString program = f.stringProperty(EmbeddedClassProperty);
    if (!program.isEmpty()) x.writeAttribute(QStringLiteral("ProgID"), program);
    x.writeAttribute(QStringLiteral("ShapeID"), shape);
    x.writeAttribute(QStringLiteral("DrawAspect"), QStringLiteral("Content"));
    x.writeAttribute(QStringLiteral("ObjectID"), QStringLiteral("_%1").arg(number));
    x.writeAttribute(kR, QStringLiteral("id"), object);
    x.writeEndElement();  // object
    x.writeEndElement();  // r
}

// The list number of a list paragraph as the package numbers it; 0 for none.
int Writer::listNumber(const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    if (!f.hasProperty(rtf::ListOverrideProperty)) return 0;
    // A number kept from the original numbering part can be used as it is, because that part is
    // written back unchanged. It must come from the package's own lists, which ListOriginProperty
    // == 1 tells; otherwise a number from elsewhere could point at an unrelated definition.
    const int ls = f.intProperty(rtf::ListOverrideProperty);
    const bool keptNumbering = m_kept.contains(QStringLiteral("numbering"));
    if (f.intProperty(ListOriginProperty) == 1 && keptNumbering) return ls;
    if (keptNumbering) return 0;  // the kept definitions do not know it: its number stays text
    // From here on no numbering was kept. The first paragraph of a list creates its definition and
    // later ones find it by the model's number. With lists 7 and 3 met in that order, 7 becomes
    // numId 1 and 3 becomes numId 2.
    int index = m_madeListIndex.value(ls, -1);
    if (index < 0) {
        index = int(m_madeLists.size());
        MadeList made;
        made.numId = index + 1;
        m_madeLists.append(made);
        m_madeListIndex.insert(ls, index);
    }
    // The level indexes the fixed arrays of MadeList, so it is held between 0 and kListLevels - 1
    // whatever the paragraph says.
    const int level = qBound(0, f.intProperty(rtf::ListLevelProperty), rtf::kListLevels - 1);
    MadeList& made = m_madeLists[index];
    if (!made.seen[size_t(level)]) {
        made.seen[size_t(level)] = true;
        QString marker;
        // The marker stands as text at the start of the block, possibly in several fragments of
        // differing format. They are joined up to the first fragment that is not a marker; a block
        // that starts without one gives an empty string.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().boolProperty(rtf::ListMarkerProperty)) break;
            marker += frag.text();
        }
        made.markers[size_t(level)] = marker.trimmed();
    }
    // Calling this again for the same block changes nothing and gives the same answer, which the
    // code relies on: writeParagraph() asks before the properties are written and
    // writeParagraphProperties() asks once more.
    return index + 1;
}

void Writer::writeParagraphProperties(QXmlStreamWriter& x, const QTextBlock& block, bool body,
                                      bool list)
{
    const QTextBlockFormat f = block.blockFormat();
    x.writeStartElement(kW, QStringLiteral("pPr"));
    const QString style = f.stringProperty(StyleProperty);
    if (!style.isEmpty() && m_styleIds.contains(style)) val(x, QStringLiteral("pStyle"), style);
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        x.writeEmptyElement(kW, QStringLiteral("pageBreakBefore"));
    if (list) {
        x.writeStartElement(kW, QStringLiteral("numPr"));
        val(x, QStringLiteral("ilvl"), QString::number(f.intProperty(rtf::ListLevelProperty)));
        val(x, QStringLiteral("numId"), QString::number(listNumber(block)));
        x.writeEndElement();
    }
    if (f.background().style() != Qt::NoBrush) {
        x.writeEmptyElement(kW, QStringLiteral("shd"));
        x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("clear"));
        x.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
        x.writeAttribute(kW, QStringLiteral("fill"), hex(f.background().color()));
    }
    // The file's own stops, measured from the text's edge; the made ones are the reader's.
    QList<QTextOption::Tab> tabs = f.tabPositions();
    // Stops in this list were added when the text was read in, so writing them would turn them
    // into real stops of the file. They are recognised by position, with a small tolerance because
    // the values are floating point.
    const QList<double> made = f.property(rtf::MadeTabsProperty).value<QList<double>>();
    const QList<int> leaders = f.property(rtf::TabLeadersProperty).value<QList<int>>();
    bool opened = false;
    // The leaders are a list in step with all the stops, so the index has to count the skipped
    // ones too. Filtering the tabs first would give later stops the wrong leader.
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QTextOption::Tab& t = tabs[i];
        if (std::any_of(made.begin(), made.end(),
                        [&](double p) { return qAbs(p - t.position) < 1e-6; }))
            continue;
        if (!opened) x.writeStartElement(kW, QStringLiteral("tabs"));
        opened = true;
        x.writeEmptyElement(kW, QStringLiteral("tab"));
        x.writeAttribute(kW, QStringLiteral("val"),
                         t.type == QTextOption::RightTab       ? QStringLiteral("right")
                         : t.type == QTextOption::CenterTab    ? QStringLiteral("center")
                         : t.type == QTextOption::DelimiterTab ? QStringLiteral("decimal")
                                                               : QStringLiteral("left"));
        static const char* const names[] = {"none",       "dot",   "hyphen",
                                            "underscore", "heavy", "heavy"};
        // A missing entry reads as 0, which means no leader and no attribute. Anything above 5 is
        // held to the table's last entry, so 1 gives "dot" and 8 gives "heavy".
        const int leader = qBound(0, leaders.value(i), 5);
        if (leader) x.writeAttribute(kW, QStringLiteral("leader"), QLatin1String(names[leader]));
        // The model's position is relative to an origin that depends on the paragraph's format;
        // adding it back gives the position measured the way Word expects.
        x.writeAttribute(kW, QStringLiteral("pos"), twips(t.position + rtf::tabOrigin(f)));
    }
    if (opened) x.writeEndElement();
    // A header's, footer's or note's paragraph has no style: the room around it is stated, or
    // the default paragraph style's would be read back.
    const bool part = m_story != &m_doc;
    if (part || f.hasProperty(QTextFormat::BlockTopMargin) ||
        f.hasProperty(QTextFormat::BlockBottomMargin) || f.hasProperty(QTextFormat::LineHeight)) {
        x.writeEmptyElement(kW, QStringLiteral("spacing"));
        if (part || f.hasProperty(QTextFormat::BlockTopMargin))
            x.writeAttribute(kW, QStringLiteral("before"), twips(f.topMargin()));
        if (part || f.hasProperty(QTextFormat::BlockBottomMargin))
            x.writeAttribute(kW, QStringLiteral("after"), twips(f.bottomMargin()));
        // The line attribute has two units, told apart by lineRule: 240ths of a line for "auto"
        // and twips for the other two. A proportional height is in percent, so 150 % becomes 150 ×
        // 2.4 = 360, one and a half lines.
        if (f.hasProperty(QTextFormat::LineHeight) && f.lineHeight() > 0) {
            switch (f.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight:
                x.writeAttribute(kW, QStringLiteral("line"),
                                 QString::number(qRound(f.lineHeight() * 2.4)));
                x.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("auto"));
                break;
            case QTextBlockFormat::FixedHeight:
                x.writeAttribute(kW, QStringLiteral("line"), twips(f.lineHeight()));
                x.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("exact"));
                break;
            case QTextBlockFormat::MinimumHeight:
                x.writeAttribute(kW, QStringLiteral("line"), twips(f.lineHeight()));
                x.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("atLeast"));
                break;
            default: break;
            }
        }
    }
    if (f.hasProperty(QTextFormat::BlockLeftMargin) ||
        f.hasProperty(QTextFormat::BlockRightMargin) || f.hasProperty(QTextFormat::TextIndent)) {
        x.writeEmptyElement(kW, QStringLiteral("ind"));
        // Once any of the three is set, both margins are written, and an unset one goes out as 0.
        // The indent of the first line has two attributes: a negative one must be given as a
        // positive "hanging" value, a positive one as "firstLine".
        x.writeAttribute(kW, QStringLiteral("left"), twips(f.leftMargin()));
        x.writeAttribute(kW, QStringLiteral("right"), twips(f.rightMargin()));
        if (f.textIndent() < 0)
            x.writeAttribute(kW, QStringLiteral("hanging"), twips(-f.textIndent()));
        else
            x.writeAttribute(kW, QStringLiteral("firstLine"), twips(f.textIndent()));
    }
    if (f.hasProperty(QTextFormat::BlockAlignment)) {
        // The vertical bits are masked off, since the comparisons below test for one exact value.
        // Whatever is not centre, right or justify is written as left.
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        val(x, QStringLiteral("jc"),
            a == Qt::AlignHCenter   ? QStringLiteral("center")
            : a == Qt::AlignRight   ? QStringLiteral("right")
            : a == Qt::AlignJustify ? QStringLiteral("both")
                                    : QStringLiteral("left"));
    }
    if (f.layoutDirection() == Qt::RightToLeft) x.writeEmptyElement(kW, QStringLiteral("bidi"));
    // A section ends with its last paragraph.
    if (body) {
        // The model marks where a section begins, while Word marks where one ends, so the next
        // block is looked at to learn whether this one is the last. Both must stand directly in
        // the root frame: a section cannot end inside a cell or a text box, and the case after a
        // table is handled in writeFrame().
        const QTextBlock next = block.next();
        if (next.isValid() && next.blockFormat().hasProperty(rtf::SectionIndexProperty) &&
            QTextCursor(next).currentFrame() == m_doc.rootFrame() &&
            QTextCursor(block).currentFrame() == m_doc.rootFrame())
            writeSection(x, m_section++);
    }
    x.writeEndElement();
}

void Writer::writeParagraph(QXmlStreamWriter& x, const QTextBlock& block, bool body,
                            const QString& noteRef)
{
    // A number above 0 means that Word will draw the marker itself. The marker's text is then left
    // out below; with 0 it is written as ordinary text, or the number would be lost.
    const int number = listNumber(block);
    x.writeStartElement(kW, QStringLiteral("p"));
    writeParagraphProperties(x, block, body, number > 0);
    // For the first paragraph of a note, the element named by noteRef shows the note's own number
    // at the start. The separate run after it puts a space between number and text.
    if (!noteRef.isEmpty()) {
        x.writeStartElement(kW, QStringLiteral("r"));
        x.writeStartElement(kW, QStringLiteral("rPr"));
        val(x, QStringLiteral("vertAlign"), QStringLiteral("superscript"));
        x.writeEndElement();
        x.writeEmptyElement(kW, noteRef);
        x.writeEndElement();
        x.writeStartElement(kW, QStringLiteral("r"));
        x.writeStartElement(kW, QStringLiteral("t"));
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(QStringLiteral(" "));
        x.writeEndElement();
        x.writeEndElement();
    }
    // The link now open, as its address. Neighbouring fragments with the same address differ only
    // in format and go into one hyperlink element.
    QString href;
    int field = 0;  // the field whose result is being written
    auto endLink = [&] {
        if (!href.isEmpty()) x.writeEndElement();
        href.clear();
    };
    auto endField = [&] {
        if (!field) return;
        x.writeStartElement(kW, QStringLiteral("r"));
        x.writeEmptyElement(kW, QStringLiteral("fldChar"));
        x.writeAttribute(kW, QStringLiteral("fldCharType"), QStringLiteral("end"));
        x.writeEndElement();
        field = 0;
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        if (f.boolProperty(rtf::ListMarkerProperty) && number > 0) continue;
        const QByteArray instruction = f.property(rtf::FieldInstructionProperty).toByteArray();
        // 0 is kept for "no field", so the model's number is raised by one and never falls below
        // 1. Fragments numbered 0, 0 and 1 become 1, 1 and 2: two fields, the first with a result
        // in two fragments.
        const int fieldNumber =
            instruction.isEmpty() ? 0 : qMax(1, f.intProperty(rtf::FieldNumberProperty) + 1);
        // A field's end mark must follow its last result run and come before whatever is next, so
        // this check runs ahead of the link and text handling. Two fields side by side are also
        // parted here, since their numbers differ.
        if (fieldNumber != field) {
            endField();
            endLink();
        }
        // A fragment that belongs to a field is never also written as a link: its instruction says
        // what it does. So a hyperlink element and a field are not open at the same time.
        const QString link = instruction.isEmpty() && f.isAnchor() ? f.anchorHref() : QString();
        if (link != href) {
            endLink();
            if (!link.isEmpty()) {
                x.writeStartElement(kW, QStringLiteral("hyperlink"));
                // "#name" points inside the document and becomes an anchor naming the bookmark.
                // Other addresses need an external relationship, and every opened link gets a new
                // one.
                if (link.startsWith(u'#'))
                    x.writeAttribute(kW, QStringLiteral("anchor"), link.mid(1));
                else
                    x.writeAttribute(kR, QStringLiteral("id"),
                                     relationship(QStringLiteral("hyperlink"), link, true));
                href = link;
            }
        }
        // The model has a name at a place and not a range, so the bookmark starts and ends right
        // before the fragment's text. Both halves need the same id, and the counter therefore
        // moves on only with the second.
        for (const QString& name : f.anchorNames()) {
            x.writeEmptyElement(kW, QStringLiteral("bookmarkStart"));
            x.writeAttribute(kW, QStringLiteral("id"), QString::number(m_bookmarks));
            x.writeAttribute(kW, QStringLiteral("name"), name);
            x.writeEmptyElement(kW, QStringLiteral("bookmarkEnd"));
            x.writeAttribute(kW, QStringLiteral("id"), QString::number(m_bookmarks++));
        }
        // Three runs come before the result: the begin mark, the instruction and the separator.
        // The result follows as ordinary runs, possibly over several fragments, and endField()
        // closes it. Setting field first is what keeps the next fragment from opening it again.
        if (fieldNumber && fieldNumber != field) {
            field = fieldNumber;
            x.writeStartElement(kW, QStringLiteral("r"));
            x.writeEmptyElement(kW, QStringLiteral("fldChar"));
            x.writeAttribute(kW, QStringLiteral("fldCharType"), QStringLiteral("begin"));
            x.writeEndElement();
            x.writeStartElement(kW, QStringLiteral("r"));
            x.writeStartElement(kW, QStringLiteral("instrText"));
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writeCharacters(u' ' + fieldInstruction(instruction) + u' ');
            x.writeEndElement();
            x.writeEndElement();
            x.writeStartElement(kW, QStringLiteral("r"));
            x.writeEmptyElement(kW, QStringLiteral("fldChar"));
            x.writeAttribute(kW, QStringLiteral("fldCharType"), QStringLiteral("separate"));
            x.writeEndElement();
        }
        if (f.hasProperty(rtf::NoteGroupProperty)) {
            const bool end = f.boolProperty(rtf::NoteEndProperty);
            // Numbers follow the order in which references are met. The fragment's own text is not
            // written, because Word shows the number for the reference element.
            const QString id = noteReference(f);
            x.writeStartElement(kW, QStringLiteral("r"));
            writeRunProperties(x, f);
            x.writeEmptyElement(kW, end ? QStringLiteral("endnoteReference")
                                        : QStringLiteral("footnoteReference"));
            x.writeAttribute(kW, QStringLiteral("id"), id);
            x.writeEndElement();
            continue;
        }
        if (f.isImageFormat()) {
            // Equal pictures standing side by side share one fragment, with one character for
            // each. Writing the picture once per fragment would lose the others.
            for (int i = 0; i < frag.length(); ++i) writeImage(x, f.toImageFormat());
            continue;
        }
        writeRuns(x, f, frag.text());
    }
    // A field or link that reaches the end of the paragraph is still open, and p must not close
    // over it.
    endField();
    endLink();
    x.writeEndElement();
}

void Writer::writeTable(QXmlStreamWriter& x, QTextTable* table)
{
    const QTextTableFormat tf = table->format();
    const int columns = table->columns();
    // Column widths in twips, found once and used for the grid and for the cells, so that the two
    // always agree.
    QList<int> widths;
    const QList<QTextLength> constraints = tf.columnWidthConstraints();
    // Percentages and equal shares need a text width, taken here as Letter paper less an inch at
    // either side: 12240 - 2880 = 9360 twips. A column of 50 % gets 4680, and three columns
    // without widths get 3120 each.
    const double text = rtf::pixelsFromTwips(kLetterWidth - 2 * 1440);
    for (int c = 0; c < columns; ++c) {
        const QTextLength l = constraints.value(c);
        double px = l.type() == QTextLength::FixedLength        ? l.rawValue()
                    : l.type() == QTextLength::PercentageLength ? text * l.rawValue() / 100
                                                                : text / columns;
        // At least one twip, so a column that comes out at zero or below still has a place in the
        // grid.
        widths.append(qMax(1, qRound(rtf::twipsFromPixels(px))));
    }
    x.writeStartElement(kW, QStringLiteral("tbl"));
    x.writeStartElement(kW, QStringLiteral("tblPr"));
    x.writeEmptyElement(kW, QStringLiteral("tblW"));
    x.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("0"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("auto"));
    const Qt::Alignment alignment = tf.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment == Qt::AlignHCenter || alignment == Qt::AlignRight)
        val(x, QStringLiteral("jc"),
            alignment == Qt::AlignHCenter ? QStringLiteral("center") : QStringLiteral("right"));
    // A fixed layout makes the grid below binding. With an automatic one Word would fit the
    // columns to their contents.
    x.writeEmptyElement(kW, QStringLiteral("tblLayout"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("fixed"));
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("tblGrid"));
    for (int w : widths) {
        x.writeEmptyElement(kW, QStringLiteral("gridCol"));
        x.writeAttribute(kW, QStringLiteral("w"), QString::number(w));
    }
    x.writeEndElement();
    for (int r = 0; r < table->rows(); ++r) {
        x.writeStartElement(kW, QStringLiteral("tr"));
        // Word marks header rows one by one, while the model has a count from the top. Marked rows
        // are repeated on each page that the table runs on to.
        if (r < tf.headerRowCount()) {
            x.writeStartElement(kW, QStringLiteral("trPr"));
            x.writeEmptyElement(kW, QStringLiteral("tblHeader"));
            x.writeEndElement();
        }
        for (int c = 0; c < columns;) {
            // For a position covered by a merged cell, cellAt() returns the cell that covers it.
            // If that cell began in a row above, this position continues a vertical merge.
            const QTextTableCell cell = table->cellAt(r, c);
            const int span = qMax(1, cell.columnSpan());
            const bool continued = cell.row() < r;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            x.writeStartElement(kW, QStringLiteral("tc"));
            x.writeStartElement(kW, QStringLiteral("tcPr"));
            int width = 0;
            // A cell across several columns is as wide as their sum: 1440 and 2880 give 4320. The
            // second test keeps the index inside the list of widths.
            for (int i = c; i < c + span && i < columns; ++i) width += widths[i];
            x.writeEmptyElement(kW, QStringLiteral("tcW"));
            x.writeAttribute(kW, QStringLiteral("w"), QString::number(width));
            x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
            if (span > 1) val(x, QStringLiteral("gridSpan"), QString::number(span));
            // Word has no row span count: the first cell says "restart", and each cell below it
            // repeats vMerge without a value. A cell of three rows thus appears three times in the
            // file, twice as an empty continuation.
            if (cell.rowSpan() > 1 || continued) {
                x.writeEmptyElement(kW, QStringLiteral("vMerge"));
                if (!continued)
                    x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("restart"));
            }
            struct Side {
                const char* name;
                double width;
                QTextFrameFormat::BorderStyle style;
                QBrush brush;
            };
            const Side sides[] = {
                {"top", cf.topBorder(), cf.topBorderStyle(), cf.topBorderBrush()},
                {"left", cf.leftBorder(), cf.leftBorderStyle(), cf.leftBorderBrush()},
                {"bottom", cf.bottomBorder(), cf.bottomBorderStyle(), cf.bottomBorderBrush()},
                {"right", cf.rightBorder(), cf.rightBorderStyle(), cf.rightBorderBrush()},
            };
            bool bordersOpen = false;
            for (const Side& s : sides) {
                // A side without width or style gets no element. Like tcMar, tcBorders is opened
                // only when the first side with a line is found.
                if (s.width <= 0 || s.style == QTextFrameFormat::BorderStyle_None) continue;
                if (!bordersOpen) x.writeStartElement(kW, QStringLiteral("tcBorders"));
                bordersOpen = true;
                x.writeEmptyElement(kW, QLatin1String(s.name));
                x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
                // Border widths are in eighths of a point. At 96 dpi one pixel is 0.75 pt, giving
                // 6; the floor of 2, a quarter of a point, keeps very thin lines from vanishing.
                x.writeAttribute(
                    kW, QStringLiteral("sz"),
                    QString::number(qMax(2, qRound(s.width * 72.0 / rtf::layoutDpi() * 8))));
                x.writeAttribute(kW, QStringLiteral("space"), QStringLiteral("0"));
                x.writeAttribute(kW, QStringLiteral("color"),
                                 s.brush.style() == Qt::NoBrush ? QStringLiteral("000000")
                                                                : hex(s.brush.color()));
            }
            if (bordersOpen) x.writeEndElement();
            writeCellMargins(x, cf);
            if (cf.background().style() != Qt::NoBrush) {
                x.writeEmptyElement(kW, QStringLiteral("shd"));
                x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("clear"));
                x.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
                x.writeAttribute(kW, QStringLiteral("fill"), hex(cf.background().color()));
            }
            if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle)
                val(x, QStringLiteral("vAlign"), QStringLiteral("center"));
            else if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
                val(x, QStringLiteral("vAlign"), QStringLiteral("bottom"));
            x.writeEndElement();  // tcPr
            // The content belongs to the cell that began the merge and was written there. Writing
            // it here again would double the text, yet a cell still needs a paragraph, so an empty
            // one stands in.
            if (continued) {
                x.writeEmptyElement(kW, QStringLiteral("p"));
            } else {
                bool any = false;
                bool lastWasTable = false;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    // The test for a table comes first because QTextTable is itself a QTextFrame,
                    // and the second branch would catch it and lose the rows. Tables inside cells
                    // are written by the same method.
                    if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame())) {
                        writeTable(x, inner);
                        lastWasTable = true;
                    } else if (QTextFrame* frame = it.currentFrame()) {
                        writeFrame(x, frame, false);
                    } else {
                        writeParagraph(x, it.currentBlock(), false);
                        lastWasTable = false;
                    }
                    any = true;
                }
                // Word requires a paragraph at the end of every cell and may refuse the file
                // without one. An empty cell and one that ends in a nested table get theirs here.
                if (!any || lastWasTable) x.writeEmptyElement(kW, QStringLiteral("p"));
            }
            x.writeEndElement();  // tc
            // The step is the whole span, so the columns under a wide cell are not visited again
            // and the spans in a row add up to the grid.
            c += span;
        }
        x.writeEndElement();  // tr
    }
    x.writeEndElement();  // tbl
}

void Writer::writeFrame(QXmlStreamWriter& x, QTextFrame* frame, bool body)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // As in writeTable(), tables are sorted out before other frames, since a table is a frame
        // too.
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            writeTable(x, table);
            // A section that starts right after a table ends in a paragraph of its own.
            const QTextBlock after = table->lastCursorPosition().block().next();
            // Section properties need a paragraph to sit in, and the last blocks before the new
            // section are inside the table's cells. writeParagraph() cannot do it there, so an
            // empty paragraph is made to carry them.
            if (body && after.isValid() &&
                after.blockFormat().hasProperty(rtf::SectionIndexProperty)) {
                x.writeStartElement(kW, QStringLiteral("p"));
                x.writeStartElement(kW, QStringLiteral("pPr"));
                writeSection(x, m_section++);
                x.writeEndElement();
                x.writeEndElement();
            }
        } else if (QTextFrame* inner = it.currentFrame()) {
            // body is false from here down, so nothing in an inner frame can close a section.
            writeFrame(x, inner, false);  // a text box: its paragraphs where it stands
        } else {
            // Together with the check in writeParagraph(), this keeps section ends to the main
            // text's top level. m_section then goes up once for each section closed.
            writeParagraph(x, it.currentBlock(), body && frame == m_doc.rootFrame());
        }
    }
}

// Section `section`'s paper, margins and headers and footers (those of the section before
// go on where it has none of its own, as in the model).
void Writer::writeSection(QXmlStreamWriter& x, int section)
{
    x.writeStartElement(kW, QStringLiteral("sectPr"));
    for (const rtf::PagePart& part : std::as_const(m_extras.pageParts)) {
        // A section gets just the headers and footers stored for it. Word lets a section without a
        // reference take the one before it, so none is repeated here.
        if (part.section != section) continue;
        const bool header = part.kind.startsWith("header");
        // "header" and "footer" both have six letters, so the rest of the kind is the variant:
        // "headerf" gives "f", the first page, and "footerl" gives "l", the even pages. Any other
        // rest, or none, is the default.
        const QByteArray variant = part.kind.mid(header ? 6 : 6);
        const QString type = variant == "f"   ? QStringLiteral("first")
                             : variant == "l" ? QStringLiteral("even")
                                              : QStringLiteral("default");
        // The stored RTF is read into a document of its own, which lives until the end of this
        // pass. story() points m_story at it and puts the old value back before returning.
        QTextDocument content;
        readRtfGroup(m_doc, part.group, content);
        // Taken before the story is written, which may itself add pictures to m_parts. As this
        // part is added afterwards, the count has always grown by the next header or footer, and
        // no number comes twice. The numbers can have gaps: with four parts present the name ends
        // in 5.
        const int n = int(m_parts.size()) + 1;
        const QString name =
            QStringLiteral("%1%2.xml").arg(QLatin1String(header ? "header" : "footer")).arg(n);
        // The body's writer is in the middle of its sectPr here, so the header is written by
        // another writer into its own bytes. Only the reference element below goes into x.
        m_parts.append(
            {QStringLiteral("word/") + name,
             story(
                 content, [&](QXmlStreamWriter& w) { writeFrame(w, content.rootFrame(), false); },
                 header ? QStringLiteral("hdr") : QStringLiteral("ftr"))});
        m_contentTypes.append(QStringLiteral("/word/") + name);
        m_contentTypes.append(
            header
                ? QStringLiteral(
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml")
                : QStringLiteral(
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"));
        x.writeEmptyElement(kW, header ? QStringLiteral("headerReference")
                                       : QStringLiteral("footerReference"));
        x.writeAttribute(kW, QStringLiteral("type"), type);
        x.writeAttribute(
            kR, QStringLiteral("id"),
            relationship(header ? QStringLiteral("header") : QStringLiteral("footer"), name));
    }
    QSizeF paper = rtf::documentPageSize(m_doc);
    // Section 0 uses the document's size. It cannot be searched for like the others: a block
    // without the property also reads as 0, so the first plain paragraph would match.
    if (section > 0) {
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            const QTextBlockFormat f = b.blockFormat();
            if (f.intProperty(rtf::SectionIndexProperty) == section) {
                // Only the block that opens the section is asked. Without a size of its own the
                // section falls back to the document's.
                if (const QSizeF own = f.property(rtf::SectionPageSizeProperty).toSizeF();
                    !own.isEmpty())
                    paper = own;
                break;
            }
        }
    }
    // An empty size means that no paper is known; the sizes are already twips and are written
    // without conversion.
    if (paper.isEmpty()) paper = QSizeF(kLetterWidth, kLetterHeight);
    x.writeEmptyElement(kW, QStringLiteral("pgSz"));
    x.writeAttribute(kW, QStringLiteral("w"), QString::number(qRound(paper.width())));
    x.writeAttribute(kW, QStringLiteral("h"), QString::number(qRound(paper.height())));
    // The width and height are already those of the turned page. The attribute tells Word, for
    // printing, that the sheet is landscape.
    if (paper.width() > paper.height())
        x.writeAttribute(kW, QStringLiteral("orient"), QStringLiteral("landscape"));
    x.writeEmptyElement(kW, QStringLiteral("pgMar"));
    // One inch at every side, 1440 twips, and half an inch for headers and footers. The text width
    // in writeTable() assumes the same side margins.
    for (const char* side : {"top", "right", "bottom", "left"})
        x.writeAttribute(kW, QLatin1String(side), QStringLiteral("1440"));
    for (const char* side : {"header", "footer"})
        x.writeAttribute(kW, QLatin1String(side), QStringLiteral("720"));
    x.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
    // Word ignores a first-page header or footer unless the section has this element.
    if (m_extras.titlePage) x.writeEmptyElement(kW, QStringLiteral("titlePg"));
    x.writeEndElement();
}

QByteArray Writer::story(const QTextDocument& doc,
                         const std::function<void(QXmlStreamWriter&)>& body, const QString& root)
{
    // Stories nest: a header is written while the body is still being written. Saving and
    // restoring the pointer lets the body go on with its own document afterwards.
    const QTextDocument* before = m_story;
    m_story = &doc;
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    declare(x);
    x.writeStartElement(kW, root);
    // The caller fills the root element and must close whatever it opens there, since the next
    // call closes the root.
    body(x);
    x.writeEndElement();
    x.writeEndDocument();
    m_story = before;
    return out;
}

// Definitions for the lists that came without a kept numbering part: a number's kind and the
// text around it are guessed from the first number each level shows.
QByteArray Writer::numbering() const
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    declare(x);
    x.writeStartElement(kW, QStringLiteral("numbering"));
    // The format wants all abstractNum elements before the first num, hence two passes over the
    // same lists. Each list has one definition of each kind, and both carry the same number.
    for (const MadeList& list : m_madeLists) {
        x.writeStartElement(kW, QStringLiteral("abstractNum"));
        x.writeAttribute(kW, QStringLiteral("abstractNumId"), QString::number(list.numId));
        // All levels are written, including those without a marker, so a paragraph's level finds a
        // definition.
        for (int l = 0; l < rtf::kListLevels; ++l) {
            const MarkerShape shape = shapeOf(list.markers[size_t(l)]);
            QString text = shape.prefix;
            if (!shape.bullet) {
                // %1 stands for the number of the first level, %2 for the second, and so on. A
                // marker that shows two numbers at l = 2 runs k from 1 to 2 and gives "%2.%3" plus
                // the suffix. The qMin keeps k from going below 0 when a marker shows more numbers
                // than there are levels above it.
                for (int k = l - qMin(shape.levels, l + 1) + 1; k <= l; ++k)
                    text +=
                        u'%' + QString::number(k + 1) + (k < l ? QStringLiteral(".") : QString());
                text += shape.suffix;
            }
            const QString format = shape.none     ? QStringLiteral("none")
                                   : shape.bullet ? QStringLiteral("bullet")
                                                  : shape.format;
            const int start = shape.start;
            x.writeStartElement(kW, QStringLiteral("lvl"));
            x.writeAttribute(kW, QStringLiteral("ilvl"), QString::number(l));
            val(x, QStringLiteral("start"), QString::number(qMax(0, start)));
            val(x, QStringLiteral("numFmt"), format);
            val(x, QStringLiteral("lvlText"), text);
            x.writeStartElement(kW, QStringLiteral("pPr"));
            x.writeEmptyElement(kW, QStringLiteral("ind"));
            // Each level stands a quarter of an inch further in: 360 twips for the first, 1080 for
            // the third. The hanging 360 leaves the marker room to the left of the text.
            x.writeAttribute(kW, QStringLiteral("left"), QString::number(360 * (l + 1)));
            x.writeAttribute(kW, QStringLiteral("hanging"), QStringLiteral("360"));
            x.writeEndElement();
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    for (const MadeList& list : m_madeLists) {
        x.writeStartElement(kW, QStringLiteral("num"));
        x.writeAttribute(kW, QStringLiteral("numId"), QString::number(list.numId));
        val(x, QStringLiteral("abstractNumId"), QString::number(list.numId));
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

// Styles for a document that kept none: the document's font as the default.
QByteArray Writer::styles() const
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    declare(x);
    x.writeStartElement(kW, QStringLiteral("styles"));
    x.writeStartElement(kW, QStringLiteral("docDefaults"));
    x.writeStartElement(kW, QStringLiteral("rPrDefault"));
    x.writeStartElement(kW, QStringLiteral("rPr"));
    const QFont font = m_doc.defaultFont();
    x.writeEmptyElement(kW, QStringLiteral("rFonts"));
    for (const char* a : {"ascii", "hAnsi", "cs", "eastAsia"})
        x.writeAttribute(kW, QLatin1String(a), font.family());
    // A font sized in pixels has no point size and reports -1; 12 pt is then used, written as 24
    // half points.
    val(x, QStringLiteral("sz"),
        QString::number(qRound((font.pointSizeF() > 0 ? font.pointSizeF() : 12) * 2)));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("pPrDefault"));
    x.writeEndElement();
    x.writeEndElement();
    // The default paragraph style, which text without a style reference belongs to. It adds
    // nothing to the defaults above.
    x.writeStartElement(kW, QStringLiteral("style"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("paragraph"));
    x.writeAttribute(kW, QStringLiteral("default"), QStringLiteral("1"));
    x.writeAttribute(kW, QStringLiteral("styleId"), QStringLiteral("Normal"));
    val(x, QStringLiteral("name"), QStringLiteral("Normal"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

bool Writer::run(QByteArray* out, QString* error)
{
    // The main document counts as the current story outside story() too, which saves and restores
    // this value.
    m_story = &m_doc;
    // Has to come first: writing the body fills the notes, pictures, relationships and made lists
    // that everything below reads.
    const QByteArray document = story(
        m_doc,
        [&](QXmlStreamWriter& x) {
            x.writeStartElement(kW, QStringLiteral("body"));
            writeFrame(x, m_doc.rootFrame(), true);
            // The last section has no paragraph to close it: its properties stand at the end of
            // the body. In a document of two sections, section 0 was closed by a paragraph and
            // m_section is 1 here.
            writeSection(x, m_section);
            x.writeEndElement();
        },
        QStringLiteral("document"));

    // Notes: each its paragraphs, the first with its reference mark.
    for (bool end : {false, true}) {
        const QList<Note>& notes = end ? m_endnotes : m_footnotes;
        // A document without notes of this kind gets neither the part nor a relationship or
        // content type for it.
        if (notes.isEmpty()) continue;
        const QString kind = end ? QStringLiteral("endnote") : QStringLiteral("footnote");
        // story() needs a document, yet this part is made of many: each note sets m_story to its
        // own content below. This one merely stands for a story that is not the main text.
        QTextDocument empty;
        const QByteArray part = story(
            empty,
            [&](QXmlStreamWriter& x) {
                // Word expects two special notes that draw the lines above the note text. Taking
                // -1 and 0 for them leaves the ids from 1 up to the real notes.
                for (int id : {-1, 0}) {
                    x.writeStartElement(kW, kind);
                    x.writeAttribute(kW, QStringLiteral("type"),
                                     id < 0 ? QStringLiteral("separator")
                                            : QStringLiteral("continuationSeparator"));
                    x.writeAttribute(kW, QStringLiteral("id"), QString::number(id));
                    x.writeStartElement(kW, QStringLiteral("p"));
                    x.writeStartElement(kW, QStringLiteral("r"));
                    x.writeEmptyElement(kW, id < 0 ? QStringLiteral("separator")
                                                   : QStringLiteral("continuationSeparator"));
                    x.writeEndElement();
                    x.writeEndElement();
                    x.writeEndElement();
                }
                for (int i = 0; i < notes.size(); ++i) {
                    QTextDocument content;
                    readRtfGroup(m_doc, notes[i].group, content, true);
                    const QTextDocument* before = m_story;
                    // So that pictures are looked up in the note's own document. It has to be put
                    // back before content goes out of scope at the end of the pass, or m_story
                    // would point at a destroyed document.
                    m_story = &content;
                    x.writeStartElement(kW, kind);
                    x.writeAttribute(kW, QStringLiteral("id"), QString::number(i + 1));
                    bool first = true;
                    for (QTextBlock b = content.begin(); b.isValid(); b = b.next()) {
                        // Just the first paragraph gets the number, through "footnoteRef" or
                        // "endnoteRef".
                        writeParagraph(x, b, false,
                                       first ? kind + QStringLiteral("Ref") : QString());
                        first = false;
                    }
                    x.writeEndElement();
                    m_story = before;
                }
            },
            kind + u's');
        const QString name = kind + QStringLiteral("s.xml");
        m_parts.append({QStringLiteral("word/") + name, part});
        relationship(kind + u's', name);
        m_contentTypes
            << QStringLiteral("/word/") + name
            << QStringLiteral(
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.%1s+xml")
                   .arg(kind);
    }

    // A kept styles part is written back byte for byte, which is why the text may refer to its
    // ids. The generated one is taken only if no entry exists.
    const QByteArray stylesPart = m_kept.value(QStringLiteral("styles"), styles());
    m_parts.append({QStringLiteral("word/styles.xml"), stylesPart});
    relationship(QStringLiteral("styles"), QStringLiteral("styles.xml"));
    m_contentTypes
        << QStringLiteral("/word/styles.xml")
        << QStringLiteral(
               "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    // After the notes on purpose: a list inside a note also adds to m_madeLists. Kept and made
    // definitions are never mixed, since listNumber() makes none when a numbering part was kept.
    QByteArray numberingPart = m_kept.value(QStringLiteral("numbering"));
    if (numberingPart.isEmpty() && !m_madeLists.isEmpty()) numberingPart = numbering();
    if (!numberingPart.isEmpty()) {
        m_parts.append({QStringLiteral("word/numbering.xml"), numberingPart});
        relationship(QStringLiteral("numbering"), QStringLiteral("numbering.xml"));
        m_contentTypes
            << QStringLiteral("/word/numbering.xml")
            << QStringLiteral(
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
    }
    // The theme and the font table are passed on unchanged if they were kept. There is nothing to
    // put in their place, so without them no part is written.
    if (const QByteArray theme = m_kept.value(QStringLiteral("theme")); !theme.isEmpty()) {
        m_parts.append({QStringLiteral("word/theme/theme1.xml"), theme});
        relationship(QStringLiteral("theme"), QStringLiteral("theme/theme1.xml"));
        m_contentTypes << QStringLiteral("/word/theme/theme1.xml")
                       << QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml");
    }
    if (const QByteArray fonts = m_kept.value(QStringLiteral("fontTable")); !fonts.isEmpty()) {
        m_parts.append({QStringLiteral("word/fontTable.xml"), fonts});
        relationship(QStringLiteral("fontTable"), QStringLiteral("fontTable.xml"));
        m_contentTypes
            << QStringLiteral("/word/fontTable.xml")
            << QStringLiteral(
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml");
    }

    // The package's own lists use one default namespace and no prefixes, so declare() is not
    // called for them.
    auto xmlOf = [](const std::function<void(QXmlStreamWriter&)>& body) {
        QByteArray bytes;
        QXmlStreamWriter x(&bytes);
        x.writeStartDocument(QStringLiteral("1.0"), true);
        body(x);
        x.writeEndDocument();
        return bytes;
    };
    const QString rels =
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    // Written after the last call of relationship(); an id handed out later would be quoted in the
    // text but missing here.
    const QByteArray documentRels = xmlOf([&](QXmlStreamWriter& x) {
        x.writeDefaultNamespace(rels);
        x.writeStartElement(rels, QStringLiteral("Relationships"));
        for (const auto& [id, type, target, external] : std::as_const(m_rels)) {
            x.writeEmptyElement(rels, QStringLiteral("Relationship"));
            x.writeAttribute(QStringLiteral("Id"), id);
            x.writeAttribute(QStringLiteral("Type"), kRelType + type);
            x.writeAttribute(QStringLiteral("Target"), target);
            // Without this mode the address would be taken for the name of a part inside the
            // package.
            if (external)
                x.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
        }
        x.writeEndElement();
    });
    const QByteArray packageRels = xmlOf([&](QXmlStreamWriter& x) {
        x.writeDefaultNamespace(rels);
        x.writeStartElement(rels, QStringLiteral("Relationships"));
        x.writeEmptyElement(rels, QStringLiteral("Relationship"));
        x.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
        // The entry point of the package: a reader follows this one relationship to the main
        // document, whose own relationships lead to the rest.
        x.writeAttribute(QStringLiteral("Type"), kRelType + QStringLiteral("officeDocument"));
        x.writeAttribute(QStringLiteral("Target"), QStringLiteral("word/document.xml"));
        x.writeEndElement();
    });
    const QString types =
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
    const QByteArray contentTypes = xmlOf([&](QXmlStreamWriter& x) {
        x.writeDefaultNamespace(types);
        x.writeStartElement(types, QStringLiteral("Types"));
        // Types by file suffix. Pictures and embedded files are covered by these and never enter
        // m_contentTypes, so each suffix used by writeImage() and writeObject() has to be listed.
        const QList<QPair<const char*, const char*>> defaults = {
            {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
            {"xml", "application/xml"},
            {"png", "image/png"},
            {"jpeg", "image/jpeg"},
            {"emf", "image/x-emf"},
            {"wmf", "image/x-wmf"},
            {"bin", "application/vnd.openxmlformats-officedocument.oleObject"},
            {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
            {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
            {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        };
        for (const auto& [ext, type] : defaults) {
            x.writeEmptyElement(types, QStringLiteral("Default"));
            x.writeAttribute(QStringLiteral("Extension"), QLatin1String(ext));
            x.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        }
        x.writeEmptyElement(types, QStringLiteral("Override"));
        x.writeAttribute(QStringLiteral("PartName"), QStringLiteral("/word/document.xml"));
        x.writeAttribute(
            QStringLiteral("ContentType"),
            QStringLiteral("application/"
                           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
        // The XML parts share the suffix "xml", which says nothing about their kind, so each is
        // named with its exact type. The bound leaves out a last entry without a partner.
        for (qsizetype i = 0; i + 1 < m_contentTypes.size(); i += 2) {
            x.writeEmptyElement(types, QStringLiteral("Override"));
            x.writeAttribute(QStringLiteral("PartName"), m_contentTypes[i]);
            x.writeAttribute(QStringLiteral("ContentType"), m_contentTypes[i + 1]);
        }
        x.writeEndElement();
    });

    // Headers, footers and notes refer to pictures and links by the same ids: each part has
    // those relationships too.
    const QByteArray storyRels = xmlOf([&](QXmlStreamWriter& x) {
        x.writeDefaultNamespace(rels);
        x.writeStartElement(rels, QStringLiteral("Relationships"));
        for (const auto& [id, type, target, external] : std::as_const(m_rels)) {
            // A relationship id is valid only within the part that declares it, so each of these
            // parts needs its own list. The ids are the same as in the document's list, because
            // one shared m_rels handed them out. Styles, headers and the like are left out, as the
            // text of a header or note does not refer to them.
            if (type != QLatin1String("image") && type != QLatin1String("hyperlink") &&
                type != QLatin1String("oleObject"))
                continue;
            x.writeEmptyElement(rels, QStringLiteral("Relationship"));
            x.writeAttribute(QStringLiteral("Id"), id);
            x.writeAttribute(QStringLiteral("Type"), kRelType + type);
            x.writeAttribute(QStringLiteral("Target"), target);
            if (external)
                x.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
        }
        x.writeEndElement();
    });
    Parts all = {{QStringLiteral("[Content_Types].xml"), contentTypes},
                 {QStringLiteral("_rels/.rels"), packageRels},
                 {QStringLiteral("word/document.xml"), document},
                 {QStringLiteral("word/_rels/document.xml.rels"), documentRels}};
    for (const auto& [name, bytes] : std::as_const(m_parts)) {
        const QString file = name.section(u'/', -1);
        // One slash means a part directly in the word folder: "word/header3.xml" qualifies,
        // "word/media/image1.png" does not. The name tests then leave out styles, numbering and
        // the font table. The list for header3.xml is stored as "word/_rels/header3.xml.rels", the
        // place where a reader looks for it.
        if (name.count(u'/') == 1 &&
            (file.startsWith(QLatin1String("header")) || file.startsWith(QLatin1String("footer")) ||
             file.startsWith(QLatin1String("footnotes")) ||
             file.startsWith(QLatin1String("endnotes"))))
            all.append({QStringLiteral("word/_rels/") + file + QStringLiteral(".rels"), storyRels});
    }
    all += m_parts;
    // Up to here everything is built in memory; the result and any error text come from
    // writePackage().
    return writePackage(all, out, error);
}
}  // namespace

bool writeDocx(const QTextDocument& doc, QByteArray* out, QString* error)
{
    // A new Writer for each call, so numbering of pictures, notes and relationships starts afresh.
    Writer writer(doc);
    return writer.run(out, error);
}

}  // namespace office
