// Every format property id of qn's libraries, with a range of ids for each. QTextFormat keeps a
// format's properties in one map whatever the format's kind, so two ids that meet would be one
// property even on different kinds of format: each library takes ids from its own range only,
// and tests/rtf/properties_test.cpp fails when two meet. The codec is the lowest library that
// sets any, so the registry lives here.
//
// The text bridge (richedit/textbridge.cpp, replacementFormat) strips every one of them from the
// format that typed and replacing text takes: each says what a piece of the file or an object
// was, not how text looks. The codec's ListMarkerProperty, NoteGroupProperty and
// FieldMadeProperty also mark text the document shows but does not hold (isGeneratedText in
// rtf/rtf.h), which the bridge leaves out of the text it gives the byte filters.
#pragma once

#include <QTextFormat>

namespace rtf {

// The ids a library may take: from `first` to before `end`.
struct PropertyRange {
    const char* owner;
    int first, end;
};

constexpr PropertyRange kCodecProperties{"the codec (rtf/)", QTextFormat::UserProperty + 0x100,
                                         QTextFormat::UserProperty + 0x200};
constexpr PropertyRange kPageProperties{"pages and tab stops (rtf/page.h)",
                                        QTextFormat::UserProperty + 0x200,
                                        QTextFormat::UserProperty + 0x210};
constexpr PropertyRange kCellProperties{"table cells (rtf/, read by richedit/)",
                                        QTextFormat::UserProperty + 0x210,
                                        QTextFormat::UserProperty + 0x220};
constexpr PropertyRange kColumnProperties{"section columns (rtf/columns.h)",
                                          QTextFormat::UserProperty + 0x220,
                                          QTextFormat::UserProperty + 0x230};
constexpr PropertyRange kFrameProperties{"frames and drawings (rtf/frames.h, rtf/drawings.h)",
                                         QTextFormat::UserProperty + 0x230,
                                         QTextFormat::UserProperty + 0x240};
constexpr PropertyRange kObjectProperties{"objects (objects/)", QTextFormat::UserProperty + 0x300,
                                          QTextFormat::UserProperty + 0x400};
// DOCX and ODT (office/office.h), above the codec: its header checks its ids against this.
constexpr PropertyRange kOfficeProperties{
    "DOCX and ODT (office/)", QTextFormat::UserProperty + 0x400, QTextFormat::UserProperty + 0x500};

// The codec's: what the reader sets on character (image), block and frame formats and the writer
// understands.
enum Property : int {
    // QByteArray: an {\object ...} group as read (stray NUL bytes and \bin data rewritten
    // as their RTF equivalents), written back unchanged.
    ObjectGroupProperty = kCodecProperties.first,
    // QByteArray: a picture's original bytes, for formats that are kept but not shown natively.
    PictureDataProperty,
    // QString: the picture's RTF type word with its parameter, if any ("pngblip", "jpegblip",
    // "wmetafile8", "emfblip", ...).
    PictureTypeProperty,
    // QSizeF: the picture's goal size in twips.
    PictureGoalSizeProperty,
    // QSize: the picture's \picw and \pich as read, kept with PictureDataProperty.
    PictureNaturalSizeProperty,
    // bool, on a character format: the text is a paragraph's list number or bullet, made by
    // the reader from the list table; it is not part of the paragraph's text.
    ListMarkerProperty,
    // int, on a block format: the paragraph's \ls and \ilvl.
    ListOverrideProperty,
    ListLevelProperty,
    // QByteArray, on a note's mark: the whole {\footnote ...} group as read, written back
    // after the mark; QString: the note's text, for showing and printing it.
    NoteGroupProperty,
    NoteTextProperty,
    // QByteArray, on a field's result: the {\*\fldinst ...} group as read; the writer puts
    // the result back in a field with it. Results the reader made (a date, a check box, the
    // instruction's text where the file gives none) also have FieldMadeProperty.
    FieldInstructionProperty,
    FieldMadeProperty,
    // QByteArray, on a picture's format or a text box's frame: the {\shp ...} group as read,
    // written back in its place.
    ShapeGroupProperty,
    // int, on a text box's frame: where in ShapeGroupProperty its {\shptxt ...} goes back.
    ShapeTextOffsetProperty,
    // int, on the block format of a section's first paragraph: the section's number, from 1
    // (the document's first section has none), for its headers and footers.
    SectionIndexProperty,
    // bool, on a note's mark: the note is an endnote (\ftnalt), printed after the body.
    NoteEndProperty,
    // int, on a note's mark: the note's number. Two notes alike would otherwise have one
    // format, and their marks side by side one fragment, one mark (written back, one note).
    NoteNumberProperty,
    // int, on a field's result: which of the file's fields it is (a made result's below 0).
    // Two fields alike side by side would otherwise have one format, their results one
    // fragment, written back as one field.
    FieldNumberProperty,
    // int, on a character format: the text's language as the file gives it (\lang, a Windows
    // language id; rtf/language.h names them). bool: the text is not to be proofed (\noproof).
    LanguageProperty,
    NoProofProperty,
    // int, on a character format: a double (2) or word (4) underline, which Qt draws single;
    // 0 or absent: none of these.
    UnderlineKindProperty,
    // int, on a list format made in the editor: the number its items start from.
    ListStartProperty,
    // int, on a block format: the paragraph's style number (\sN); absent: 0, the normal one.
    ParagraphStyleProperty,
    // QList<double> {before, after}, on a block format: \contextualspace, and the space
    // before and after the paragraph gives, in pixels. Its margins leave either out where the
    // paragraph before or after is of the same style (rtf/spacing.h).
    ContextualSpaceProperty,
    CodecPropertiesEnd
};

// The pages' and the tab stops' (rtf/page.h).
enum PageProperty : int {
    // QSizeF, on the root frame's format: the document's paper in twips (\paperw, \paperh,
    // with \landscape the longer side across). Absent: the file did not say.
    PageSizeProperty = kPageProperties.first,
    // QSizeF, on the format of a section's first block: that section's paper in twips (\pgwsxn,
    // \pghsxn, \lndscpsxn); empty when it states none, and the document's paper applies.
    SectionPageSizeProperty,
    // QList<int>, on a block format with tab stops: each stop's leader (0 none, 1 dots,
    // 2 hyphens, 3 underline, 4 thick line, 5 equal signs), which Qt's layout cannot draw;
    // kept so that writing gives them back.
    TabLeadersProperty,
    // QList<double>, on a block format: the stops that the reader added to the file's (where
    // none of them stands; positions as tabPositions has them), which the writer leaves out:
    // the left indent of a hanging first line, which a word processor tabs to as to a stop,
    // and the default stops past the file's, which RTF sets every \deftab from the edge of
    // the text column where Qt's own grid would run from the line's start.
    MadeTabsProperty,
    // bool, on a block format with a first-line indent: its stops are kept as the lines after
    // the first reach them, from the left indent, for its tabs stand on those lines only.
    TabsOnLaterLinesProperty,
    PagePropertiesEnd
};

// The table cells' (rtf/docbuilder.cpp), which the editor's cell grid reads too.
enum CellProperty : int {
    // bool, on a table cell's format: the cell fills the grid where its row has no cell (left of
    // its \trleft, right of its last \cellx); it is not one of the file's cells.
    FillerCellProperty = kCellProperties.first,
    // bool, on a table cell's format: the file joined the cells this one spans (\clmgf, \clmrg);
    // written back so. A cell spanning columns without it is one cell of a row with wider ones.
    JoinedCellProperty,
    // int, on the format of each cell that starts in a row: the row's height in twips as the file
    // states it (\trrh: at least that, or exactly its magnitude when negative). Qt's table layout
    // reads no height of a row, so it is kept for writing back; rows stating none have none.
    RowHeightProperty,
    // int, on a table cell's format: which way its text runs, as the file states it (\cltxtbrl
    // 1: downward, lines right to left; \cltxbtlr 2: upward, lines left to right; \cltxlrtbv 3,
    // \cltxtbrlv 4: the East Asian vertical ones); absent: across, as Qt lays it out. Paper
    // turns the first two (print/rows.h); the screen shows the text across, editable.
    CellTextDirectionProperty,
    // QList<qreal>, on a table cell's format: the padding (top, bottom; layout pixels) that
    // fitting its row to RowHeightProperty added to its own, which fitting it again takes off
    // first. Never written.
    RowFitPaddingProperty,
    CellPropertiesEnd
};

}  // namespace rtf

namespace objects {

// The objects' (objects/objecttable.h).
enum ObjectProperty : int {
    // int, on an object's image format: the object's id in its document's table (ids start at 1).
    ObjectIdProperty = rtf::kObjectProperties.first,
    ObjectPropertiesEnd
};

}  // namespace objects

namespace rtf {

// Each library's range with the ids it takes, for the test.
struct PropertiesInUse {
    PropertyRange range;
    int used;  // past the last id taken
};
constexpr PropertiesInUse kPropertiesInUse[] = {
    {kCodecProperties, CodecPropertiesEnd},
    {kPageProperties, PagePropertiesEnd},
    {kCellProperties, CellPropertiesEnd},
    {kObjectProperties, objects::ObjectPropertiesEnd},
    // Frames and drawings take one id each (rtf/frames.h, rtf/drawings.h), and printing one
    // for what it adds to keep text clear of them (print/wrap.h); columns two
    // (rtf/columns.h); office/office.h asserts its own.
    {kColumnProperties, kColumnProperties.first + 2},
    {kFrameProperties, kFrameProperties.first + 10},
    {kOfficeProperties, kOfficeProperties.first},
};

}  // namespace rtf
