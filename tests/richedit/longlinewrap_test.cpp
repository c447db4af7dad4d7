// The wrap mode follows the content: anywhere while a very long unbroken run is in the
// document, at word boundaries otherwise, whichever way the text arrived.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "fixtures.h"
#include "richedit/longlinewrap.h"
#include "richedit/longtext.h"
#include "richedit/richtextedit.h"
#include "richedit/textbridge.h"
#include "richedit/textfile.h"

namespace richedit::test {
namespace {

struct Edit : RichTextEdit {
    using RichTextEdit::inputMethodQuery;
    using RichTextEdit::insertFromMimeData;
};

QByteArray hexLine(int digits)
{
    QByteArray line(digits, '0');
    for (int i = 0; i < digits; ++i) line[i] = "0123456789ABCDEF"[(i * 7) % 16];
    return line;
}

bool wrapsAnywhere(const RichTextEdit& edit)
{
    const bool anywhere = edit.wrapsAnywhere();
    EXPECT_EQ(edit.wordWrapMode(),
              anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(edit.document()->defaultTextOption().wrapMode(), edit.wordWrapMode());
    return anywhere;
}

TEST(LongLineWrap, WhatCountsAsALongRun)
{
    constexpr int n = longtext::kLongRun;
    EXPECT_FALSE(LongLineWrap::hasLongRun(QString(n - 1, 'x')));
    EXPECT_TRUE(LongLineWrap::hasLongRun(QString(n, 'x')));
    EXPECT_TRUE(LongLineWrap::hasLongRun(QString(n / 2, 'x') + QChar(0xA0) + QString(n / 2, 'x')));
    EXPECT_FALSE(LongLineWrap::hasLongRun(QString(n / 2, 'x') + ' ' + QString(n / 2, 'x')));
    EXPECT_FALSE(LongLineWrap::hasLongRun(QString("word ").repeated(n)));

    // The skipping search agrees with a character-at-a-time count, wherever the run lies.
    const auto counted = [](const QString& text) {
        int run = 0;
        for (const QChar ch : text) {
            run = ch == u' ' || ch == u'-' || ch == u'\n' ? 0 : run + 1;
            if (run >= n) return true;
        }
        return false;
    };
    const QString words = QString("a few words-\n").repeated(n / 13 + 1);
    for (const int run : {n - 1, n, n + 1})
        for (const QString& text :
             {QString(run, 'x') + words, words + QString(run, 'x'),
              words + QString(run, 'x') + words, words + ' ' + QString(run, 'x') + ' '}) {
            SCOPED_TRACE(
                QString("run %1 in %2 characters").arg(run).arg(text.size()).toStdString());
            EXPECT_EQ(LongLineWrap::hasLongRun(text), counted(text));
        }
}

TEST(LongLineWrap, CompressedTextWrapsAnywhereAndUndoBringsWordWrapBack)
{
    Edit edit;
    edit.setPlainText("ordinary words");
    EXPECT_FALSE(wrapsAnywhere(edit));
    edit.selectAll();
    edit.replaceSelectionUtf8(hexLine(200000));
    EXPECT_TRUE(wrapsAnywhere(edit));
    edit.undo();
    EXPECT_FALSE(wrapsAnywhere(edit));
    edit.redo();
    EXPECT_TRUE(wrapsAnywhere(edit));

    // Uncompress puts ordinary text back in place of the line.
    edit.selectAll();
    edit.replaceSelectionUtf8(QByteArray("many words ").repeated(20000));
    EXPECT_FALSE(wrapsAnywhere(edit));

    // Deleting the space between two halves of a long run, far into a paragraph, makes one.
    const QString half(longtext::kLongRun / 2, 'x');
    edit.setPlainText(QString("many words ").repeated(20000) + half + ' ' + half + " end");
    EXPECT_FALSE(wrapsAnywhere(edit));
    QTextCursor space = edit.textCursor();
    space.setPosition(220000 + half.size());
    space.deleteChar();
    EXPECT_TRUE(wrapsAnywhere(edit));
}

TEST(LongLineWrap, PastedLoadedAndSharedDocumentsAreChecked)
{
    Edit pasted;
    QMimeData data;
    data.setText(QString::fromLatin1(hexLine(20000)));
    pasted.insertFromMimeData(&data);
    EXPECT_TRUE(wrapsAnywhere(pasted));

    Edit loaded;
    loaded.document()->setPlainText(QString::fromLatin1(hexLine(20000)));
    EXPECT_TRUE(wrapsAnywhere(loaded));

    Edit opened;
    loadPlainText(hexLine(20000), *opened.document());
    EXPECT_TRUE(wrapsAnywhere(opened));

    Edit view;
    view.setDocument(loaded.document());
    EXPECT_TRUE(wrapsAnywhere(view));
    loaded.document()->setPlainText("short");
    EXPECT_FALSE(wrapsAnywhere(view));
    EXPECT_FALSE(wrapsAnywhere(loaded));
}

// Dark pixels in the edit's viewport: text was drawn.
int inkIn(RichTextEdit& edit)
{
    const QImage shot = edit.viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) ink += qGray(shot.pixel(x, y)) < 128;
    return ink;
}

void press(RichTextEdit& edit, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&edit, &event);
}

// A very long line of digits is drawn by the edit, never laid out by Qt; its text stays one
// paragraph, the end is reached at once, and editing keys work on document positions.
TEST(LongLineWrap, AVeryLongLineOfDigitsIsDrawnAndStaysOneLine)
{
    Edit edit;
    edit.resize(600, 400);
    edit.show();
    edit.setPlainText("ordinary words");
    const QByteArray line = hexLine(longtext::kDrawnParagraph + 1000);
    edit.selectAll();
    edit.replaceSelectionUtf8(line);
    ASSERT_TRUE(edit.drawsLongLines());
    EXPECT_EQ(edit.document()->blockCount(), 1);
    EXPECT_EQ(edit.document()->characterCount(), line.size() + 1);
    EXPECT_LT(edit.document()->documentLayout()->documentSize().height(), 100);
    EXPECT_GT(inkIn(edit), 1000);
    // Rows of at most 600 cells, each at least 10 pixels high.
    EXPECT_GT(edit.verticalScrollBar()->maximum(), line.size() / 600 * 10);

    press(edit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(edit.textCursor().position(), line.size());
    EXPECT_EQ(edit.verticalScrollBar()->value(), edit.verticalScrollBar()->maximum());
    EXPECT_GT(inkIn(edit), 100);
    press(edit, Qt::Key_Backspace);
    press(edit, Qt::Key_Up);
    press(edit, Qt::Key_Left);
    EXPECT_EQ(edit.document()->characterCount(), line.size());
    EXPECT_LT(edit.textCursor().position(), line.size() - 2);
    EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line.chopped(1)));

