// The RTF reader: a state machine over the tokens with an explicit stack of group states,
// so that no depth of nesting can exhaust the call stack. The reader keeps the stack, the
// table of control-word handlers, the decoding of text and the document builder; each
// feature (fonts, tables, lists, ...) keeps its state in a type of its own (rtf/read*.h), and
// its handlers are in a file of its own.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include "rtf/codepage.h"
#include "rtf/docbuilder.h"
#include "rtf/extras.h"
#include "rtf/limits.h"
#include "rtf/readchars.h"
#include "rtf/readcommon.h"
#include "rtf/readfields.h"
#include "rtf/readfonts.h"
#include "rtf/readlists.h"
#include "rtf/readnotes.h"
#include "rtf/readparagraphs.h"
#include "rtf/readpictures.h"
#include "rtf/readsections.h"
#include "rtf/readshapes.h"
#include "rtf/readtables.h"
#include "rtf/rtf.h"
#include "rtf/tokenizer.h"

namespace rtf {

class Reader {
public:
    Reader(QByteArrayView bytes, QTextCursor& cursor, const ReadOptions& options);
    // Reads everything; `wholeDocument` gives the last paragraph its format too.
    void run(bool wholeDocument);

private:
    enum class Dest : quint8 {
        Body,
        Skip,
        FontTable,
        ColorTable,
        Pict,
        FieldInst,
        Object,
        ObjClass,
        ObjData,
        ObjResult,
        ListTable,
        LevelText,
        ListText,
        PnText,
        Note,
        Bookmark,
        Shape,
        ShapeName,
        ShapeValue
    };
    struct State {
        Dest dest = Dest::Body;
        CharState chr;
        ParaState para;
        int uc = 1;
        bool ownsPict = false, ownsField = false, ownsObject = false, ownsFont = false;
        bool ownsFieldInst = false;  // a \fldinst group, kept whole (rtf/readfields.cpp)
        bool ownsNestedRow = false;  // a \nesttableprops group: its row definition is its own
        quint8 ownsList = 0;         // a group of the list table (rtf/readlists.cpp)
        bool ownsNote = false;       // a \footnote group (rtf/readnotes.cpp)
        bool ownsPart = false;       // a header or footer
        bool ownsShape = false, ownsShapeText = false;  // rtf/readshapes.cpp
        quint8 pictAlternative = 0;  // in a \shppict (1) or \nonshppict (2) group
        bool ownsAlternative = false;
        qsizetype groupPos = 0;  // offset of the group's opening brace
    };

    // Tokens (rtf/reader.cpp).
    void handleText(QByteArrayView bytes);
    void handleHex(int byte);
    void expectTrailAfter(QByteArrayView bytes);
    void handleSymbol(int c);
    void groupStart(qsizetype pos);
    void groupEnd();

    // Control words (rtf/controlwords.cpp): each feature's handler in its own file.
    void handleWord(QByteArrayView word, bool hasParam, int param);
    using WordHandler = bool (Reader::*)(const Word&);
    static const WordHandler kWordHandlers[];
    static bool setsDocumentState(WordHandler handler);  // not in a field's instruction
    bool destinationWord(const Word& w);
    bool textWord(const Word& w);

    // Text (rtf/reader.cpp).
    void addBytes(QByteArrayView bytes);
    void flushBytes();
    void addText(const QString& text);
    void noteLineTabs(QChar c);
    bool tabsOnLaterLines() const;
    void addBodyText(const QString& text);
    void addChar(QChar c) { addText(QString(c)); }
    int currentCodePage() const;
    void beforeContent();
    void endParagraph();
    void keepExtras();

    // Groups kept as read (rtf/reader.cpp).
    QByteArray keptGroup(qsizetype from, qsizetype to) const;
    QByteArray groupAsRead(const State& closed) const;  // once it is off the stack
    QByteArray bytesAsKept(qsizetype from, qsizetype to) const;
    QByteArray keptGroupAsRead(const State& closed, bool skipped = false);  // skipped: a header's

    // The document's code page, default font, font and colour tables (rtf/readfonts.cpp).
    bool documentWord(const Word& w);
    bool fontOrColorWord(const Word& w);
    void commitFont();
    void commitColor();

