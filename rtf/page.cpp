#include "rtf/page.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextFrame>

#include "rtf/lengths.h"

namespace rtf {

QSizeF documentPageSize(const QTextDocument& doc)
{
    return doc.rootFrame()->frameFormat().property(PageSizeProperty).toSizeF();
}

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
    return f.leftMargin() + f.textIndent();
}

void setHangingTab(QTextBlockFormat& f)
{
    QList<QTextOption::Tab> tabs = f.tabPositions();
    QList<int> leaders = f.property(TabLeadersProperty).value<QList<int>>();
    const auto at = [&](double position) {
        qsizetype i = 0;
        while (i < tabs.size() && tabs[i].position < position - 1e-6) ++i;
        return i;
    };
    if (f.hasProperty(HangingTabProperty)) {
        const qsizetype i = at(f.doubleProperty(HangingTabProperty));
        if (i < tabs.size()) {
            tabs.removeAt(i);
            if (i < leaders.size()) leaders.removeAt(i);
        }
        f.clearProperty(HangingTabProperty);
    }
    if (f.textIndent() < 0 && f.layoutDirection() != Qt::RightToLeft) {
        const double position = f.leftMargin() - tabOrigin(f);
        const qsizetype i = at(position);
        if (i == tabs.size() || tabs[i].position > position + 1e-6) {
            tabs.insert(i, QTextOption::Tab(position, QTextOption::LeftTab));
            if (i <= leaders.size() && !leaders.isEmpty()) leaders.insert(i, 0);
            f.setProperty(HangingTabProperty, position);
        }
    }
    if (tabs.isEmpty())
        f.clearProperty(QTextFormat::TabPositions);
    else
        f.setTabPositions(tabs);
    if (!leaders.isEmpty()) f.setProperty(TabLeadersProperty, QVariant::fromValue(leaders));
}

double defaultTab(const QTextDocument& doc)
{
    return twipsFromPixels(doc.defaultTextOption().tabStopDistance());
}

}  // namespace rtf
