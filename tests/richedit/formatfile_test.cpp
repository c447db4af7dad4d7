// A document formatted by keys and dialogs goes into the file as RTF that qn reads back to the
// same bytes and that the office suite reads back with each format.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "fixtures.h"
#include "richedit/fontdialog.h"
#include "richedit/formatting.h"
#include "richedit/linkdialog.h"
#include "richedit/listdialog.h"
#include "richedit/paragraphdialog.h"
#include "richedit/richtextedit.h"
#include "richedit/tabsdialog.h"
#include "rtf/rtf.h"

namespace richedit::test {
namespace {

// One paragraph per format, each formatted as a user would.
struct Formatted {
    RichTextEdit edit;

    Formatted()
    {
        // The default locale reaches objects made after this call, so it is set before the dialogs
        // are built.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QFont font = edit.document()->defaultFont();
        // A known starting size makes the result of the size key below predictable: three presses
        // take 12 points to 18.
        font.setPointSize(12);
        edit.document()->setDefaultFont(font);
        // The paragraphs are addressed below by number, from 0 for "Bold italic" to 8 for "see the
        // site", so a paragraph added in between shifts the calls that follow it.
        edit.setPlainText(QStringLiteral("Bold italic underline strike sub super\n"
                                         "Middle red big smallcaps double\n"
                                         "Right\n"
                                         "Justified hanging spaced\n"
                                         "a\tcentred\tdecimal 3.14\n"
                                         "first bullet\n"
                                         "second bullet\n"
                                         "first number\n"
                                         "see the site"));
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier,
                                    ctrlShift = ctrl | Qt::ShiftModifier;
        key(word(0, "Bold"), Qt::Key_B, ctrl);
        key(word(0, "italic"), Qt::Key_I, ctrl);
        key(word(0, "underline"), Qt::Key_U, ctrl);
        key(word(0, "sub"), Qt::Key_Equal, ctrl);
        key(word(0, "super"), Qt::Key_Plus, ctrlShift);
        // Alignment and line spacing belong to the paragraph, so selecting one word of it is
        // enough for these keys.
        key(word(1, "Middle"), Qt::Key_E, ctrl);
        key(word(2, "Right"), Qt::Key_R, ctrl);
        key(word(3, "Justified"), Qt::Key_J, ctrl);
        key(word(3, "spaced"), Qt::Key_2, ctrl);
        for (int i = 0; i < 3; ++i) key(word(1, "big"), Qt::Key_Greater, ctrlShift);
        {
            // The dialog is given the edit both when it is built and when it is applied, so the
            // selection has to be in place before the dialog exists.
            select(word(0, "strike"));
            FontDialog font(edit);
            font.strikeOut()->setChecked(true);
            font.apply(edit);
        }
        {
            select(word(1, "red"));
            FontDialog font(edit);
            // findText() gives -1 for an entry that is not in the box, and setting that index
            // would leave no colour chosen.
            font.colour()->setCurrentIndex(font.colour()->findText(QStringLiteral("Red")));
            font.apply(edit);
            select(word(1, "smallcaps"));
            FontDialog caps(edit);
            caps.smallCaps()->setChecked(true);
            // This is the one word given another family, which is why the saved file is expected
            // to use a second font, \f1.
            caps.family()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
            caps.apply(edit);
            select(word(1, "double"));
            FontDialog underline(edit);
            // The entries of the box stand in the order of the Underline enum, so the enum value
            // serves as the index.
            underline.underline()->setCurrentIndex(int(Underline::Double));
            underline.apply(edit);
        }
        {
            select(word(3, "hanging"));
            ParagraphDialog paragraph(edit.textCursor());
            // The indents are in inches and the spacing in points. In the file they become twips,
            // 1440 to an inch and 20 to a point: 1 gives \li1440, -0.5 gives \fi-720, 12 gives
            // \sb240 and 6 gives \sa120.
            paragraph.left()->setValue(1);
            paragraph.firstLine()->setValue(-0.5);
            paragraph.before()->setValue(12);
            paragraph.after()->setValue(6);
            paragraph.apply(edit.textCursor());
        }
        {
            select(word(4, "a"));
            TabsDialog tabs(edit.textCursor());
            // The same fields serve for both stops, and setStop() takes over what they hold at
            // that moment. The first stop is centred with dots at 2 inches, \tldot\tqc\tx2880; the
            // second is decimal without a leader at 4 inches, \tqdec\tx5760.
            tabs.position()->setValue(2);
            tabs.alignment()->setCurrentIndex(1);
            tabs.leader()->setCurrentIndex(1);
            tabs.setStop();
            tabs.position()->setValue(4);
            tabs.alignment()->setCurrentIndex(3);
            tabs.leader()->setCurrentIndex(0);
            tabs.setStop();
            // The stops set in the dialog reach the paragraph only with this call.
            tabs.apply(edit.textCursor());
        }
        // The cursor from word() has its anchor at the start of the word and its position at the
        // end. The selection thus runs from "first" to the end of "second", and one key press puts
        // both paragraphs into one list.
        QTextCursor bullets = word(5, "first");
        bullets.setPosition(word(6, "second").position(), QTextCursor::KeepAnchor);
        select(bullets);
        QTest::keyClick(&edit, Qt::Key_L, ctrlShift);
        {
            select(word(7, "number"));
            ListDialog list(edit.textCursor());
            list.style()->setCurrentIndex(2);  // 1. 2. 3.
            list.apply(edit.textCursor());
        }
        {
            select(word(8, "site"));
            LinkDialog link(edit.textCursor());
            link.address()->setText(QStringLiteral("https://example.org/"));
            link.apply(edit);
        }
    }
    // The default locale belongs to the whole process; without this, tests run later would inherit
    // the American one.
    ~Formatted() { QLocale::setDefault(QLocale::c()); }