    // Uncompress puts ordinary text back: Qt lays it out again.
    edit.selectAll();
    edit.replaceSelectionUtf8("many words\nin two lines");
    EXPECT_FALSE(edit.drawsLongLines());
    EXPECT_TRUE(edit.document()->firstBlock().isVisible());
    EXPECT_GT(edit.document()->documentLayout()->documentSize().height(), 20);
}

// A paragraph of ordinary words too long for Qt to lay out at once is drawn as well; one with a
// long run is drawn at a much smaller length.
TEST(LongLineWrap, WhichDocumentsAreDrawn)
{
    const QString words =
        QString("the quick brown fox ").repeated(longtext::kDrawnTextParagraph / 20 + 1);
    struct Case {
        const char* name;
        QString text;
        bool drawn;
    };
    const Case cases[] = {
        {"digits, up to the drawn length", QString(longtext::kDrawnParagraph - 1, '7'), false},
        {"digits, longer", QString(longtext::kDrawnParagraph, '7'), true},
        {"digits, longer, among a thousand paragraphs",
         QString("a line\n").repeated(1000) + QString(longtext::kDrawnParagraph, '7'), true},
        {"words, up to the drawn length", words.left(longtext::kDrawnTextParagraph - 1), false},
        {"words, longer", words + "jumps", true},
        {"words, longer, among more paragraphs than drawn",
         words + QString("\n").repeated(longtext::kMaxDrawnBlocks), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        doc.setPlainText(c.text);
        EXPECT_EQ(LongLineWrap::isDrawn(doc), c.drawn);
    }
    // Opened in a window, the paragraph of words is not laid out, and editing it works.
    Edit edit;
    edit.resize(600, 400);
    edit.show();
    loadPlainText((words + "jumps").toUtf8(), *edit.document());
    ASSERT_TRUE(edit.drawsLongLines());
    EXPECT_LT(edit.document()->documentLayout()->documentSize().height(), 100);
    EXPECT_GT(inkIn(edit), 1000);
    press(edit, Qt::Key_End, Qt::ControlModifier);
    press(edit, Qt::Key_Backspace);
    press(edit, Qt::Key_Exclam, Qt::NoModifier, "!");
    EXPECT_EQ(edit.document()->toPlainText(), words + "jump!");
    // Edited to below the length that has it drawn, it stays drawn until it is much shorter:
    // Qt would lay it out, then not, with each key about the limit.
    QTextCursor cut = edit.textCursor();
    placeCursor(cut, 0);
    placeCursor(cut, longtext::kDrawnTextParagraph / 16, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    EXPECT_TRUE(edit.drawsLongLines());
    QTextDocument fresh;
    fresh.setPlainText(edit.document()->toPlainText());
    EXPECT_FALSE(LongLineWrap::isDrawn(fresh));
}

// A document that holds such a line and is shown in a second view is drawn there too.
TEST(LongLineWrap, ASharedDocumentWithAHugeLineIsDrawnInEveryView)
{
    Edit first, second;
    loadPlainText(hexLine(longtext::kDrawnParagraph + 1) + "\n", *first.document());
    EXPECT_TRUE(first.drawsLongLines());
    second.setDocument(first.document());
    EXPECT_TRUE(second.drawsLongLines());
    EXPECT_LT(second.document()->documentLayout()->documentSize().height(), 100);
}

// A line the edit draws itself and one of the same digits that Qt lays out, for the tests that
// compare the two paths.
struct LineShape {
    const char* name;
    int digits;
    bool drawn;
};
const LineShape kLineShapes[] = {{"ordinary", 2000, false},
                                 {"drawn", longtext::kDrawnParagraph + 10, true}};

// Typing and undoing in a drawn line go by document positions, not through Qt's control; the
// text and the undo steps come out as in an ordinary document of the same shape: a typed run
// is one step, and it never joins the replacement before it.
TEST(LongLineWrap, TypingAndUndoInADrawnLineMatchTheOrdinaryPath)
{
    for (const LineShape& c : kLineShapes) {
        SCOPED_TRACE(c.name);
        Edit edit;
        edit.resize(600, 400);
        edit.show();
        edit.setPlainText("ordinary words");
        const QByteArray line = hexLine(c.digits);
        edit.selectAll();
        edit.replaceSelectionUtf8(line);
        ASSERT_EQ(edit.drawsLongLines(), c.drawn);
        press(edit, Qt::Key_End, Qt::ControlModifier);
        press(edit, Qt::Key_5, Qt::NoModifier, "5");
        press(edit, Qt::Key_A, Qt::NoModifier, "A");
        EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line + "5A"));
        EXPECT_EQ(edit.textCursor().position(), line.size() + 2);
        press(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line));
        EXPECT_EQ(edit.textCursor().position(), line.size());
        edit.redo();
        edit.selectAll();
        EXPECT_EQ(edit.textCursor().selectionStart(), 0);
        EXPECT_EQ(edit.selectedTextUtf8(), line + "5A");
        edit.undo();
        edit.undo();
        EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("ordinary words"));
        EXPECT_FALSE(edit.drawsLongLines());
        // Typed over a selection: the selection goes, in the same step as the text.
        edit.redo();
        QTextCursor some = edit.textCursor();
        some.setPosition(1);
        some.setPosition(4, QTextCursor::KeepAnchor);
        edit.setTextCursor(some);
        press(edit, Qt::Key_X, Qt::NoModifier, "x");
        EXPECT_EQ(edit.document()->toPlainText(),
                  QString::fromLatin1(line.left(1) + "x" + line.mid(4)));
        edit.undo();
        EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line));
    }
}

