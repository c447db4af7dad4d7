// Dialogs from templates: dialog units, controls and how a modal run ends.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "framework/dialog.h"
#include "framework/dialogunits.h"
#include "framework/filedialogs.h"
#include "res/resources.h"

using namespace fw;

// Horizontal units are quarters of the base width and vertical ones eighths of the base height,
// rounded to the nearest pixel. In the first row 6 * 6 / 4 = 9 and 2 * 13 / 8 = 3.25 gives 3,
// while 63 * 6 / 4 = 94.5 goes up to 95 and 12 * 13 / 8 = 19.5 to 20. Negative positions scale the
// same way.
TEST(DialogUnits, ConvertThroughTheFontsBaseUnits)
{
    struct Case {
        DialogBaseUnits units;
        QRect dlu, pixels;
    } cases[] = {
        // 8-point MS Sans Serif at 96 dpi: 6 by 13.
        {{6, 13}, {6, 2, 63, 12}, {9, 3, 95, 20}},   {{6, 13}, {178, 7, 50, 14}, {267, 11, 75, 23}},
        {{6, 13}, {0, 0, 330, 16}, {0, 0, 495, 26}}, {{7, 16}, {11, 17, 20, 20}, {19, 34, 35, 40}},
        {{8, 16}, {-4, -8, 1, 1}, {-8, -16, 2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogRectToPixels(c.dlu, c.units), c.pixels) << c.dlu.x() << "," << c.dlu.y();
}

TEST(DialogUnits, AMissingFamilyFallsBackToTheDesktopFontAtTheTemplatesSize)
{
    const QFont font = dialogFont("No Such Font Family 1234", 8);
    // QFont::family() gives back the name that was asked for, even when Qt draws with another
    // font. A different name here shows that dialogFont() itself chose the substitute.
    EXPECT_NE(font.family(), "No Such Font Family 1234");
    EXPECT_EQ(font.pointSize(), 8);
    const DialogBaseUnits units = baseUnits(font);
    EXPECT_GT(units.width, 0);
    EXPECT_GT(units.height, units.width);
}

TEST(Dialog, ControlsComeFromTheTemplateAndTheRunEndsWithTheButtonsId)
{
    const res::DialogTemplate* about = res::dialog(IDD_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    Dialog dialog(IDD_ABOUTBOX);
    ASSERT_TRUE(dialog.createControls());
    EXPECT_EQ(dialog.windowTitle(), "About qn");
    // The expected pixels are worked out from the font the dialog really got, so the test holds on
    // machines where the template's font is replaced.
    const DialogBaseUnits units = baseUnits(dialog.font());
    EXPECT_EQ(dialog.size(),
              QSize(dialogXToPixels(about->cx, units), dialogYToPixels(about->cy, units)));
    auto* ok = qobject_cast<QPushButton*>(dialog.control(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), dialogRectToPixels(QRect(178, 7, 50, 14), units));
    // The no-prefix static shows its text as written.
    bool sawVersion = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == "qn 1.0") sawVersion = true;
    EXPECT_TRUE(sawVersion);

    // runModal() blocks, so the action is queued first and runs once the dialog's event loop
    // turns. The same dialog is run three times, which also shows that it can be started again
    // after it has ended.
    auto endWith = [&](auto action) {
        QTimer::singleShot(0, &dialog, action);
        return dialog.runModal();
    };
    EXPECT_EQ(endWith([&] { QTest::mouseClick(ok, Qt::LeftButton); }), IDOK);
    EXPECT_EQ(endWith([&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(endWith([&] { dialog.close(); }), IDCANCEL);

    // No template has this id, so the run fails with -1, which differs from the button ids.
    Dialog missing(4242);
    EXPECT_EQ(missing.runModal(), -1);
}

TEST(FileDialogs, ListAllFilesFirstThenTheTypesAndHaveRoomForADateAndASize)
{
    for (const FileDialogRequest::Kind kind :
         {FileDialogRequest::Open, FileDialogRequest::SaveAs}) {
        SCOPED_TRACE(kind);
        FileDialogRequest request(kind);
        request.types = {"Rich Text (*.rtf)", "Text (*.txt)"};
        request.type = "Text (*.txt)";
        const std::unique_ptr<QFileDialog> dialog = makeFileDialog(request);
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({allFilesType(), "Rich Text (*.rtf)", "Text (*.txt)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "Text (*.txt)");
        if (kind == FileDialogRequest::SaveAs) {  // a name without a suffix takes the type's
            EXPECT_EQ(dialog->defaultSuffix(), "txt");
            dialog->selectNameFilter(allFilesType());
            // Selecting a filter from code does not emit filterSelected, as a user's choice would,
            // so the signal is sent by hand to make the suffix follow.
            emit dialog->filterSelected(allFilesType());
            EXPECT_EQ(dialog->defaultSuffix(), "");
        }
        // This is the object name of the detail list in Qt's own file dialog. A native dialog
        // would have no such child.
        const auto* view = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        const QFontMetrics metrics(view->font());
        // Day, month, hour and minute all have two digits, which makes this a wide sample for the
        // date column.
        const QString date =
            QLocale().toString(QDateTime(QDate(2024, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
        // Section 3 holds the modification date and section 1 the size. 123,400,000 bytes are
        // shown as about 117.68 MiB, a long text for that column.
        EXPECT_GT(view->header()->sectionSize(3), metrics.horizontalAdvance(date));
        EXPECT_GT(view->header()->sectionSize(1),
                  metrics.horizontalAdvance(QLocale().formattedDataSize(123'400'000)));
    }
}
