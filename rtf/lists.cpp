// The list table and the numbers it gives.
#include "rtf/lists.h"

namespace rtf {

namespace {

// Greedy: takes the largest value that still fits, as often as it fits. The pairs such as 900 "cm"
// must stay in descending order among the others, or 900 would come out as "dcccc". 1994 gives m,
// cm, xc, iv. Zero or less gives an empty string.
QString roman(int n)
{
    static const struct {
        int value;
        const char* digits;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                 {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                 {5, "v"},    {4, "iv"},   {1, "i"}};
    QString out;
    for (const auto& t : table)
        while (n >= t.value) {
            out += QLatin1String(t.digits);
            n -= t.value;
        }
    return out;
}

QString letters(int n)
{
    // a..z, then aa..zz, as word processors count.
    if (n <= 0) return QString();
    // Counts from 1, hence n - 1: 26 is "z", 27 is "aa", and 28 is (27 % 26) = 1, "b", repeated 27
    // / 26 + 1 = 2 times, "bb".
    const QChar c(char16_t(u'a' + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, c);
}

}  // namespace

QString formatNumber(int n, int format)
{
    switch (NumberFormat(format)) {
    case NumberFormat::UpperRoman:
        // 4000 and up would need a run of four or more m, so such numbers, like zero and below,
        // fall back to decimal.
        return n > 0 && n < 4000 ? roman(n).toUpper() : QString::number(n);
    case NumberFormat::LowerRoman: return n > 0 && n < 4000 ? roman(n) : QString::number(n);
    case NumberFormat::UpperLetter: return letters(n).toUpper();
    case NumberFormat::LowerLetter: return letters(n);
    case NumberFormat::DecimalZero: return n < 10 ? u'0' + QString::number(n) : QString::number(n);
    case NumberFormat::Ordinal: {
        // The last two digits are tested first, so that 112 gives "112th" although it ends in 2,
        // while 22 gives "22nd".
        const int t = n % 100, u = n % 10;
        const char* s = (t >= 11 && t <= 13) ? "th"
                        : u == 1             ? "st"
                        : u == 2             ? "nd"
                        : u == 3             ? "rd"
                                             : "th";
        return QString::number(n) + QLatin1String(s);
    }
    case NumberFormat::Bullet:
    case NumberFormat::None: return QString();
    default: return QString::number(n);
    }
}

void ListNumbering::addOverride(int override, int listId, const QHash<int, int>& starts,
                                const QHash<int, ListLevel>& formats)
{
    // The first definition of a number stands: the tables are written back before the text,
    // where one later in the file would define it for paragraphs the first one numbered.
    if (m_instances.contains(override)) return;
    Instance& i = m_instances[override];
    i.listId = listId;
    i.starts = starts;
    i.formats = formats;
}

// The override's own format of a level where it has one, else the list's.
const ListLevel& ListNumbering::levelOf(const Instance& in, const ListDefinition& list,
                                        int level) const
{
    const auto own = in.formats.constFind(level);
    return own != in.formats.constEnd() ? *own : list.levels[size_t(level)];
}

// Null also when the override names a list that was never defined. The pointer leads into the
// stored tables, so use it before they are changed.
const ListLevel* ListNumbering::level(int override, int level) const
{
    const auto i = m_instances.constFind(override);
    if (i == m_instances.constEnd()) return nullptr;
    const auto list = m_lists.constFind(i->listId);
    if (list == m_lists.constEnd()) return nullptr;
    return &levelOf(*i, *list, qBound(0, level, kListLevels - 1));
}

// Advances the count, so call it once per numbered paragraph, in reading order. Counters belong to
// the override: two overrides of one list count separately.
QString ListNumbering::next(int override, int level)
{
    level = qBound(0, level, kListLevels - 1);
    const auto in = m_instances.find(override);
    if (in == m_instances.end()) return QString();
    const auto list = m_lists.constFind(in->listId);
    if (list == m_lists.constEnd()) return QString();
    // A start set by the override comes first, then the startAt of the level's format in force.
    const auto start = [&](int l) { return in->starts.value(l, levelOf(*in, *list, l).startAt); };
    auto& counters = in->counters;
    counters[size_t(level)] = counters[size_t(level)] ? counters[size_t(level)] + 1 : start(level);
    // A higher level restarts the levels below it.
    for (int l = level + 1; l < kListLevels; ++l) counters[size_t(l)] = 0;
    QString out;
    for (const QChar c : levelOf(*in, *list, level).text) {
        if (c.unicode() < kListLevels) {
            const int l = c.unicode();
            // A level not yet started shows its start value without being counted. With level 1
            // text of two placeholders, each followed by a period, calls at levels 0, 1, 1, 0, 1
            // end in "1.1.", "1.2." and "2.1." for level 1.
            const int n = counters[size_t(l)] ? counters[size_t(l)] : start(l);
            out += formatNumber(n, levelOf(*in, *list, l).format);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace rtf
