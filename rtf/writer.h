// The RTF writer: RTF 1.x of a QTextDocument's text, formats, pictures, tables and links.
#pragma once

#include <array>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include "rtf/extras.h"
#include "rtf/madelists.h"
#include "rtf/rtf.h"

namespace rtf {

class Writer {
public:
    // Writes `content`; images are looked up in `resources` (the document that a range was
    // copied from, or `content` itself).
    Writer(const QTextDocument& content, const QTextDocument& resources,
           const WriteOptions& options);
    QByteArray run();

private:
    void collect();
    void addFont(const QString& name);
    void addColor(const QBrush& b);
    QList<QTextCharFormat> distinctFormats(bool& kept) const;
    std::vector<QTextTable*> tables(bool& kept) const;
    void addCellColors(const std::vector<QTextTable*>& tables);
    int fontIndex(const QTextCharFormat& f) const;
    int colorIndex(const QColor& c) const;
    QString family(const QTextCharFormat& f) const;

    void writeFontTable();
    void writeColorTable();
    void writePage();
    void writeSectionPaper(const QTextBlockFormat& f);
    void writeFrame(QTextFrame* frame);
    void writePageParts(int section);
    void writeTextBox(QTextFrame* frame);
    QByteArray blockEnd(const QTextBlock& block, const char* end);
    void writeItems(QTextFrame::iterator it, int depth, const char* lastEnd);
    void writeTable(QTextTable* table, int depth);
    QByteArray rowDefinition(QTextTable* table, int row) const;
    QByteArray cellLook(const QTextTableCellFormat& f) const;
    void writeBlock(const QTextBlock& block, int depth, const char* end);
    void writeBlockStart(const QTextBlock& block, int depth);
    void writeBlockEnd(const QTextBlock& block, int depth, const char* end);
    void writeBookmarks(const QStringList& names);
    void writeNoteMark(QTextCharFormat mark);
    void writeBlockFormat(const QTextBlockFormat& f, int depth);
    void writeCharFormat(const QTextCharFormat& f);
    void writeText(QStringView text);
    void writeSymbolText(QStringView text, int codePage);
    void writeImage(const QTextImageFormat& f);
    void writeHex(const QByteArray& bytes);

    const QTextDocument& m_doc;
    const QTextDocument& m_resources;
    WriteOptions m_options;
    QByteArray m_out;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QHash<QString, QByteArray> m_pngCache;
    // What the writer asks of a character format, asked once for each format index: most
    // fragments share a few formats, and each property read costs a lookup and a copy.
    struct CharLook {
        QByteArray field;     // the instruction of the field the text is the result of
        int fieldNumber = 0;  // and which field that is (FieldNumberProperty)
        QStringList anchors;  // the bookmarks that start here
        QString href;
        bool made = false;  // a field result the reader made up: not written
        bool image = false;
        bool note = false;        // a note's mark, with its note
        bool marker = false;      // a list's number
        int symbol = 0;           // the symbol font's code page its text is in, if it is
        bool doubleByte = false;  // its font has a double-byte charset
        QByteArray rtf;           // the format's control words
    };
    const CharLook& charLook(const QTextFragment& frag);
    void writeFragmentText(QStringView text, const CharLook& look);
    struct OpenFields;
    void openFieldsFor(OpenFields& open, const CharLook& look);
    void closeFields(const OpenFields& open);
    QHash<int, CharLook> m_charCache;        // by character format index
    QHash<qint64, QByteArray> m_blockCache;  // of each block format index and depth
    QString m_defaultFamily;
    double m_defaultSize = 12;
    QTextBlock m_documentLast;
    DocumentExtras m_extras;
    MadeLists m_made;                           // the editor's lists, with their \\ls
    bool m_styled = false;                      // paragraphs give their style (rtf/spacing.h)
    QHash<int, int> m_keptFonts, m_keptColors;  // the file's numbers to ours, for kept groups
    QHash<QString, int> m_fontCodePages;        // the code pages kept groups' fonts were read in
    QHash<int, std::array<bool, 128>>
        m_symbolItself;  // per symbol font: bytes that read as themselves
};

}  // namespace rtf
