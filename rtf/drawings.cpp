/*
 * Turns the control words of drawing objects into Drawing values and such values back into groups.
 * take() gathers one drawing at a time in m_current, with its colours, fill and points kept aside
 * in members; pending() works these into the finished value. A \do closes the drawing before it,
 * and clear() drops what was gathered once it is no longer wanted. drawingGroups() needs none of
 * this state and writes words that take() understands.
 */
#include "rtf/drawings.h"

#include "rtf/limits.h"

namespace rtf {

namespace {

constexpr int kMaxPosition = 4 * limits::kMaxTwips;

}  // namespace

bool DrawingWords::take(QByteArrayView word, bool hasParam, int param)
{
    if (word != "do" && word != "dodhgt" && !word.startsWith("dobx") && !word.startsWith("doby") &&
        !word.startsWith("dp"))
        return false;
    // A missing parameter counts as 0, and a huge one is cut to the limit on either side of zero,
    // so coordinates stay bounded.
    const int value = hasParam ? qBound(-kMaxPosition, param, kMaxPosition) : 0;
    // Worked out for every word, though just the colour words use it: 300 becomes 255, -5 becomes
    // 0.
    const int colour = qBound(0, value, 255);
    Drawing& d = m_current;
    if (word == "do") {
        // Must come before the resets below: pending() still needs the old colours, flags and
        // points to complete the drawing, which it puts last.
        if (m_started) m_done.append(pending().last());
        m_current = Drawing{};
        m_started = true;
        m_filled = m_hollow = false;
        m_points.clear();
        return true;
    }
    // Before the first \do, or after clear(), there is no drawing to change, so the word is
    // refused.
    if (!m_started) return false;
    struct Base {
        const char* word;
        bool horizontal;
        Drawing::Base base;
    };
    static const Base bases[] = {
        {"dobxcolumn", true, Drawing::Column},  {"dobxmargin", true, Drawing::Margin},
        {"dobxpage", true, Drawing::Page},      {"dobypara", false, Drawing::Paragraph},
        {"dobymargin", false, Drawing::Margin}, {"dobypage", false, Drawing::Page},
    };
    for (const Base& b : bases)
        if (word == b.word) {
            (b.horizontal ? d.horizontal : d.vertical) = b.base;
            return true;
        }
    if (word == "dpline")
        d.kind = Drawing::Line;
    else if (word == "dprect")
        d.kind = Drawing::Rectangle;
    else if (word == "dpellipse")
        d.kind = Drawing::Ellipse;
    else if (word == "dpx")
        d.x = value;
    else if (word == "dpy")
        d.y = value;
    else if (word == "dpxsize")
        d.width = value;
    else if (word == "dpysize")
        d.height = value;
    else if (word == "dplinew")
        d.lineWidth = qMax(0, value);
    else if (word == "dplinecor")
        m_lineColour[0] = colour;
    else if (word == "dplinecog")
        m_lineColour[1] = colour;
    else if (word == "dplinecob")
        m_lineColour[2] = colour;
    else if (word == "dplinehollow")
        m_hollow = true;
    else if (word == "dpfillbgcr")
        m_fillColour[0] = colour;
    else if (word == "dpfillbgcg")
        m_fillColour[1] = colour;
    else if (word == "dpfillbgcb")
        m_fillColour[2] = colour;
    else if (word == "dpfillpat")
        m_filled = value != 0;
    else if (word == "dpptx" || word == "dppty")
        m_points.append(value);
    // The drawing's other words (its shadow, its arrows, text boxes ...) are not drawn.
    return true;
}

// Works on copies, so it can be called midway and again. Whichever end a line starts from, the
// result is the same: points 0,100 to 200,0 and 200,0 to 0,100 both give differing signs, hence
// reversed. Level and upright lines never are.
QList<Drawing> DrawingWords::pending() const
{
    QList<Drawing> drawings = m_done;
    if (!m_started) return drawings;
    Drawing d = m_current;
    d.line = m_hollow ? QColor() : QColor(m_lineColour[0], m_lineColour[1], m_lineColour[2]);
    d.fill = m_filled ? QColor(m_fillColour[0], m_fillColour[1], m_fillColour[2]) : QColor();
    // Points x0 y0 x1 y1: a line that rises from left to right runs from the bottom left.
    if (d.kind == Drawing::Line && m_points.size() >= 4)
        d.reversed = (m_points[2] - m_points[0] > 0) != (m_points[3] - m_points[1] > 0) &&
                     m_points[3] != m_points[1] && m_points[2] != m_points[0];
    drawings.append(d);
    return drawings;
}

void DrawingWords::clear()
{
    m_done.clear();
    // The rest of m_current may stay, as the next \do replaces it.
    m_started = false;
}

QByteArray drawingGroups(const QList<Drawing>& drawings)
{
    // These tables are indexed by the enums' values, so their order must follow Kind and Base. A
    // base that has no word in its direction falls back to the default one.
    static const char* const kinds[] = {"\\dpline", "\\dprect", "\\dpellipse"};
    static const char* const across[] = {"\\dobxcolumn", "\\dobxmargin", "\\dobxpage",
                                         "\\dobxcolumn"};
    static const char* const down[] = {"\\dobypara", "\\dobymargin", "\\dobypage", "\\dobypara"};
    const auto n = [](int value) { return QByteArray::number(value); };
    QByteArray out;
    for (const Drawing& d : drawings) {
        out += QByteArray("{\\do") + across[d.horizontal] + down[d.vertical] + kinds[d.kind];
        if (d.kind == Drawing::Line) {
            // With height 300, a reversed line goes from y 300 to y 0, which pending() reads as
            // rising again.
            const int y0 = d.reversed ? d.height : 0, y1 = d.reversed ? 0 : d.height;
            out += "\\dpptx0\\dppty" + n(y0) + "\\dpptx" + n(d.width) + "\\dppty" + n(y1);
        }
        out += "\\dpx" + n(d.x) + "\\dpy" + n(d.y) + "\\dpxsize" + n(d.width) + "\\dpysize" +
               n(d.height) + "\\dplinew" + n(d.lineWidth);
        if (d.line.isValid())
            out += "\\dplinecor" + n(d.line.red()) + "\\dplinecog" + n(d.line.green()) +
                   "\\dplinecob" + n(d.line.blue()) + "\\dplinesolid";
        else
            out += "\\dplinehollow";
        // Without a fill nothing is written, since \do already resets a drawing to unfilled.
        if (d.fill.isValid())
            out += "\\dpfillbgcr" + n(d.fill.red()) + "\\dpfillbgcg" + n(d.fill.green()) +
                   "\\dpfillbgcb" + n(d.fill.blue()) + "\\dpfillpat1";
        out += "}";
    }
    return out;
}

}  // namespace rtf