// In a drawn line the caret moves and deletes a grapheme at a time: an emoji (two UTF-16 units)
// and a letter with a combining mark are never split.
TEST(LongLineWrap, TheCaretOfADrawnLineMovesAndDeletesWholeGraphemes)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600"), accented = QStringLiteral("e\u0301");
    const QString run(longtext::kDrawnParagraph + 10, 'A');
    const QString text = run + emoji + accented + 'B';
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        QString text = {};
    };
    const Key left{Qt::Key_Left}, backspace{Qt::Key_Backspace}, del{Qt::Key_Delete};
    struct Case {
        const char* name;
        std::vector<Key> keys;  // after Ctrl+End
        QString result;
    };
    const Case cases[] = {
        {"typed before the emoji",
         {left, left, left, {Qt::Key_Q, {}, "Q"}},
         run + "Q" + emoji + accented + "B"},
        {"backspace over the accented letter", {left, backspace}, run + emoji + "B"},
        {"backspace over the emoji", {left, left, backspace}, run + accented + "B"},
        {"delete of the emoji", {left, left, left, del}, run + accented + "B"},
        {"a selection of one grapheme",
         {left, {Qt::Key_Left, Qt::ShiftModifier}, backspace},
         run + emoji + "B"},
        {"right over both",
         {left, left, left, {Qt::Key_Right}, {Qt::Key_Right}, backspace},
         run + emoji + "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit;
        edit.resize(600, 400);
        edit.show();
        edit.setPlainText(text);
        ASSERT_TRUE(edit.drawsLongLines());
        press(edit, Qt::Key_End, Qt::ControlModifier);
        for (const Key& key : c.keys) press(edit, key.key, key.modifiers, key.text);
        EXPECT_EQ(edit.document()->toPlainText(), c.result);
    }
}

