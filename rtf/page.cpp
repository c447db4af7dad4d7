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

double defaultTab(const QTextDocument& doc)
{
    return twipsFromPixels(doc.defaultTextOption().tabStopDistance());
}

}  // namespace rtf
