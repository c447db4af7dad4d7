#include "rtf/extras.h"

#include <QHash>
#include <QTextDocument>

namespace rtf {

namespace {

// A dynamic property of the document: it follows the document, not its clones.
constexpr char kExtras[] = "qnRtfExtras";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DocumentExtras extrasOf(const QTextDocument& doc)
{
    const QVariant v = doc.property(kExtras);
    return v.canConvert<DocumentExtras>() ? v.value<DocumentExtras>() : DocumentExtras{};
}

void setExtras(QTextDocument& doc, const DocumentExtras& extras)
{
    doc.setProperty(kExtras, extras.isEmpty() ? QVariant() : QVariant::fromValue(extras));
}

QByteArray standaloneRtf(const DocumentExtras& extras, QByteArrayView group)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(extras.codePage);
    if (extras.defaultFont >= 0) out += "\\deff" + QByteArray::number(extras.defaultFont);
    out += "{\\fonttbl";
    for (auto it = extras.fonts.cbegin(); it != extras.fonts.cend(); ++it) {
        out += "{\\f" + QByteArray::number(it.key());
        if (it->codePage > 0) out += "\\cpg" + QByteArray::number(it->codePage);
        QString name = it->name;
        name.remove(u';').remove(u'{').remove(u'}').remove(u'\\');
        out += ' ';
        for (const QChar c : name)
            out += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                      : "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        out += ";}";
    }
    out += "}{\\colortbl";
    for (const QColor& c : extras.colors) {
        if (c.isValid())
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue());
        out += ';';
    }
    out += '}';
    out += extras.listTable;
    out += extras.listOverrideTable;
    out += group;
    out += '}';
    return out;
}

QByteArray groupContent(QByteArrayView group)
{
    qsizetype i = group.startsWith('{') ? 1 : 0;
    if (group.sliced(i).startsWith("\\*")) i += 2;
    if (i < group.size() && group[i] == '\\') {
        ++i;
        while (i < group.size() && isLetter(group[i])) ++i;
        while (i < group.size() && (isDigit(group[i]) || group[i] == '-')) ++i;
        if (i < group.size() && group[i] == ' ') ++i;
    }
    return "{" + group.sliced(i).toByteArray();
}

QByteArray statingUc(QByteArrayView group, int uc)
{
    if (uc == kWrittenUc) return group.toByteArray();
    // Past the brace, any \* and line ends, and the opening word with its parameter: the word
    // must stay the group's first, or it would not open it.
    const qsizetype n = group.size();
    qsizetype i = group.startsWith('{') ? 1 : 0;
    for (;;) {
        while (i < n && (group[i] == '\r' || group[i] == '\n')) ++i;
        if (i + 1 >= n || group[i] != '\\' || group[i + 1] != '*') break;
        i += 2;
    }
    if (i + 1 >= n || group[i] != '\\' || !isLetter(group[i + 1])) return group.toByteArray();
    ++i;
    while (i < n && isLetter(group[i])) ++i;
    if (i + 1 < n && group[i] == '-' && isDigit(group[i + 1])) ++i;
    while (i < n && isDigit(group[i])) ++i;
    // The space that ended the opening word ends the new one.
    const QByteArray word = "\\uc" + QByteArray::number(uc) + (i < n && group[i] == ' ' ? "" : " ");
    QByteArray out;
    out.reserve(n + word.size());
    out += group.first(i);
    out += word;
    out += group.sliced(i);
    return out;
}

QByteArray renumbered(QByteArrayView group, const QHash<int, int>& fonts,
                      const QHash<int, int>& colors)
{
    QByteArray out;
    out.reserve(group.size() + 16);
    qsizetype i = 0;
    const qsizetype n = group.size();
    while (i < n) {
        const char c = group[i];
        if (c != '\\' || i + 1 >= n || !isLetter(group[i + 1])) {
            out += c;
            // A control symbol's character is not the start of a word: \\f stays as it is.
            if (c == '\\' && i + 1 < n) out += group[++i];
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isLetter(group[end])) ++end;
        const QByteArrayView word = group.sliced(i + 1, end - i - 1);
        qsizetype digits = end;
        while (digits < n && isDigit(group[digits])) ++digits;
        const QHash<int, int>* map = nullptr;
        if (word == "f" || word == "af" || word == "pnf")
            map = &fonts;
        else if (word == "cf" || word == "cb" || word == "highlight" || word == "chcbpat" ||
                 word == "cbpat" || word == "cfpat")
            map = &colors;
        if (map && digits > end) {
            const int number = group.sliced(end, digits - end).toInt();
            const auto it = map->constFind(number);
            out += '\\';
            out += word;
            out += QByteArray::number(it != map->constEnd() ? *it : number);
            i = digits;
            continue;
        }
        out += group.sliced(i, end - i);
        i = end;
    }
    return out;
}

}  // namespace rtf