// Ctrl+Left and Right, and Ctrl+Backspace and Delete, go by words in a drawn line as Qt's own
// do in an ordinary one; a run of digits without a word boundary is gone through a few
// thousand characters at a time.
TEST(LongLineWrap, CtrlMovesAndDeletesByWordsInADrawnLine)
{
    const QString words = QStringLiteral("alpha beta, gamma  delta-epsilon ");
    struct Result {
        std::vector<int> positions;  // forward from the start, then back from the end
        int intoDigits;              // the move after the words, into the digits
        QString text;
        bool drawn;
    };
    const auto run = [&](int digits) {
        Edit edit;
        edit.resize(600, 400);
        edit.show();
        edit.setPlainText(words + QString(digits, '7') + " " + words);
        Result result;
        press(edit, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 7; ++i) {
            press(edit, Qt::Key_Right, Qt::ControlModifier);
            result.positions.push_back(edit.textCursor().position());
        }
        press(edit, Qt::Key_Right, Qt::ControlModifier);
        result.intoDigits = edit.textCursor().position() - result.positions.back();
        press(edit, Qt::Key_End, Qt::ControlModifier);
        const int end = edit.textCursor().position();
        for (int i = 0; i < 6; ++i) {
            press(edit, Qt::Key_Left, Qt::ControlModifier);
            result.positions.push_back(edit.textCursor().position() - end);
        }
        press(edit, Qt::Key_Backspace, Qt::ControlModifier);  // "alpha "
        press(edit, Qt::Key_Delete, Qt::ControlModifier);     // "beta"
        result.text = edit.document()->toPlainText().remove('7');
        result.drawn = edit.drawsLongLines();
        return result;
    };
    const Result ordinary = run(100), drawn = run(longtext::kDrawnParagraph);
    ASSERT_FALSE(ordinary.drawn);
    ASSERT_TRUE(drawn.drawn);
    EXPECT_EQ(drawn.positions, ordinary.positions);
    EXPECT_EQ(drawn.text, ordinary.text);
    EXPECT_EQ(drawn.text, words + " , gamma  delta-epsilon ");
    EXPECT_EQ(ordinary.intoDigits, 101);
    EXPECT_GT(drawn.intoDigits, 1000);
    EXPECT_LT(drawn.intoDigits, 10000);
}

// Each grapheme takes one cell of a drawn row, and the positions that keys and clicks reach in
// a line of nothing but emoji and accented letters all lie between graphemes.
TEST(LongLineWrap, ADrawnRowHasACellPerGrapheme)
{
    const QString pair = QString::fromUcs4(U"\U0001F600") + QStringLiteral("e\u0301");
    const QString text = pair.repeated(longtext::kDrawnParagraph / 3);
    Edit edit, letters;
    for (Edit* e : {&edit, &letters}) {
        e->resize(600, 400);
        e->show();
    }
    edit.setPlainText(text);
    letters.setPlainText(QString(text.size(), 'A'));
    ASSERT_TRUE(edit.drawsLongLines() && letters.drawsLongLines());
    const auto caretAt = [](Edit& in, int position) {
        QTextCursor cursor = in.textCursor();
        placeCursor(cursor, position);
        in.setTextCursor(cursor);
        return in.inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft();
    };
    // Ten graphemes in, as far as ten letters: 20 positions, 10 cells.
    EXPECT_EQ(caretAt(edit, 20), caretAt(letters, 10));
    EXPECT_EQ(caretAt(edit, 2), caretAt(letters, 1));

    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Down, {}},
                                                          {Qt::Key_Down, {}},
                                                          {Qt::Key_End, {}},
                                                          {Qt::Key_Left, {}},
                                                          {Qt::Key_PageDown, {}},
                                                          {Qt::Key_Up, {}},
                                                          {Qt::Key_Right, {}},
                                                          {Qt::Key_Home, {}},
                                                          {Qt::Key_Right, {}},
                                                          {Qt::Key_Down, {}},
                                                          {Qt::Key_Backspace, {}},
                                                          {Qt::Key_Delete, {}},
                                                          {Qt::Key_Down, Qt::ShiftModifier},
                                                          {Qt::Key_Backspace, {}}};
    for (const auto& [key, modifiers] : keys) {
        press(edit, key, modifiers);
        SCOPED_TRACE(key);
        EXPECT_EQ(edit.textCursor().position() % 2, 0);
    }
    for (const QPoint click : {QPoint(5, 5), QPoint(123, 17), QPoint(301, 240), QPoint(599, 399)}) {
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, click);
        EXPECT_EQ(edit.textCursor().position() % 2, 0);
    }
    // What is left is whole graphemes, emoji and accented letters in turn.
    const QString left = edit.document()->toPlainText();
    EXPECT_LT(left.size(), text.size());
    EXPECT_EQ(left, pair.repeated(left.size() / pair.size()));
}

