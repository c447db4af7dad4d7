// Raised and lowered, spaced and scaled text: read into the character format at the text's own
// size, and written back as read.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/raised.h"
#include "rtf/rtf.h"

namespace {

// The format of the first character of `word` in `doc`.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    const int at = doc.toPlainText().indexOf(word);
    if (at < 0) return {};
    const QTextBlock block = doc.findBlock(at);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(at)) return it.fragment().charFormat();
    return {};
}

struct Look {
    int raise = 0;  // half-points
    int scale = 100;
    int spacing = 0;  // twips
    double points = 12;
};

TEST(RaisedText, ReadsAtItsOwnSizeAndWritesBackAsRead)
{
    struct Case {
        const char* name;
        const char* rtf;
        Look look;
        const char* written;  // what the writer says of it; null: none of these words
    };
    const Case cases[] = {
        // A note's mark as word processors write it: raised, not made smaller.
        {"note mark", R"({\rtf1 a{\up6 word}\par})", {6}, "\\up6 "},
        {"raised without a number", R"({\rtf1 a{\up word}\par})", {6}, "\\up6 "},
        {"lowered", R"({\rtf1\fs20 a{\dn9 word}\par})", {-9, 100, 0, 10}, "\\dn9 "},
        {"lowered without a number", R"({\rtf1 a{\dn word}\par})", {-6}, "\\dn6 "},
        {"raised at a large size",
         R"({\rtf1 a{\fs72\up24 word}\par})",
         {24, 100, 0, 36},
         "\\up24 "},
        {"scaled", R"({\rtf1 a{\charscalex50 word}\par})", {0, 50}, "\\charscalex50 "},
        {"scaled to its own width",
         R"({\rtf1 a{\charscalex200\charscalex word}\par})",
         {},
         nullptr},
        {"scaled to no width", R"({\rtf1 a{\charscalex0 word}\par})", {}, nullptr},
        {"scale past what Word allows",
         R"({\rtf1 a{\charscalex9999 word}\par})",
         {0, 600},
         "\\charscalex600 "},
        {"expanded in quarter points",
         R"({\rtf1 a{\expnd4 word}\par})",
         {0, 100, 20},
         "\\expnd4\\expndtw20 "},
        {"condensed in twips",
         R"({\rtf1 a{\expndtw-30 word}\par})",
         {0, 100, -30},
         "\\expnd-6\\expndtw-30 "},
        {"the later of the two words",
         R"({\rtf1 a{\expnd4\expndtw25 word}\par})",
         {0, 100, 25},
         "\\expnd5\\expndtw25 "},
        {"all at once",
         R"({\rtf1 a{\up4\charscalex80\expndtw10 word}\par})",
         {4, 80, 10},
         "\\up4\\charscalex80\\expnd2\\expndtw10 "},
        {"ended by plain", R"({\rtf1 {\up6\charscalex50\expnd4\plain word}\par})", {}, nullptr},
        {"ended with the group",
         R"({\rtf1 {\up6\charscalex50\expnd4 a} word\par})",
         {},
         "\\up6\\charscalex50\\expnd4\\expndtw20 a}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        const QTextCharFormat f = formatOf(doc, QStringLiteral("word"));
        EXPECT_EQ(rtf::raiseHalfPoints(f, doc.defaultFont()), c.look.raise);
        EXPECT_EQ(rtf::characterScale(f), c.look.scale);
        EXPECT_EQ(rtf::letterSpacingTwips(f), c.look.spacing);
        EXPECT_EQ(f.fontPointSize(), c.look.points);
        EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignNormal);

        const QByteArray saved = rtf::write(doc);
        for (const char* word : {"\\up", "\\dn", "\\charscalex", "\\expnd"}) {
            if (!c.written || !QByteArray(c.written).contains(word)) {
                EXPECT_FALSE(saved.contains(word)) << word << " in " << saved.toStdString();
            }
        }
        if (c.written) {
            EXPECT_TRUE(saved.contains(c.written)) << saved.toStdString();
        }
        QTextDocument again;
        ASSERT_TRUE(rtf::read(saved, again));
        EXPECT_EQ(rtf::write(again).toStdString(), saved.toStdString());
        const QTextCharFormat back = formatOf(again, QStringLiteral("word"));
        EXPECT_EQ(rtf::raiseHalfPoints(back, again.defaultFont()), c.look.raise);
        EXPECT_EQ(rtf::characterScale(back), c.look.scale);
        EXPECT_EQ(rtf::letterSpacingTwips(back), c.look.spacing);
    }
}

// The raise is a length, not a share of the size: text raised alike at two sizes stands at one
// height, which the layout shows as the baseline offset the format gives. So does the text an
// EQ field raises.
TEST(RaisedText, MovesByItsHalfPointsWhateverItsSize)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1 a{\fs16\up12 small} b{\fs48\up12 large})"
                          R"( {\fs36{\field{\*\fldinst EQ \\s\\up3(shown)}}}\par})",
                          doc));
    const auto moved = [&](const char* word) {
        const QTextCharFormat f = formatOf(doc, QLatin1String(word));
        const QFontMetricsF metrics(f.font().resolve(doc.defaultFont()));
        return f.baselineOffset() / 100 * (metrics.ascent() + metrics.descent());
    };
    EXPECT_NEAR(moved("small"), rtf::pixelsFromTwips(120), 0.01);
    EXPECT_NEAR(moved("large"), rtf::pixelsFromTwips(120), 0.01);
    EXPECT_NEAR(moved("shown"), rtf::pixelsFromTwips(60), 0.01);  // an EQ field's \up, in points
}

}  // namespace
