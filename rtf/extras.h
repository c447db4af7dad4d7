// What a document read from RTF holds beyond its text and formats: the tables that kept
// groups refer to (fonts, colours, lists) and the parts of the page that are not body text
// (headers and footers). It travels with the QTextDocument so that writing gives it back.
#pragma once

#include <functional>

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

class QTextDocument;

namespace rtf {

struct KeptFont {
    QString name;
    int codePage = 0;  // 0: the document's
};

// A header or footer: its kind ("header", "footerf", ...) and its whole group as read.
struct PagePart {
    QByteArray kind;
    QByteArray group;
    int section = 0;  // the section it belongs to, from 0; later sections without one keep it
};

struct DocumentExtras {
    int codePage = 1252;
    int defaultFont = -1;
    QMap<int, KeptFont> fonts;     // by the file's font numbers
    QList<QColor> colors;          // the file's colour table; invalid: automatic
    QByteArray listTable;          // the {\*\listtable ...} group as read
    QByteArray listOverrideTable;  // the {\*\listoverridetable ...} group as read
    QList<PagePart> pageParts;
    bool titlePage = false;
    bool facingPages =
        false;  // \facingp: left and right pages have headers of their own          // \titlepg: the first page has its own header and footer
    bool endnotes = false;  // \enddoc: notes print at the end

    bool isEmpty() const
    {
        return listTable.isEmpty() && listOverrideTable.isEmpty() && pageParts.isEmpty() &&
               fonts.isEmpty() && !titlePage && !facingPages && !endnotes;
    }
};

// The extras kept with `doc`; empty ones when it has none.
DocumentExtras extrasOf(const QTextDocument& doc);
void setExtras(QTextDocument& doc, const DocumentExtras& extras);

// A kept group (a header, a note) as an RTF document of its own in the file's fonts and
// colours, for showing and printing it.
QByteArray standaloneRtf(const DocumentExtras& extras, QByteArrayView group);

// A destination's group ({\header ...}, {\*\footnote ...}) as a plain group of the same
// content: what standaloneRtf() shows of it.
QByteArray groupContent(QByteArrayView group);

// The \uc in force wherever the writer writes a kept group back: its \uc1.
constexpr int kWrittenUc = 1;

// A kept group read under `uc`, made to read alike under kWrittenUc: its \u fallbacks are
// counted by the \uc in force where it is read, so one read under another states that one,
// after its opening word.
QByteArray statingUc(QByteArrayView group, int uc);

// A kept group read under the file's font `font`, made to read alike where the writer's
// default font is in force: its text is decoded by the font (a symbol font's letters are its
// symbols), so it states that font after its opening word, renumbered with the others.
QByteArray statingFont(QByteArrayView group, int font);

// The code page the writer writes under (its \ansicpg1252).
constexpr int kWrittenCodePage = 1252;

class CodePageDecoder;

// A kept group read where `codePage` decoded its 8-bit text, made to read alike under
// kWrittenCodePage: that text is stated as \u escapes ({\uc1\uN?...}). With `fontCodePage`,
// text after a \fN is in that font's code page (after \plain, in the default font's: -1);
// symbol fonts' bytes stay as they are, and so does \bin data. `readAsSkipped`: the reader
// skipped the group (a header), where a raw lead byte takes no trail byte.
QByteArray statingUnicode(QByteArrayView group, int codePage, CodePageDecoder& decoder,
                          const std::function<int(int font)>& fontCodePage = {},
                          bool readAsSkipped = false);

// `group` with its font and colour numbers replaced through the maps (the file's numbers to
// the writer's); numbers the maps do not hold are left as they are.
QByteArray renumbered(QByteArrayView group, const QHash<int, int>& fonts,
                      const QHash<int, int>& colors);

}  // namespace rtf

Q_DECLARE_METATYPE(rtf::DocumentExtras)
