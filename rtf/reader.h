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
#include "rtf/docbuilder.h"
#include "rtf/keywords.h"
#include "rtf/extras.h"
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
        Body, Skip, FontTable, ColorTable, Pict, FieldInst, Object, ObjClass, ObjData, ObjResult,
        ListTable, LevelText, ListText, PnText, Note, Bookmark, Shape, ShapeName, ShapeValue
    };
    struct CharState {
        int font = -1;
        int halfPoints = 24;
        int foreground = -1, background = -1;  // colour table indexes; -1: automatic
        int href = -1;                         // index into hrefs_
        int field = -1;                        // index into fieldInstructions_
        quint8 bold = 0, italic = 0, underline = 0, strike = 0, vertical = 0, hidden = 0,
               caps = 0;
        bool operator==(const CharState&) const = default;
        friend size_t qHash(const CharState& c, size_t seed = 0)
        {
            return qHashMulti(seed, c.font, c.halfPoints, c.foreground, c.background, c.href,
                              c.bold, c.italic, c.underline, c.strike, c.vertical, c.hidden,
                              c.caps);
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
        OldNumbering pn;      // {\pn ...}
        quint8 nextTabKind = 0, nextTabLeader = 0;
        std::array<TabStop, limits::MaxTabStops> tabs{};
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
        QByteArray group;        // its {\*\fldinst ...} group as read (the last, if several)
        int result = -1;         // index into fieldInstructions_ once its result starts
        bool shown = false;      // its result put something in the document
        int checked = -1;        // a check box's \ffres (25: its \ffdefres)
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
    std::optional<QTextImageFormat> alternatives_[2];  // \shppict's and \nonshppict's pictures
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

    void addBytes(QByteArrayView bytes);
    void flushBytes();
    static bool unwritable(QChar c);
    void addText(const QString& text);
    void addChar(QChar c) { addText(QString(c)); }
    int currentCodePage() const;

    void beforeContent();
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

    State& st() { return stack_.back(); }
    const State& st() const { return stack_.back(); }

    Tokenizer tok_;
    QByteArrayView bytes_;
    QTextCursor& cursor_;
    ReadOptions options_;
    DocBuilder builder_;
    CodePageDecoder decoder_;

    std::vector<State> stack_;
    int overflowDepth_ = 0;  // levels beyond MaxGroupStates, sharing the deepest state
    bool starPending_ = false;
    bool atGroupStart_ = false;    // the token follows a brace (and an optional \*)
    bool wordOpensGroup_ = false;  // the control word being handled is its group's first
    qsizetype wordPos_ = 0;        // offset of that control word
    int skip_ = 0;           // fallback units of \u still to skip
    bool afterRoot_ = false;
    bool truncated_ = false;  // the input ended inside groups
    bool wholeDocument_ = true;  // read as a document, not pasted into one

    QByteArray pending_;     // text bytes not yet decoded
    QString decoded_;        // their text, a buffer kept between runs
    int pendingCodePage_ = 0;
    bool trailExpected_ = false;  // the last byte was a lead byte of a double-byte code page

    int documentCodePage_ = 1252;
    int defaultFont_ = -1;
    QHash<int, Font> fonts_;
    int fontNumber_ = -1, fontCodePage_ = 0, fontCharset_ = -1;
    bool fontCpg_ = false;
    QString fontName_;
    std::vector<QColor> colors_;
    int red_ = -1, green_ = -1, blue_ = -1;
    QStringList hrefs_;
    std::vector<Field> fields_;
    QList<QByteArray> fieldInstructions_;  // {\*\fldinst ...} groups as read
    QByteArray fieldInstruction_;          // the last one closed
    struct ShapeState {
        int left = 0, top = 0, right = 0, bottom = 0;  // twips
        QString property;            // the \sn being read
        QTextImageFormat picture;    // its "pib"
        QByteArray text;             // its {\shptxt ...} group
        qsizetype textAt = 0;        // where that group starts in the file
    };
    std::optional<ShapeState> shape_;
    bool shapesKept_ = false;
    QString bookmark_;                     // the name of the bookmark being read
    QString anchor_;                       // a bookmark that starts at the next text

    PictureData pict_;
    qint64 pixelBudget_ = limits::MaxDecodedPixels;
    int hexNibble_ = -1;
    QByteArray* hexTarget_ = nullptr;

    // The object whose group is open. Objects do not nest: the group is kept as read, so
    // nothing in it but the object's own words is read (see handleWord).
    struct ObjectState {
        ObjectInfo info;
        QString className;
        QTextImageFormat result;
    };
    std::optional<ObjectState> object_;
    struct BinaryRun {
        qsizetype start, end;  // the \binN word and its data
        QByteArrayView data;
    };
    std::vector<BinaryRun> objectBinary_;  // \bin data inside the open object

    struct SavedRow {
        RowDefinition row;
        quint8 cellMerge;
    };
    std::vector<SavedRow> outerRows_;  // what \nesttableprops groups hide, restored at their end

    RowDefinition row_;
    bool rowOpen_ = false;  // between a row's \trowd and its \row
    // The next cell's preferred width (\clwWidth in the unit \clftsWidth names: 2 fiftieths of
    // a percent of the text width, 3 twips), for a \cellx that gives no boundary of its own.
    int cellWidth_ = 0, cellWidthUnit_ = 0;
    int cellRight(int cellx) const;
    quint8 cellMerge_ = 0;  // merge flags of the cell whose \cellx comes next
    // What \brdr* words describe: a side of the next cell, of the row, or of something else.
    Border* borderTarget_ = nullptr;
    struct Shading {
        int background = -1, pattern = -1, percent = 0;  // colour indexes; hundredths of a percent
    } cellShading_;
    QColor shadingColor() const;
    bool pageBreakPending_ = false;
    // Pages and sections, in twips. A section's break is a page break unless \sbknone follows
    // its \sect; the page it states goes on its first paragraph.
    struct Page {
        int width = 0, height = 0;
        bool landscape = false;
        QSizeF size() const;  // empty when unstated
    };
    Page paper_, section_;
    Page firstSection_;  // the first section's, once it ends
    bool firstSectionEnded_ = false;
    bool sectionPagePending_ = true;  // the next paragraph starts a section
    bool pageBreakFromSection_ = false;
    int defaultTab_ = 0;              // \deftab; 0 when the file gives none
    QTextBlockFormat lastFormat_;
    int footnotes_ = 0;
    QTextCharFormat noteMark_;      // the format of a \chftn whose note comes next
    bool noteMarkPending_ = false;
    QString noteText_;
    bool noteIsEndnote_ = false;
    QByteArray partKind_;
    int partSection_ = 0;
    int sections_ = 0;  // \sect words so far

    // Lists (rtf/lists.cpp).
    ListNumbering lists_;
    ListDefinition list_;
    ListLevel level_;
    int listId_ = 0, levelIndex_ = 0;
    int overrideLs_ = -1, overrideListId_ = 0, lfoLevel_ = 0;
    QHash<int, int> overrideStarts_;
    QHash<int, ListLevel> overrideFormats_;  // \listoverrideformat levels, by \lfolevel
    QString listText_;                 // a \listtext's text, shown when no list is defined
    QTextCharFormat listTextFormat_;
    bool paragraphStarted_ = false;    // the paragraph has content (or its number)
    struct ParaList {                  // the list (or \pn) the paragraph started in
        int ls = 0, ilvl = 0;
        bool pn = false;
    } paraList_;
    OldNumbering lastPn_;              // the numbering of the last paragraph, and its count
    OldNumbering pn_;                  // the {\pn ...} being read
    bool pnAfter_ = false;
    bool lastPnParagraph_ = false;
    int pnCount_ = 0;

    DocumentExtras extras_;

    CharState formatState_;
    QTextCharFormat format_;
    quint64 formatId_ = 0;  // format_'s id; never made up by hand: see freshFormatId()
    bool formatValid_ = false;  // false: the font or colour table changed since format_
    // Each character state's format, made once: groups switch back and forth between a few.
    struct CachedFormat {
        QTextCharFormat format;
        quint64 id;
    };
    QHash<CharState, CachedFormat> formatCache_;
    // The format before format_: a group's end most often goes back to it, and finding it here
    // spares hashing the state.
    CharState previousState_;
    CachedFormat previous_;
    bool previousValid_ = false;
    quint64 nextFormatId_ = 0;
    // The builder joins runs that carry the same id into one insertion, so text in a format
    // of its own (a list's number, a note's mark) takes an id that no other format has.
    quint64 freshFormatId() { return ++nextFormatId_; }
};

}  // namespace rtf
