/*
 * Translates between RTF's paragraph-position control words and a ParagraphFrame, and keeps that
 * frame on a block format as a single property. readFrameWord() gathers words one at a time into a
 * frame the caller holds, setParagraphFrame() stores the result, paragraphFrame() fetches it, and
 * frameWords() spells it out again. The positioned flag links them: a frame without it is neither
 * stored nor written, whatever wrap or distances it holds.
 */
#include "rtf/frames.h"

#include <QTextBlockFormat>

#include "rtf/limits.h"

namespace rtf {

namespace {

constexpr int kMaxPosition = 4 * limits::kMaxTwips;  // as far as the largest paper reaches

// Returns a pointer into a static table, so it stays valid after the call; null means the word is
// no wrap word.
const ParagraphFrame::Wrap* wrapOf(QByteArrayView word)
{
    using F = ParagraphFrame;
    struct Wrap {
        const char* word;
        F::Wrap wrap;
    };
    static const Wrap wraps[] = {
        {"wrapdefault", F::Around},  {"wraparound", F::Around}, {"wraptight", F::Tight},
        {"nowrap", F::TopAndBottom}, {"overlay", F::Over},
    };
    for (const Wrap& w : wraps)
        if (word == w.word) return &w.wrap;
    return nullptr;
}

}  // namespace

// A format without the property gives a default frame, whose positioned is false.
ParagraphFrame paragraphFrame(const QTextBlockFormat& f)
{
    const QVariant v = f.property(ParagraphFrameProperty);
    return v.canConvert<ParagraphFrame>() ? v.value<ParagraphFrame>() : ParagraphFrame{};
}

void setParagraphFrame(QTextBlockFormat& f, const ParagraphFrame& frame)
{
    if (frame.positioned)
        f.setProperty(ParagraphFrameProperty, QVariant::fromValue(frame));
    else
        f.clearProperty(ParagraphFrameProperty);
}

bool readFrameWord(QByteArrayView word, bool hasParam, int param, ParagraphFrame& frame)
{
    using F = ParagraphFrame;
    // A word without a number counts as 0. Clamping both ways also keeps the magnitude of a
    // negative \absh representable.
    const int twips = hasParam ? qBound(-kMaxPosition, param, kMaxPosition) : 0;
    struct Base {
        const char* word;
        bool horizontal;
        F::Base base;
    };
    static const Base bases[] = {
        {"phcol", true, F::Column},  {"phmrg", true, F::Margin}, {"phpg", true, F::Page},
        {"pvmrg", false, F::Margin}, {"pvpg", false, F::Page},   {"pvpara", false, F::Paragraph},
    };
    struct Align {
        const char* word;
        bool horizontal;
        F::Align align;
    };
    static const Align aligns[] = {
        {"posxl", true, F::Left}, {"posxc", true, F::Centre},  {"posxr", true, F::Right},
        {"posyt", false, F::Top}, {"posyc", false, F::Centre}, {"posyb", false, F::Bottom},
    };
    if (word == "posx") {
        frame.x = twips;
        frame.alignX = F::At;
    } else if (word == "posy") {
        frame.y = twips;
        frame.alignY = F::At;
    } else if (word == "absw") {
        // A negative width becomes 0, the column's width; the height below keeps its sign, which
        // tells exact from minimum.
        frame.width = qBound(0, twips, kMaxPosition);
    } else if (word == "absh") {
        frame.height = twips;
    } else if (const F::Wrap* wrap = wrapOf(word)) {
        frame.wrap = *wrap;  // how text flows is no position: it makes no frame on its own
        return true;
    } else if (word == "dxfrtext" || word == "dfrmtxtx" || word == "dfrmtxty") {
        const int distance = qBound(0, twips, limits::kMaxTwips);
        // \dxfrtext passes both tests and so sets both distances; each of the other two words sets
        // one.
        if (word != "dfrmtxty") frame.distanceX = distance;
        if (word != "dfrmtxtx") frame.distanceY = distance;
        return true;
    } else {
        bool found = false;
        for (const Base& b : bases)
            if (word == b.word) {
                (b.horizontal ? frame.horizontal : frame.vertical) = b.base;
                found = true;
            }
        for (const Align& a : aligns)
            if (word == a.word) {
                (a.horizontal ? frame.alignX : frame.alignY) = a.align;
                found = true;
            }
        if (!found) return false;
    }
    // Only position, size, base and alignment words get here.
    frame.positioned = true;
    return true;
}

QByteArray frameWords(const ParagraphFrame& frame)
{
    if (!frame.positioned) return {};
    using F = ParagraphFrame;
    // Indexed by the enums' values, so the order of entries must follow them. Base serves both
    // axes: Paragraph across and Column down have no word and fall back to the axis's default.
    static const char* const horizontal[] = {"\\phcol", "\\phmrg", "\\phpg", "\\phcol"};
    static const char* const vertical[] = {"\\pvmrg", "\\pvmrg", "\\pvpg", "\\pvpara"};
    static const char* const alignX[] = {"", "\\posxl", "\\posxc", "\\posxr"};
    static const char* const alignY[] = {"", "\\posyt", "\\posyc", "\\posyb"};
    QByteArray words = QByteArray(horizontal[frame.horizontal]) + vertical[frame.vertical];
    words += frame.alignX == F::At ? "\\posx" + QByteArray::number(frame.x)
                                   : QByteArray(alignX[frame.alignX]);
    words += frame.alignY == F::At ? "\\posy" + QByteArray::number(frame.y)
                                   : QByteArray(alignY[frame.alignY]);
    if (frame.width > 0) words += "\\absw" + QByteArray::number(frame.width);
    if (frame.height != 0) words += "\\absh" + QByteArray::number(frame.height);
    static const char* const wraps[] = {"", "\\wraptight", "\\nowrap", "\\overlay"};
    words += wraps[frame.wrap];
    // Equal distances take one word: 180 and 180 give \dxfrtext180, while 180 and 0 give
    // \dfrmtxtx180\dfrmtxty0. Two zeros write nothing.
    if (frame.distanceX == frame.distanceY) {
        if (frame.distanceX > 0) words += "\\dxfrtext" + QByteArray::number(frame.distanceX);
    } else {
        words += "\\dfrmtxtx" + QByteArray::number(frame.distanceX);
        words += "\\dfrmtxty" + QByteArray::number(frame.distanceY);
    }
    return words;
}

}  // namespace rtf