    // Character formats (rtf/readchars.cpp).
    bool characterWord(const Word& w);
    QTextCharFormat& charFormat();
    quint64 freshFormatId() { return m_formats.freshId(); }

    // Paragraph formats (rtf/readparagraphs.cpp).
    bool paragraphWord(const Word& w);
    QTextBlockFormat paragraphFormat(bool ended = true) const;
    QTextBlockFormat lastFormat() const;

    // Tables (rtf/readtables.cpp).
    bool tableWord(const Word& w);
    bool cellOrRowEndWord(const Word& w);
    void enterTableDepth(int depth = -1);  // -1: the text's
    int tableDepth() const;

    // Lists and the older paragraph numbering (rtf/readlists.cpp).
    bool listWord(const Word& w);
    bool listEntryWord(const Word& w);
    bool pnWord(const Word& w);
    void listGroupEnd(const State& closed);
    bool inListGroup(quint8 group) const;  // a group around the word's is one of `group`
    void startParagraph();
    void listBlockFormat(QTextBlockFormat& f) const;

    // Notes (rtf/readnotes.cpp).
    bool noteWord(const Word& w);
    void startNote();
    void finishNote(const State& closed);
    void flushNoteMark();

    // Fields, links and bookmarks (rtf/readfields.cpp).
    bool fieldWord(const Word& w);
    void startFieldResult();
    void fieldShown();
    void fieldGroupEnd(const State& closed);
    void finishField();
    void insertFieldText(const QByteArray& instruction, const QString& text, double raise = 0);

    // Shapes (rtf/readshapes.cpp).
    bool shapeWord(const Word& w);
    void shapeGroupEnd(const State& closed);
    void finishShape(const State& closed);
    void readTextBox(const ShapeState::Shape& shape, const QByteArray& group, double width,
                     const State& closed);

    // Pictures and objects (rtf/readpictures.cpp).
    bool pictureOrObjectWord(const Word& w);
    bool pictureOrObjectDestination(const Word& w);
    void takeBinary(bool hasParam, int param);  // \bin, whose data is a picture's or object's
    void pictureGroupEnd(const State& closed);
    void insertPicture();
    void finishObject();
    void showAlternative();
    void showHeldPicture();

    // Pages, sections, headers and footers (rtf/readsections.cpp).
    bool pageWord(const Word& w);
    bool sectionWord(const Word& w);
    void applyPages(bool wholeDocument);

    State& st() { return m_stack.back(); }
    const State& st() const { return m_stack.back(); }

    Tokenizer m_tok;
    QByteArrayView m_bytes;
    QTextCursor& m_cursor;
    ReadOptions m_options;
    DocBuilder m_builder;
    CodePageDecoder m_decoder;

    std::vector<State> m_stack;
    int m_overflowDepth = 0;  // levels beyond kMaxGroupStates, sharing the deepest state
    bool m_starPending = false;
    bool m_atGroupStart = false;    // the token follows a brace (and an optional \*)
    bool m_wordOpensGroup = false;  // the control word being handled is its group's first
    qsizetype m_wordPos = 0;        // offset of that control word
    int m_skip = 0;                 // fallback units of \u still to skip
    bool m_afterRoot = false;
    bool m_truncated = false;     // the input ended inside groups
    bool m_wholeDocument = true;  // read as a document, not pasted into one

    QByteArray m_pending;  // text bytes not yet decoded
    QString m_decoded;     // their text, a buffer kept between runs
    int m_pendingCodePage = 0;
    bool m_trailExpected = false;        // the last byte was a lead byte of a double-byte code page
    std::vector<qsizetype> m_rawTrails;  // where a trail byte was a raw brace or backslash

    QTextBlockFormat m_lastFormat;
    bool m_paragraphStarted = false;  // the paragraph has content (or its number)
    // Where the paragraph's tabs stand: bits of kTabOnFirstLine, kLineBroken, kTabOnLaterLine.
    quint8 m_lineTabs = 0;
    DocumentExtras m_extras;

    // Each feature's state (rtf/read*.h).
    FontState m_fonts;
    CharFormats m_formats;
    TableState m_tables;
    ListState m_lists;
    NoteState m_notes;
    FieldState m_fields;
    ShapeState m_shapes;
    PictureState m_pictures;
    SectionState m_sections;
};

}  // namespace rtf
