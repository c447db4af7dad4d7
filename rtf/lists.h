// Numbered and bulleted paragraphs: the list table (\listtable, \listoverridetable), the
// older paragraph numbering (\pn), and the numbers they give paragraph after paragraph.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

namespace rtf {

// \levelnfc values the numbering knows; others number as decimal.
enum class NumberFormat : int {
    Decimal = 0,
    UpperRoman = 1,
    LowerRoman = 2,
    UpperLetter = 3,
    LowerLetter = 4,
    Ordinal = 5,
    DecimalZero = 22,
    Bullet = 23,
    None = 255,
};

constexpr int kListLevels = 9;

struct ListLevel {
    int format = 0;           // \levelnfc
    int startAt = 1;          // \levelstartat
    int follow = 0;           // \levelfollow: 0 tab, 1 space, 2 nothing
    QString text;             // \leveltext without its length; U+0000..U+0008 stand for levels
    int left = 0, first = 0;  // indents in twips; 0 and 0 when the level gives none
    bool hasIndent = false;
    int font = -1;  // the file's font number of the number or bullet
    // The number's own look where the level gives it (\fs, \cf, \b, \i), else the text's.
    std::optional<int> halfPoints, foreground;
    std::optional<bool> bold, italic;
};

struct ListDefinition {
    std::array<ListLevel, kListLevels> levels{};
};

// The number `n` in `format`: "3", "iv", "C", "03"; a bullet or none gives nothing.
QString formatNumber(int n, int format);

// The lists of a document and the numbers they have given so far, in reading order.
class ListNumbering {
public:
    void define(int listId, const ListDefinition& list) { m_lists.insert(listId, list); }
    // \ls `override` is an instance of list `listId`; `starts` gives levels that restart.
    // `formats` levels that it draws in a format of its own (\listoverrideformat).
    void addOverride(int override, int listId, const QHash<int, int>& starts,
                     const QHash<int, ListLevel>& formats = {});
    // The level of \ls `override` at `level`, or null when the file defines none.
    const ListLevel* level(int override, int level) const;
    // The next marker of \ls `override` at `level` ("1.", "a)", "1.2.", "•").
    QString next(int override, int level);

private:
    struct Instance {
        int listId = 0;
        QHash<int, int> starts;
        QHash<int, ListLevel> formats;
        std::array<int, kListLevels> counters{};  // 0: the level has not started
    };
    const ListLevel& levelOf(const Instance& in, const ListDefinition& list, int level) const;
    QHash<int, ListDefinition> m_lists;
    QHash<int, Instance> m_instances;
};

// Paragraph numbering of the older kind, one {\pn ...} group per paragraph.
struct OldNumbering {
    enum Kind : quint8 { None, Bullet, Body, Level } kind = None;
    int level = 0;          // \pnlvlN
    int format = 0;         // as \levelnfc
    int start = 1;          // \pnstart
    QString before, after;  // \pntxtb, \pntxta
    int font = -1;          // \pnf
    bool restart = false;   // \pnrestart
};

}  // namespace rtf