// While a line is drawn the edit keeps the cursor itself, out of Qt's control, which would
// analyse the whole line each time it is set; selecting, the clipboard and keys left to Qt act
// on the edit's cursor as they do in an ordinary document of the same shape.
TEST(LongLineWrap, TheClipboardAndQtsOwnKeysActAtTheCursorOfADrawnLine)
{
    for (const LineShape& c : kLineShapes) {
        SCOPED_TRACE(c.name);
        Edit edit;
        edit.resize(600, 400);
        edit.show();
        QByteArray line = hexLine(c.digits);
        edit.selectAll();
        edit.replaceSelectionUtf8(line);
        ASSERT_EQ(edit.drawsLongLines(), c.drawn);
        press(edit, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i) press(edit, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(edit.textCursor().selectedText(), QString::fromLatin1(line.left(3)));
        press(edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(line.left(3)));
        QGuiApplication::clipboard()->clear();
        press(edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(line.left(3)));
        line.remove(0, 3);
        EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line));
        press(edit, Qt::Key_End, Qt::ControlModifier);
        press(edit, Qt::Key_V, Qt::ControlModifier);
        line += hexLine(3);
        EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line));
        EXPECT_EQ(edit.textCursor().position(), line.size());
        // Enter is Qt's own: the paragraph breaks where the edit's cursor is.
        press(edit, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i) press(edit, Qt::Key_Right);
        press(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(edit.document()->toPlainText(),
                  QString::fromLatin1(line.left(5) + '\n' + line.mid(5)));
        EXPECT_EQ(edit.textCursor().position(), 6);
    }
}