    // Selects the first place where the letters occur in the paragraph, even inside a longer word:
    // "a" in paragraph 4 is the single letter at its start, ahead of the one in "decimal".
    QTextCursor word(int paragraph, const char* text)
    {
        const QTextBlock block = edit.document()->findBlockByNumber(paragraph);
        const int at = int(block.text().indexOf(QLatin1String(text)));
        // An ASSERT returns without a value and so cannot stand in a function that returns a
        // cursor; a missing word is recorded as a failure and the function goes on.
        EXPECT_GE(at, 0) << text;
        QTextCursor cursor(edit.document());
        cursor.setPosition(block.position() + at);
        cursor.setPosition(block.position() + at + int(qstrlen(text)), QTextCursor::KeepAnchor);
        return cursor;
    }
    void select(const QTextCursor& cursor) { edit.setTextCursor(cursor); }
    void key(const QTextCursor& at, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        select(at);
        QTest::keyClick(&edit, key, modifiers);
    }
};

TEST(FormattedFile, HoldsEachFormatAndReadsBackToTheSameBytes)
{
    Formatted doc;
    const QByteArray saved = rtf::write(*doc.edit.document());
    // RTF gives font sizes in half-points, so 18 points is \fs36, and proportional line spacing in
    // 240ths of a line, so double is \sl480 with \slmult1. The bullets and the numbers are
    // separate lists, hence \ls1 and \ls2.
    for (const char* word : {"\\b",
                             "\\i",
                             "\\ul",
                             "\\uldb",
                             "\\strike",
                             "\\sub",
                             "\\super",
                             "\\scaps",
                             "\\cf",
                             "\\fs36",
                             "\\f1",
                             "\\qc",
                             "\\qr",
                             "\\qj",
                             "\\li1440",
                             "\\fi-720",
                             "\\sb240",
                             "\\sa120",
                             "\\sl480\\slmult1",
                             "\\tldot\\tqc\\tx2880",
                             "\\tqdec\\tx5760",
                             "{\\*\\listtable",
                             "{\\*\\listoverridetable",
                             "\\ls1\\ilvl0",
                             "\\ls2\\ilvl0",
                             "{\\listtext",
                             "HYPERLINK \"https://example.org/\""}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(saved.contains(word)) << saved.toStdString();
    }
    QTextDocument again;
    ASSERT_TRUE(rtf::read(saved, again));
    // Comparing whole files also catches losses that the list of words above does not name: a
    // format the reader drops or changes would be missing or different in the second write.
    EXPECT_EQ(rtf::write(again), saved);
    EXPECT_EQ(again.toPlainText().count(u'\u2022'), 2);  // the bullets, made from the table
}

// What LibreOffice makes of the saved file in `format` ("html"; "fodt", its flat XML, keeps
// what HTML cannot say: tab stops, double underlines); empty when soffice is not installed.
QString officeConversion(const QByteArray& rtfText, QTemporaryDir& dir, const QString& format)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return {};
    const QString in = dir.filePath(QStringLiteral("formatted.rtf"));
    EXPECT_TRUE(testsupport::writeFile(in, rtfText));
    QProcess office;
    // A profile of its own: another office process on the machine must not take the job.
    office.start(soffice,
                 {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                  QStringLiteral("--outdir"), dir.path(), in});
    // Waits without a time limit, since the converted file can be read only once the process has
    // written it.
    office.waitForFinished(-1);
    // The converter keeps the base name and changes the extension, so format serves both as the
    // conversion target and as the ending of the file to read.
    const QString out = dir.filePath(QStringLiteral("formatted.") + format);
    // Line breaks in the output may fall anywhere between words. With each run of white space made
    // one space, a pattern can use a plain space, and ".*" can reach across what were several
    // lines.
    return QString::fromUtf8(testsupport::readFile(out)).replace(QRegularExpression("\\s+"), " ");
}

TEST(FormattedFile, TheOfficeSuiteReadsBackEachFormat)
{
    // Looked up before any work is done, so that from here on an empty conversion means a failure
    // and not a missing program.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    Formatted doc;
    // Both conversions use this directory, and with it the same input name and office profile;
    // their outputs differ in the extension. It is removed when the test ends.
    QTemporaryDir dir;
    const QByteArray saved = rtf::write(*doc.edit.document());
    const QString flat = officeConversion(saved, dir, QStringLiteral("html"));
    ASSERT_FALSE(flat.isEmpty());
    // The office suite nests its tags: any of them may stand between a format and its text.
    const QString tags = QStringLiteral("(?:<[^>]*>|\\s)*");
    // A "<" after the word demands that a tag follows at once, so the format ends where the word
    // ends. The lengths are those set in the dialog in other units: 12 points are 12/72 or 0.17
    // inches, 6 points are 0.08.
    const struct {
        const char* what;
        QString pattern;
    } expected[] = {
        {"bold", "<b>" + tags + "Bold"},
        {"italic", "<i>" + tags + "italic"},
        {"underline", "<u>" + tags + "underline"},
        {"strikethrough", "<strike>" + tags + "strike"},
        {"subscript", "<sub>" + tags + "sub<"},
        {"superscript", "<sup>" + tags + "super<"},
        {"centred", "align=\"center\"[^>]*>" + tags + "Middle"},
        {"colour", "color=\"#ff0000\">" + tags + "red<"},
        {"size", "font-size: 18pt\">" + tags + "big<"},
        {"small capitals", "small-caps\">" + tags + "smallcaps<"},
        {"font", "DejaVu Serif[^>]*>" + tags + "smallcaps<"},
        {"right", "align=\"right\"[^>]*>" + tags + "Right"},
        {"justified, indents, spacing",
         "align=\"justify\" style=\"line-height: 200%; margin-left: 1in; text-indent: -0.5in; "
         "margin-top: 0.17in; margin-bottom: 0.08in\">" +
             tags + "Justified"},
        {"bullets", "<ul>" + tags + "<li>" + tags + "first bullet.*second bullet.*</ul>"},
        {"numbers", "<ol>" + tags + "<li>" + tags + "first number"},
        {"link", "<a href=\"https://example.org/\">" + tags + "site<"},
    };
    bool all = true;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        const bool found = flat.contains(QRegularExpression(e.pattern));
        EXPECT_TRUE(found) << e.pattern.toStdString();
        all = all && found;
    }
    // The page is printed once after the loop, however many patterns failed, instead of with each
    // of them.
    if (!all) ADD_FAILURE() << flat.toStdString();

    const QString fodt = officeConversion(saved, dir, QStringLiteral("fodt"));
    // OpenDocument writes a decimal stop as type "char" with the character to align on. The
    // position of the centred stop is left open, as only its kind and leader are checked here.
    const struct {
        const char* what;
        const char* pattern;
    } inXml[] = {
        {"centred tab stop with dots", "style:position=\"[^\"]*\" style:type=\"center\" "
                                       "style:leader-style=\"dotted\" style:leader-text=\".\""},
        {"decimal tab stop", "style:type=\"char\" style:char=\".\""},
        {"double underline", "style:text-underline-type=\"double\""},
    };
    for (const auto& e : inXml) {
        SCOPED_TRACE(e.what);
        // The flat XML holds the whole document with its styles, so a failure prints no more than
        // its first 20000 characters.
        EXPECT_TRUE(fodt.contains(QRegularExpression(QString::fromUtf8(e.pattern))))
            << fodt.toStdString().substr(0, 20000);
    }
}

}  // namespace
}  // namespace richedit::test
