#include "rtf/columns.h"

#include <QTextBlockFormat>

#include "rtf/limits.h"

namespace rtf {

namespace {

constexpr int kMaxColumns = 16;  // as many as word processors offer

}  // namespace

SectionColumns sectionColumns(const QTextBlockFormat& f)
{
    const QVariant v = f.property(SectionColumnsProperty);
    return v.canConvert<SectionColumns>() ? v.value<SectionColumns>() : SectionColumns{};
}

void setSectionColumns(QTextBlockFormat& f, const SectionColumns& columns)
{
    if (columns == SectionColumns{})
        f.clearProperty(SectionColumnsProperty);
    else
        f.setProperty(SectionColumnsProperty, QVariant::fromValue(columns));
}

ColumnWord readColumnWord(QByteArrayView word, bool hasParam, int param, SectionColumns& columns)
{
    if (word == "column") return ColumnWord::Break;
    if (word == "cols") {
        columns.count = hasParam ? qBound(1, param, kMaxColumns) : 1;
    } else if (word == "colsx") {
        columns.gap = hasParam ? qBound(0, param, limits::kMaxTwips) : 720;
    } else if (word == "linebetcol") {
        columns.lines = !hasParam || param != 0;
    } else {
        return ColumnWord::None;
    }
    return ColumnWord::Section;
}

QByteArray columnWords(const SectionColumns& columns)
{
    QByteArray words;
    if (columns.count > 1) words += "\\cols" + QByteArray::number(columns.count);
    if (columns.gap != 720) words += "\\colsx" + QByteArray::number(columns.gap);
    if (columns.lines) words += "\\linebetcol";
    return words;
}

}  // namespace rtf
