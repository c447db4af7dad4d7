// The wrap mode follows the content: anywhere while a very long unbroken run is in the
// document, at word boundaries otherwise, whichever way the text arrived.
#include <gtest/gtest.h>

#include <QMimeData>

#include "fixtures.h"
#include "richedit/longlinewrap.h"
#include "richedit/richtextedit.h"
#include "richedit/textfile.h"

namespace richedit::test {
namespace {

struct Edit : RichTextEdit {
    using RichTextEdit::insertFromMimeData;
};

QByteArray hexLine(int digits)
{
    QByteArray line(digits, '0');
    for (int i = 0; i < digits; ++i)
        line[i] = "0123456789ABCDEF"[(i * 7) % 16];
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
    const int n = LongLineWrap::kLongRun;
    EXPECT_FALSE(LongLineWrap::hasLongRun(QString(n - 1, 'x')));
    EXPECT_TRUE(LongLineWrap::hasLongRun(QString(n, 'x')));
    EXPECT_TRUE(LongLineWrap::hasLongRun(QString(n / 2, 'x') + QChar(0xA0) + QString(n / 2, 'x')));
    EXPECT_FALSE(LongLineWrap::hasLongRun(QString(n / 2, 'x') + ' ' + QString(n / 2, 'x')));
    EXPECT_FALSE(LongLineWrap::hasLongRun(QString("word ").repeated(n)));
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

}  // namespace
}  // namespace richedit::test
