// A save changes nothing that was not changed: what a saved file reads to is what the file
// read to, and saving that again writes the same bytes.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/extras.h"
#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// Bytes of a literal, NUL bytes and all.
template <size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// What a reader of the document sees: each paragraph's list, and its text in runs of what the
// reader made of it (a list's number, a note and its text, a field, a font of its own).
QString seen(const QTextDocument& doc)
{
    const QString family = doc.defaultFont().family();
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += u'[';
        if (b.blockFormat().hasProperty(rtf::ListOverrideProperty))
            out += QStringLiteral("list") +
                   QString::number(b.blockFormat().intProperty(rtf::ListOverrideProperty));
        QString text, kind;
        const auto run = [&] {
            if (!text.isEmpty()) out += u'<' + text + kind + u'>';
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString k;
            if (f.boolProperty(rtf::ListMarkerProperty)) k += QStringLiteral("|number");
            if (f.hasProperty(rtf::NoteGroupProperty))
                k += QStringLiteral("|note:") + f.stringProperty(rtf::NoteTextProperty);
            if (f.hasProperty(rtf::FieldInstructionProperty)) k += QStringLiteral("|field");
            if (f.boolProperty(rtf::FieldMadeProperty)) k += QStringLiteral("|made");
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty() && families.first() != family)
                k += QStringLiteral("|font:") + families.first();
            if (k != kind) {
                run();
                text.clear();
                kind = k;
            }
            text += it.fragment().text();
        }
        run();
        out += u']';
    }
    return out;
}

struct Resaved {
    QString first, second;  // what the file and its save read to
    QByteArray save, resave;
};

Resaved resave(const QByteArray& rtf)
{
    Resaved r;
    QTextDocument doc;
    rtf::read(rtf, doc);
    r.first = seen(doc);
    r.save = rtf::write(doc);
    QTextDocument saved;
    rtf::read(r.save, saved);
    r.second = seen(saved);
    r.resave = rtf::write(saved);
    return r;
}

struct ResaveCase {
    const char* name;
    QByteArray rtf;
};

class ResaveReadsAlike : public ::testing::TestWithParam<ResaveCase> {};