// A long text goes in a piece at a time, with the window's events between the pieces, and
// comes out as the same paragraphs in one undo step as when it goes in whole; a long paragraph
// stays one fragment.
TEST(LongLineWrap, ALongTextGoesInPieceByPieceAsOneStep)
{
    const QString lines = QString(99, 'w').append('\n').repeated(30000);
    const QString longParagraph = QString(1500000, '7');
    const struct {
        const char* name;
        QString text;
        int pieces;
        int longAt;  // where a long paragraph starts, or -1
    } cases[] = {{"lines", lines, 3, -1},
                 {"a long paragraph among lines", lines + longParagraph + "\ntail\n" + lines, 6,
                  int(lines.size())},
                 {"one long paragraph", longParagraph + longParagraph, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument whole, pieces;
        int between = 0;
        for (QTextDocument* doc : {&whole, &pieces}) {
            doc->setPlainText("old words");
            QTextCursor cursor(doc);
            cursor.select(QTextCursor::Document);
            if (doc == &whole)
                replaceSelection(cursor, c.text);
            else
                replaceSelection(cursor, c.text, {}, [&] { ++between; });
            EXPECT_EQ(cursor.position(), c.text.size());
        }
        EXPECT_EQ(between, c.pieces - 1);
        EXPECT_EQ(pieces.blockCount(), whole.blockCount());
        EXPECT_EQ(pieces.toPlainText(), whole.toPlainText());
        if (c.longAt >= 0) {
            int fragments = 0;
            const QTextBlock block = pieces.findBlock(c.longAt);
            for (auto it = block.begin(); !it.atEnd(); ++it) ++fragments;
            EXPECT_EQ(fragments, 1);
        }
        pieces.undo();
        EXPECT_EQ(pieces.toPlainText(), QStringLiteral("old words"));
        EXPECT_FALSE(pieces.isUndoAvailable());
    }
}

// A long text is selected whole, and replaced, without Qt laying it out to the end first: the
// caret stays at the start, where the layout begins, and the layout goes on between events.
TEST(LongLineWrap, ALongTextIsSelectedAndReplacedWithoutLayingItOutFirst)
{
    Edit edit;
    edit.resize(600, 400);
    edit.show();
    const QByteArray lines = QByteArray(99, 'w').append('\n').repeated(20000);
    edit.selectAll();
    edit.replaceSelectionUtf8(lines);
    ASSERT_FALSE(edit.drawsLongLines());
    EXPECT_EQ(edit.textCursor().position(), 0);
    EXPECT_EQ(edit.document()->lastBlock().previous().layout()->lineCount(), 0);

    edit.selectAll();
    EXPECT_EQ(edit.textCursor().selectionStart(), 0);
    EXPECT_EQ(edit.textCursor().selectionEnd(), lines.size());
    EXPECT_EQ(edit.textCursor().position(), 0);
    EXPECT_EQ(edit.selectedTextUtf8(), lines);
    EXPECT_EQ(edit.document()->lastBlock().previous().layout()->lineCount(), 0);
    // Laid out in the end all the same.
    EXPECT_GT(edit.document()->documentLayout()->documentSize().height(), 20000 * 10);
    EXPECT_GT(edit.document()->lastBlock().previous().layout()->lineCount(), 0);

    // One undo step puts the first text back.
    edit.replaceSelectionUtf8("short");
    EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("short"));
    edit.undo();
    EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(lines));

    // The same text back from a drawn line by Undo, and the line again by Redo.
    const QByteArray line = hexLine(longtext::kDrawnParagraph + 10);
    edit.selectAll();
    edit.replaceSelectionUtf8(line);
    ASSERT_TRUE(edit.drawsLongLines());
    edit.undo();
    EXPECT_FALSE(edit.drawsLongLines());
    EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(lines));
    EXPECT_EQ(edit.textCursor().position(), 0);
    EXPECT_EQ(edit.document()->lastBlock().previous().layout()->lineCount(), 0);
    edit.redo();
    EXPECT_TRUE(edit.drawsLongLines());
    EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(line));
    EXPECT_EQ(edit.textCursor().position(), line.size());
    // A small step in the long text puts the cursor where Qt does: after what came back.
    edit.undo();
    QTextCursor cursor(edit.document());
    cursor.setPosition(150);
    cursor.setPosition(160, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit.undo();
    EXPECT_EQ(edit.document()->toPlainText(), QString::fromLatin1(lines));
    EXPECT_EQ(edit.textCursor().position(), 160);
}

// Ctrl+End in a long text that Qt has not laid out to the end: the layout gets there between
// events, and the cursor then goes to the end, the view with it; keys pressed on the way follow
// it there, whether the layout was there already or not.
TEST(LongLineWrap, CtrlEndInALongTextGetsThereWithTheKeysPressedOnTheWay)
{
    const QByteArray lines = QByteArray(99, 'w').append('\n').repeated(20000);
    struct Case {
        const char* name;
        bool laidOut;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"moved, not laid out", false, Qt::ControlModifier},
        {"selected, not laid out", false, Qt::ControlModifier | Qt::ShiftModifier},
        {"moved, laid out", true, Qt::ControlModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit;
        edit.resize(600, 400);
        edit.show();
        edit.selectAll();
        edit.replaceSelectionUtf8(lines);
        if (c.laidOut) edit.document()->documentLayout()->documentSize();
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(150);
        edit.setTextCursor(cursor);
        press(edit, Qt::Key_End, c.modifiers);
        const bool selecting = c.modifiers & Qt::ShiftModifier;
        if (!selecting) press(edit, Qt::Key_X, Qt::NoModifier, "x");
        const int end = int(lines.size()) + (selecting ? 0 : 1);
        for (int turn = 0; turn < 100000 && edit.textCursor().position() != end; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(edit.textCursor().position(), end);
        EXPECT_EQ(edit.textCursor().anchor(), selecting ? 150 : end);
        EXPECT_EQ(edit.document()->toPlainText(),
                  QString::fromLatin1(selecting ? lines : lines + "x"));
        EXPECT_GT(edit.verticalScrollBar()->value(), 20000 * 10);
        EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect()));
    }
}

}  // namespace
}  // namespace richedit::test
