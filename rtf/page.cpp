/*
 * Stores a document's page size and default tab width, and keeps paragraphs' tab stops in place
 * when indents change. Stop positions count from the tab origin, where a left-to-right paragraph's
 * tabs start, so moving that origin means rewriting them. keepTabsAcrossIndents() does so in two
 * steps: it shifts the existing stops, then has setMadeTabs() replace the ones it added earlier.
 * MadeTabsProperty remembers those by position, apart from the paragraph's own.
 */
#include "rtf/page.h"

#include <algorithm>
#include <cmath>

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextList>
#include <QTextDocument>
#include <QTextFrame>

#include "rtf/lengths.h"
#include "rtf/limits.h"

namespace rtf {

QSizeF documentPageSize(const QTextDocument& doc)
{
    return doc.rootFrame()->frameFormat().property(PageSizeProperty).toSizeF();
}

// A size with either side zero or negative removes the property, and documentPageSize() then
// returns an invalid size.
void setDocumentPageSize(QTextDocument& doc, QSizeF twips)
{
    QTextFrameFormat f = doc.rootFrame()->frameFormat();
    if (twips.isEmpty())
        f.clearProperty(PageSizeProperty);
    else
        f.setProperty(PageSizeProperty, twips);
    doc.rootFrame()->setFrameFormat(f);
}

void setDefaultTab(QTextDocument& doc, double twips)
{
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(pixelsFromTwips(twips));
    doc.setDefaultTextOption(option);
}

double tabOrigin(const QTextBlockFormat& f)
{
    if (f.layoutDirection() == Qt::RightToLeft) return 0;
    if (f.boolProperty(TabsOnLaterLinesProperty)) return f.leftMargin();
    return f.leftMargin() + f.textIndent();
}

double listIndent(const QTextBlock& block)
{
    // As Qt's layout has it: the paragraph's indent level and its list's, each a step wide.
    const QTextList* list = block.textList();
    const int steps = block.blockFormat().indent() + (list ? list->format().indent() : 0);
    return steps * block.document()->indentWidth();
}

double tabOrigin(const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    if (f.layoutDirection() == Qt::RightToLeft) return 0;
    return tabOrigin(f) + listIndent(block);
}

// `defaultTab` and `listIndent` are in the unit of the format's margins, not the twips that
// defaultTab() returns. A right-to-left paragraph only loses its made stops.
void setMadeTabs(QTextBlockFormat& f, double defaultTab, double listIndent)
{
    QList<QTextOption::Tab> tabs = f.tabPositions();
    QList<int> leaders = f.property(TabLeadersProperty).value<QList<int>>();
    const QList<double> before = f.property(MadeTabsProperty).value<QList<double>>();
    const auto near = [](double a, double b) { return qAbs(a - b) < 1e-6; };
    // Backwards, so that a removal does not move the entries still to be visited, and leaders stay
    // paired with their stops.
    for (qsizetype i = tabs.size(); i-- > 0;) {
        const bool made = tabs[i].type == QTextOption::LeftTab &&
                          std::any_of(before.begin(), before.end(),
                                      [&](double p) { return near(p, tabs[i].position); });
        if (!made) continue;
        tabs.removeAt(i);
        if (i < leaders.size()) leaders.removeAt(i);
    }
    QList<double> made;
    const auto add = [&](double position) {
        qsizetype i = 0;
        while (i < tabs.size() && tabs[i].position < position - 1e-6) ++i;
        // Not recorded as made, so the next call leaves it alone.
        if (i < tabs.size() && near(tabs[i].position, position)) return;  // the file's
        tabs.insert(i, QTextOption::Tab(position, QTextOption::LeftTab));
        if (!leaders.isEmpty() && i <= leaders.size()) leaders.insert(i, 0);
        made.append(position);
    };
    if (f.layoutDirection() != Qt::RightToLeft) {
        const double origin = tabOrigin(f) + listIndent;
        // A hanging indent gets a stop at the left margin: margin 40 and indent -20 give origin 20
        // and a stop at 20.
        if (f.textIndent() < 0 && !f.boolProperty(TabsOnLaterLinesProperty))
            add(f.leftMargin() + listIndent - origin);
        // Where the line starts off RTF's grid, Qt's would set every stop off by as much.
        const double steps = defaultTab > 0 ? origin / defaultTab : 0;
        if (defaultTab > 0 && !near(steps, std::round(steps))) {
            double last = 0;
            for (const QTextOption::Tab& t : tabs) last = qMax(last, t.position);
            // The first grid line past the last stop: with origin 20, a step of 48 and a last stop
            // at 100, k is 3 and the stop lands at 144 - 20 = 124.
            double k = std::floor((last + origin) / defaultTab) + 1;
            for (int n = 0; n < limits::kMaxTabStops; ++n, ++k) add(k * defaultTab - origin);
        }
    }
    if (tabs.isEmpty())
        f.clearProperty(QTextFormat::TabPositions);
    else
        f.setTabPositions(tabs);
    if (!leaders.isEmpty()) f.setProperty(TabLeadersProperty, QVariant::fromValue(leaders));
    if (made.isEmpty())
        f.clearProperty(MadeTabsProperty);
    else
        f.setProperty(MadeTabsProperty, QVariant::fromValue(made));
}

void shiftTabStops(QTextBlockFormat& f, double shift)
{
    if (shift == 0) return;
    QList<QTextOption::Tab> tabs = f.tabPositions();
    for (QTextOption::Tab& t : tabs) t.position -= shift;
    if (!tabs.isEmpty()) f.setTabPositions(tabs);
    // The record must move with the stops, or setMadeTabs() would no longer recognise them.
    QList<double> made = f.property(MadeTabsProperty).value<QList<double>>();
    for (double& position : made) position -= shift;
    if (!made.isEmpty()) f.setProperty(MadeTabsProperty, QVariant::fromValue(made));
}

// `before` is the origin, list indent included, taken before the indents changed. If it goes from
// 20 to 30, a stop at 100 becomes 90 and stays 120 from the edge.
void keepTabsAcrossIndents(QTextBlockFormat& f, double before, double defaultTab, double listIndent)
{
    if (f.layoutDirection() == Qt::RightToLeft) listIndent = 0;
    const double shift = tabOrigin(f) + listIndent - before;
    shiftTabStops(f, shift);
    setMadeTabs(f, defaultTab, listIndent);
}

double defaultTab(const QTextDocument& doc)
{
    return twipsFromPixels(doc.defaultTextOption().tabStopDistance());
}

}  // namespace rtf