// Inputs whose every save changed them: each reads after a save as it read, and its second
// save is its first.
TEST_P(ResaveReadsAlike, AndSavesTheSameBytesAgain)
{
    const Resaved r = resave(GetParam().rtf);
    EXPECT_EQ(r.second.toStdString(), r.first.toStdString());
    EXPECT_EQ(r.resave.toStdString(), r.save.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResaveReadsAlike,
    ::testing::Values(
        // A number in another field's result, instruction or outside any list, before a note
        // mark: kept where it stands, added nowhere.
        ResaveCase{"listTextInFieldResult",
                   bytes("{\\rtf{\\field{\\fldinst L \"}{\\fldrslt\\listtext\x01"
                         "d}\"")},
        ResaveCase{"listTextInResultOfFieldWithoutText",
                   bytes("{\\rtf{\\field{\\fldinst P g}{\\fldrslt\\listtext\xff}r")},
        ResaveCase{"listTextInFieldInstruction",
                   bytes("{\\rtf{\\field{\\fldinst\xff {\\listtext}n}\\listtext\t}")},
        ResaveCase{"listTextBeforeNoteMark", bytes("{\\rtf{\\listtext\x80}\\chftn\x80")},
        ResaveCase{"listTextBeforeNoteMarkAndNul", bytes("{\\rtf{\\listtext.}\\chftn\x00V")},
        ResaveCase{
            "listTextInFontOfItsOwn",
            bytes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
                  "Arial;}}\n\\pard\\fi-360\\li720{\\listtext\\pard\\plain\\f1\\fs20 "
                  "1.\\tab}Item\\par}")},
        // A list numbered 0, a level with a look of its own, paragraphs of one style that
        // leave out the space between them.
        ResaveCase{
            "listNumberedZeroWithALevelsLook",
            bytes(
                "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}\\f1\\fs72\\b\\cf1}"
                "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls0}}"
                "\\pard\\ls0 one\\par\\pard\\ls0 two\\par}")},
        ResaveCase{"contextualSpace",
                   bytes("{\\rtf1\\pard\\s1\\sa400\\contextualspace a\\par\\pard\\s1\\sa400"
                         "\\contextualspace b\\par\\pard\\s2\\sb200 c\\par}")},
        // A list paragraph whose text goes into a table or out of one, or that a row leaves
        // open: no paragraph after it gains its number.
        ResaveCase{
            "listParagraphIntoAndOutOfTable",
            bytes("{\\rtf{{\\listtable{\\list}{\\listoverride\\ls1}}\\ls1;\\intbl\x8e}\\par")},
        ResaveCase{
            "listParagraphInOpenRow",
            bytes("{\\rtf\\ls1{\\listtable{\\list{\\listoverride\\ls1}}}\\trowd\\\n\\pard\xff")},
        ResaveCase{"paragraphAfterListEndedByCell",
                   bytes("{\\rtf{\\ls1{\\listtable{\\list{\\listoverride\\ls1}}}\\}}\\\nl\\cell")},
        ResaveCase{
            "listParagraphInCell",
            bytes("{\\rtf1{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0{\\leveltext"
                  "\\'02\\'00.;}}}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                  "\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\ls1 one\\cell two\\cell\\row}")},
        // Field instructions and notes in double-byte code pages and symbol fonts: read in
        // those wherever they are written back.
        ResaveCase{"instructionWithEscapedBraceAfterLeadByte",
                   bytes("{\\rtf{\\field\\ansicpg936{\\fldinst\x07 \x89\\}}")},
        ResaveCase{"instructionWithNulAfterLeadByte",
                   bytes("{\\rtf{\\field\\ansicpg936{\\fldinst{n }\xe0\x00}}")},
        ResaveCase{"instructionInSymbolDefaultFont",
                   bytes("{\\rtf{\\fonttbl{\\f{}Symbol}}\\deff{\\field{\\fldinst K \"}}")},
        ResaveCase{"noteWithLeadByteBeforeBrace", bytes("{\\rtf\\ansicpg936{\\footnote\x8e}c}")},
        // A header is no text where it stands: its brace after a lead byte is its end.
        ResaveCase{"headerWithLeadByteBeforeBrace",
                   bytes("{\\rtf1\\ansicpg936{\\header a\x8e}body\\par}")},
        ResaveCase{"noteWithCellBoundaryInCell", bytes("{\\rtf\\intbl{\\footnote\\cellx}")},
        ResaveCase{"noteAfterFallbackInItsCodePage",
                   bytes("{\\rtf1{\\fonttbl{\\f1\\fcharset204 Arial;}}\\f1 x{\\footnote "
                         "\\u1057\\'d1\\'e0}}")},
        // Names and text with what the document cannot hold, and names longer than a font's.
        ResaveCase{"fontNameWithNul",
                   bytes("{\\rtf1{\\fonttbl{\\f0 Ar\\'00ial;}{\\f1 Arial;}}\\f0 a\\f1 b}")},
        ResaveCase{"fontNamePastTheLongest", "{\\rtf1{\\fonttbl{\\f0 " + QByteArray(250, '\xe9') +
                                                 "\\tqc " + QByteArray(20, '\xe9') + ";}}\\f0 x}"},
        ResaveCase{"fontNameInCodePageHoldingBackCharacter",
                   bytes("{\\rtf{\\fonttbl{\\f`\\fcharset163}}{\\listtable}")},
        ResaveCase{"bookmarkNamePastTheLongest", "{\\rtf1{\\*\\bkmkstart " + QByteArray(255, 'a') +
                                                     QByteArray("\\'ff").repeated(10) + "}x}"},
        ResaveCase{
            "listNumberInFontOfItsListText",
            bytes(
                "{\\rtf{\\fonttbl\\f\xff}{\\listtable{\\list}{\\listoverride\\ls2}}\\f\\ls2\\\n}")},
        ResaveCase{"bookmarkBeforeControlCharacter", bytes("{\\rtf1{\\*\\bkmkstart b}\\'01x}")},
        ResaveCase{"bookmarkNamedByNul", bytes("{\\rtf1{\\*\\bkmkstart \\'00}5}")},
        ResaveCase{"textAfterMadeFieldInFormatsAlike",
                   bytes("{\\rtf2\\f\\1{\\fonttbl{\\f Sans Serif}}{\\field{\\fldinst "
                         "H\t.}}r\x01\\f4u")},
        ResaveCase{"instructionWithBinInAnotherCodePage",
                   bytes("{\\rtf\\mac{\\field{\\fldinst {a\t}\\bin\xa5}}")},
        // Structure the file leaves open or states twice.
        ResaveCase{"listOverrideWordOpeningNoGroup",
                   bytes("{\\rtf{\\listtable{\\list}\\listoverride\\ls1}\\ls1b")},
        ResaveCase{"listParagraphEndingOpenCell",
                   bytes("{\\rtf{\\listtable{\\list\\1}{\\listoverride\\ls1}}\n\\intbl\\ls1\\\n}")},
        ResaveCase{"pageBreakBeforeLastEmptyParagraph", bytes("{\\rtf\\page")},
        ResaveCase{"cellsJoinedIntoOneColumn",
                   bytes("{\\rtf\\clmgf\\cellx6\\clmrg\\cell\\cellx\\row")},
        // Cell boundaries at the far end of what a row may state.
        ResaveCase{"cellBoundaryAtTheLimit",
                   bytes("{\\rtf1\\trowd\\cellx-5\\cellx99999999 a\\cell\\row}")},
        // A code page that is not ASCII's, which no RTF text can be in.
        ResaveCase{"linkFieldUnderAnEbcdicCodePage",
                   bytes("{\\rtf{\\field\\ansicpg870{\\fldinst{HYPERLINK g}}{\\fldrslt{p")},
        // Rows of a stated height with turned cells, and cells at no width of their own.
        ResaveCase{"turnedCellsInATallRow",
                   bytes("{\\rtf1\\trowd\\trrh-1500\\cltxbtlr\\cellx3000\\cltxtbrl\\cellx6000"
                         "\\pard\\intbl up\\cell down\\cell\\row}")},
        ResaveCase{"cellsAtNoWidth",
                   bytes("{\\rtf1\\trowd\\cellx0\\cellx0\\pard\\intbl a\\cell b\\cell\\row"
                         "\\trowd\\cellx0\\cellx0\\pard\\intbl c\\cell d\\cell\\row}")},
        // A shape's picture in a cell, and its alternative.
        ResaveCase{"shapePictureInCell",
                   bytes("{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl a{\\*\\shppict"
                         "{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\cell "
                         "b\\cell\\row}")},
        // A list made in the editor as it is saved: the paragraph's indent past the level's,
        // its stops from the margin, the number hanging in a tab of the reader's.
        ResaveCase{"madeListPastItsLevel",
                   bytes("{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
                         "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360"
                         "\\li720}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'01.;}"
                         "{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid1}}{\\*\\listoverridetable"
                         "{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                         "\\pard\\li1200\\fi-360\\tx4320\\tldot\\tqr\\tx5760\\ls1\\ilvl0 "
                         "{\\listtext 1.\\tab}one\\tab two\\tab 3\\par"
                         "\\pard\\li2400\\fi-360\\tx4320\\ls1\\ilvl1 {\\listtext 1.\\tab}three"
                         "\\tab four\\par}")}),
    [](const auto& info) { return std::string(info.param.name); });

// A header, footer or note kept whole reads, written back, in the code page it was read in:
// the font's around it, or the font's it names. The writer's font table keeps that font's
// charset for other readers.
TEST(KeptGroups, ReadInTheirCodePageAfterASave)
{
    const QByteArray header =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset204 "
        "Arial;}}{\\header\\pard\\plain\\f1 \\'cf\\'d0\\'c8\\'cc\\'c5\\'d0\\par}\\pard\\plain\\f1 "
        "\\'d2\\'e5\\'ea\\'f1\\'f2\\par}";
    const QByteArray note = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial Cyr;}}\\f0 "
                            "\\'d2\\'e5\\'ea\\'f1\\'f2\\chftn{\\footnote\\chftn "
                            "\\'d1\\'ed\\'ee\\'f1\\'ea\\'e0}\\par}";
    const auto headerText = [](const QByteArray& rtf) {
        QTextDocument doc;
        rtf::read(rtf, doc);
        const rtf::DocumentExtras extras = rtf::extrasOf(doc);
        return extras.pageParts.isEmpty()
                   ? QString()
                   : rtftest::textOf(rtf::standaloneRtf(
                                         extras, rtf::groupContent(extras.pageParts.first().group)))
                         .trimmed();
    };
    EXPECT_EQ(headerText(header), QStringLiteral("ПРИМЕР"));
    EXPECT_EQ(headerText(resave(header).save), QStringLiteral("ПРИМЕР"));
    EXPECT_TRUE(resave(header).save.contains("\\fcharset204 Arial;"));

    const Resaved r = resave(note);
    EXPECT_TRUE(r.first.contains(QStringLiteral("note:Сноска")));
    EXPECT_EQ(r.second.toStdString(), r.first.toStdString());
}

// \* before a word the reader knows obeys the word and keeps the text; before one it does
// not know, it skips the group.
TEST(StarredWords, KnownWordKeepsItsTextUnknownSkipsTheGroup)
{
    const QString text = rtftest::textOf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}{\\f2 Courier;}}Before.\\par"
        "{\\f2\\i0\\*\\cs7\\cf0 The quick brown fox}\\par{\\*\\qnunknown hidden}After.\\par}");
    EXPECT_EQ(text, QStringLiteral("Before.\nThe quick brown fox\nAfter.\n"));
}

}  // namespace
