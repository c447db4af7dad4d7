// The RTF reader: a state machine over the tokens with an explicit stack of group states,
// so that no depth of nesting can exhaust the call stack.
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
#include "rtf/columns.h"
#include "rtf/drawings.h"
#include "rtf/docbuilder.h"
#include "rtf/keywords.h"
#include "rtf/extras.h"
#include "rtf/frames.h"
#include "rtf/limits.h"
#include "rtf/lists.h"
#include "rtf/picture.h"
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
    struct CharState {
        int font = -1;
        int halfPoints = 24;
        int foreground = -1, background = -1;  // colour table indexes; -1: automatic
        int href = -1;                         // index into m_hrefs
        int field = -1;                        // index into m_fieldInstructions
        int language = 0;                      // \lang; 0: none given
        quint8 bold = 0, italic = 0, underline = 0, strike = 0, vertical = 0, hidden = 0, caps = 0;
        quint8 noProof = 0;
        bool operator==(const CharState&) const = default;
        friend size_t qHash(const CharState& c, size_t seed = 0)
        {
            return qHashMulti(seed, c.font, c.halfPoints, c.foreground, c.background, c.href,
                              c.bold, c.italic, c.underline, c.strike, c.vertical, c.hidden, c.caps,
                              c.language, c.noProof);
        }
    };
    struct TabStop {
        int twips;
        quint8 kind;
        quint8 leader;  // 0 none, 1 \tldot, 2 \tlhyph, 3 \tlul, 4 \tlth, 5 \tleq
    };
    struct ParaState {
        int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
        int left = 0, right = 0, first = 0, before = 0, after = 0, line = 0;
        bool lineMultiple = false, inTable = false, pageBreakBefore = false, rtl = false;
        int nesting = 0;  // \itap
        int tabCount = 0;
        int ls = 0, ilvl = 0;  // \ls, \ilvl: the paragraph's list and level
        OldNumbering pn;       // {\pn ...}
        quint8 nextTabKind = 0, nextTabLeader = 0;
        std::array<TabStop, limits::kMaxTabStops> tabs{};
        ParagraphFrame frame;  // \posx, \posy and the rest (rtf/frames.h)
    };
    struct State {
        Dest dest = Dest::Body;
        CharState chr;
        ParaState para;
        int uc = 1;
        bool ownsPict = false, ownsField = false, ownsObject = false, ownsFont = false;
        bool ownsFieldInst = false;  // a \fldinst group, kept whole (rtf/fields.cpp)
        bool ownsNestedRow = false;  // a \nesttableprops group: its row definition is its own
        quint8 ownsList = 0;         // a group of the list table (rtf/lists.cpp)
        bool ownsNote = false;       // a \footnote group (rtf/notes.cpp)
        bool ownsPart = false;       // a header or footer
        bool ownsShape = false, ownsShapeText = false;  // rtf/shapes.cpp
        quint8 pictAlternative = 0;  // in a \shppict (1) or \nonshppict (2) group
        bool ownsAlternative = false;
        qsizetype groupPos = 0;  // offset of the group's opening brace
    };
    struct Font {
        QString name;
        int codePage = 0;
    };
    struct Field {
        QString instruction;
        QByteArray group;       // its {\*\fldinst ...} group as read (the last, if several)
        int result = -1;        // index into m_fieldInstructions once its result starts
        bool inResult = false;  // its \fldrslt has started
        bool shown = false;     // its result put something in the document
        int checked = -1;       // a check box's \ffres (25: its \ffdefres)
        int defaultChecked = 0;
    };

    void handleText(QByteArrayView bytes);
    void handleHex(int byte);
    void expectTrailAfter(QByteArrayView bytes);
    void handleWord(QByteArrayView word, bool hasParam, int param);
    // A control word as its handlers see it. Each handler of a group of words returns whether
    // the word was one of its own.
    struct Word {
        Kw kw;
        QByteArrayView word;
        bool hasParam;
        int param;
        bool on;  // a toggle's value: no parameter or a non-zero one
    };
    using WordHandler = bool (Reader::*)(const Word&);
    static const WordHandler kWordHandlers[];
    static bool setsDocumentState(WordHandler handler);  // not in a field's instruction
    bool documentWord(const Word& w);
    bool pageWord(const Word& w);
    bool destinationWord(const Word& w);
    bool fontOrColorWord(const Word& w);
    bool characterWord(const Word& w);
    bool paragraphWord(const Word& w);
    bool textWord(const Word& w);
    bool tableWord(const Word& w);
    bool pictureOrObjectWord(const Word& w);
    bool listWord(const Word& w);
    void listGroupEnd(const State& closed);
    void startParagraph();
    // Shapes (rtf/shapes.cpp).
    bool shapeWord(const Word& w);
    void finishShape(const State& closed);
    void showAlternative();
    void showHeldPicture();
    std::optional<QTextImageFormat> m_alternatives[2];  // \shppict's and \nonshppict's pictures
    // Fields (rtf/fields.cpp).
    bool fieldWord(const Word& w);
    void finishField();
    void insertFieldText(const QByteArray& instruction, const QString& text, double raise = 0);
    // Notes (rtf/notes.cpp).
    void startNote();
    void finishNote(const State& closed);
    void flushNoteMark();
    void listBlockFormat(QTextBlockFormat& f) const;
    QString symbolText(const QString& text, int font);
    void handleSymbol(int c);
    void groupStart(qsizetype pos);
    void groupEnd();
    void takeBinary(bool hasParam, int param);
    QByteArray keptGroup(qsizetype from, qsizetype to) const;
    QByteArray groupAsRead(const State& closed) const;  // once it is off the stack
    QByteArray bytesAsKept(qsizetype from, qsizetype to) const;
    std::vector<qsizetype> m_rawTrails;  // where a trail byte was a raw brace or backslash
    QByteArray keptGroupAsRead(const State& closed, bool skipped = false);  // skipped: a header's

    void addBytes(QByteArrayView bytes);
    void flushBytes();
    static bool unwritable(QChar c);
    void addText(const QString& text);
    void addChar(QChar c) { addText(QString(c)); }
    int currentCodePage() const;

    void beforeContent();
    void fieldShown();
    void enterTableDepth(int depth = -1);  // -1: the text's
    QTextBlockFormat paragraphFormat(bool ended = true) const;
    QTextBlockFormat lastFormat() const;
    void keepExtras();
    void endParagraph();
    void insertPicture();
    void finishObject();
    void startFieldResult();
    void commitFont();
    void commitColor();
    void applyPages(bool wholeDocument);

    QTextCharFormat& charFormat();
    QTextBlockFormat blockFormat() const;
    int tableDepth() const;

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
    bool m_trailExpected = false;  // the last byte was a lead byte of a double-byte code page

    int m_documentCodePage = 1252;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    int m_fontNumber = -1, m_fontCodePage = 0, m_fontCharset = -1;
    bool m_fontCpg = false;
    QString m_fontName;
    std::vector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    QStringList m_hrefs;
    std::vector<Field> m_fields;
    QList<QByteArray> m_fieldInstructions;  // {\*\fldinst ...} groups as read
    QByteArray m_fieldInstruction;          // the last one closed
    struct ShapeState {
        int left = 0, top = 0, right = 0, bottom = 0;  // twips
        QString property;                              // the \sn being read
        QTextImageFormat picture;                      // its "pib"
        QByteArray text;                               // its {\shptxt ...} group
        qsizetype textAt = 0;                          // where that group starts in the file
        int textUc = 1;                                // the \uc it was read under
    };
    std::optional<ShapeState> m_shape;
    bool m_shapesKept = false;
    QString m_bookmark;  // the name of the bookmark being read
    QString m_anchor;    // a bookmark that starts at the next text

    PictureData m_pict;
    qint64 m_pixelBudget = limits::kMaxDecodedPixels;
    int m_hexNibble = -1;
    QByteArray* m_hexTarget = nullptr;

    // The object whose group is open. Objects do not nest: the group is kept as read, so
    // nothing in it but the object's own words is read (see handleWord).
    struct ObjectState {
        ObjectInfo info;
        QString className;
        QTextImageFormat result;
    };
    std::optional<ObjectState> m_object;
    struct BinaryRun {
        qsizetype start, end;  // the \binN word and its data
        QByteArrayView data;
    };
    std::vector<BinaryRun> m_objectBinary;  // \bin data inside the open object

    struct SavedRow {
        RowDefinition row;
        quint8 cellMerge;
    };
    std::vector<SavedRow> m_outerRows;  // what \nesttableprops groups hide, restored at their end

    RowDefinition m_row;
    bool m_rowOpen = false;  // between a row's \trowd and its \row
    // The next cell's preferred width (\clwWidth in the unit \clftsWidth names: 2 fiftieths of
    // a percent of the text width, 3 twips), for a \cellx that gives no boundary of its own.
    int m_cellWidth = 0, m_cellWidthUnit = 0;
    int cellRight(int cellx) const;
    quint8 m_cellMerge = 0;  // merge flags of the cell whose \cellx comes next
    // What \brdr* words describe: a side of the next cell, of the row, or of something else.
    Border* m_borderTarget = nullptr;
    struct Shading {
        int background = -1, pattern = -1, percent = 0;  // colour indexes; hundredths of a percent
    } m_cellShading;
    QColor shadingColor() const;
    bool m_pageBreakPending = false;
    // Pages and sections, in twips. A section's break is a page break unless \sbknone follows
    // its \sect; the page it states goes on its first paragraph.
    struct Page {
        int width = 0, height = 0;
        bool landscape = false;
        SectionColumns columns;
        QSizeF size() const;  // empty when unstated
    };
    Page m_paper, m_section;
    Page m_firstSection;  // the first section's, once it ends
    bool m_firstSectionEnded = false;
    bool m_sectionPagePending = true;  // the next paragraph starts a section
    bool m_pageBreakFromSection = false;
    bool m_columnBreakPending = false;  // \column: the page break pending is a column's
    DrawingWords m_drawings;            // {\do ...} before the next paragraph
    int m_defaultTab = 0;               // \deftab; 0 when the file gives none
    QTextBlockFormat m_lastFormat;
    int m_footnotes = 0;
    int m_madeFields = 0;        // field results made up so far (FieldNumberProperty)
    QTextCharFormat m_noteMark;  // the format of a \chftn whose note comes next
    bool m_noteMarkPending = false;
    QString m_noteText;
    bool m_noteIsEndnote = false;
    QByteArray m_partKind;
    int m_partSection = 0;
    int m_sections = 0;  // \sect words so far

    // Lists (rtf/lists.cpp).
    ListNumbering m_lists;
    ListDefinition m_list;
    ListLevel m_level;
    int m_listId = 0, m_levelIndex = 0;
    int m_overrideLs = -1, m_overrideListId = 0, m_lfoLevel = 0;
    QHash<int, int> m_overrideStarts;
    QHash<int, ListLevel> m_overrideFormats;  // \listoverrideformat levels, by \lfolevel
    QString m_listText;                       // a \listtext's text, shown when no list is defined
    QTextCharFormat m_listTextFormat;
    bool m_paragraphStarted = false;  // the paragraph has content (or its number)
    struct ParaList {                 // the list (or \pn) the paragraph started in
        int ls = 0, ilvl = 0;
        bool pn = false;
        int depth = 0;  // the table depth its number went in at
    } m_paraList;
    OldNumbering m_lastPn;  // the numbering of the last paragraph, and its count
    OldNumbering m_pn;      // the {\pn ...} being read
    bool m_pnAfter = false;
    bool m_lastPnParagraph = false;
    int m_pnCount = 0;

    DocumentExtras m_extras;

    CharState m_formatState;
    QTextCharFormat m_format;
    quint64 m_formatId = 0;      // m_format's id; never made up by hand: see freshFormatId()
    bool m_formatValid = false;  // false: the font or colour table changed since m_format
    // Each character state's format, made once: groups switch back and forth between a few.
    struct CachedFormat {
        QTextCharFormat format;
        quint64 id;
    };
    QHash<CharState, CachedFormat> m_formatCache;
    // The format before m_format: a group's end most often goes back to it, and finding it here
    // spares hashing the state.
    CharState m_previousState;
    CachedFormat m_previous;
    bool m_previousValid = false;
    quint64 m_nextFormatId = 0;
    // The builder joins runs that carry the same id into one insertion, so text in a format
    // of its own (a list's number, a note's mark) takes an id that no other format has.
    quint64 freshFormatId() { return ++m_nextFormatId; }
};

}  // namespace rtf
