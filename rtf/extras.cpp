#include "rtf/extras.h"

#include <algorithm>
#include <vector>

#include <QHash>
#include <QTextDocument>

#include "rtf/codepage.h"
#include "rtf/keywords.h"
#include "rtf/tokenizer.h"

namespace rtf {

namespace {

// A dynamic property of the document: it follows the document, not its clones.
constexpr char kExtras[] = "qnRtfExtras";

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
    if (ControlWord w; scanControlWord(group, i, &w)) i = w.end;
    return "{" + group.sliced(i).toByteArray();
}

namespace {

// `group` with `word` after its opening word: past the brace, any \* and line ends, and the
// opening word with its parameter, which must stay the group's first, or it would not open it.
QByteArray stating(QByteArrayView group, const QByteArray& word)
{
    const qsizetype n = group.size();
    qsizetype i = group.startsWith('{') ? 1 : 0;
    for (;;) {
        while (i < n && (group[i] == '\r' || group[i] == '\n')) ++i;
        if (i + 1 >= n || group[i] != '\\' || group[i + 1] != '*') break;
        i += 2;
    }
    ControlWord opening;
    if (!scanControlWord(group, i, &opening)) return group.toByteArray();
    i = opening.paramEnd;
    // The space that ended the opening word ends the new one.
    const QByteArray stated = word + (i < n && group[i] == ' ' ? "" : " ");
    QByteArray out;
    out.reserve(n + stated.size());
    out += group.first(i);
    out += stated;
    out += group.sliced(i);
    return out;
}

}  // namespace

QByteArray statingUc(QByteArrayView group, int uc)
{
    if (uc == kWrittenUc) return group.toByteArray();
    return stating(group, "\\uc" + QByteArray::number(uc));
}

QByteArray statingFont(QByteArrayView group, int font)
{
    return stating(group, "\\f" + QByteArray::number(font));
}

QByteArray statingUnicode(QByteArrayView group, int codePage, CodePageDecoder& decoder,
                          const std::function<int(int)>& fontCodePage, bool readAsSkipped)
{
    if (!group.contains("\\'") && !group.contains("\\\\") && !group.contains("\\{") &&
        !group.contains("\\}") &&
        std::all_of(group.begin(), group.end(), [](char c) { return uchar(c) < 0x80; }))
        return group.toByteArray();
    const qsizetype n = group.size();
    QByteArray out, run;
    out.reserve(n + 16);
    QString text;
    int cp = codePage;
    int uc = kWrittenUc;
    int skip = 0;       // fallback units of a \u still to come: they stay as they are
    bool lead = false;  // the run ends in a lead byte whose trail byte comes next
    // A group the reader skips (after \* and a word it does not know, or a table it does not
    // read) stays as it is: its text is no text. Only a lead byte given as \'hh takes a
    // trail byte there, as in the reader.
    bool skipped = false, star = false;
    struct Outer {
        int cp, uc;
        bool skipped;
    };
    std::vector<Outer> outer;  // the groups around
    const auto flush = [&] {
        lead = false;
        if (run.isEmpty()) return;
        text.resize(0);
        decoder.decode(cp, run, text);
        out += "{\\uc1";
        for (const QChar c : text) out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        out += '}';
        run.resize(0);
    };
    // Text in the written code page, or in a symbol font's, stays as it is. A lead byte's
    // trail byte belongs to its character, whatever its value; in a double-byte code page the
    // text after it goes with it too, as the reader decodes it in one piece (a lead byte that
    // pairs with nothing leaves the next byte to start a character).
    // A raw lead byte in a group the reader skipped took no trail byte there.
    const auto take = [&](uchar byte, bool raw) {
        if (cp <= 0 || cp == kWrittenCodePage) return false;
        const bool doubleByte = isLeadByte(cp, 0x81) || isLeadByte(cp, 0x84);
        if (byte < 0x80 && !lead && !(doubleByte && !run.isEmpty())) return false;
        run += char(byte);
        lead = !lead && isLeadByte(cp, byte) && !(raw && readAsSkipped);
        return true;
    };
    for (qsizetype i = 0; i < n;) {
        const char c = group[i];
        // A brace or backslash that the reader took for a trail byte comes as \'hh
        // (Reader::bytesAsKept): as it stands, it is one of the syntax.
        const bool trail = lead && uchar(c) >= 0x40 && c != '\\' && c != '{' && c != '}';
        const bool wasStar = star;
        star = false;
        if (!trail && (c == '{' || c == '}')) {
            flush();
            skip = 0;
            if (c == '{') {
                outer.push_back(Outer{cp, uc, skipped});
            } else if (!outer.empty()) {
                cp = outer.back().cp;
                uc = outer.back().uc;
                skipped = outer.back().skipped;
                outer.pop_back();
            }
            out += c;
            ++i;
            continue;
        }
        if (skipped && (c != '\\' || i + 1 >= n || trail)) {
            lead = false;
            out += c;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= n || trail) {
            if ((c == '\r' || c == '\n') && !trail) {
                // No text: the run it stands in goes on after it, as the reader reads it.
                if (run.isEmpty()) out += c;
            } else if (skip > 0) {
                --skip;
                out += c;
            } else if (!take(uchar(c), true)) {
                flush();
                out += c;
            }
            ++i;
            continue;
        }
        const char d = group[i + 1];
        if (d == '\'' && i + 3 < n && hexValue(group[i + 2]) >= 0 && hexValue(group[i + 3]) >= 0) {
            const uchar byte = uchar(hexValue(group[i + 2]) * 16 + hexValue(group[i + 3]));
            if (skipped) {
                lead = !lead && isLeadByte(cp, byte);
                out += group.sliced(i, 4);
            } else if (skip > 0) {
                --skip;
                out += group.sliced(i, 4);
            } else if (!take(byte, false)) {
                flush();
                out += group.sliced(i, 4);
            }
            i += 4;
            continue;
        }
        // \\, \{ and \} are text of the code page too, which in a double-byte one need not be
        // theirs (0x5C is a currency sign in some).
        if (!skipped && (d == '\\' || d == '{' || d == '}') && cp > 0 && cp != kWrittenCodePage &&
            (isLeadByte(cp, 0x81) || isLeadByte(cp, 0x84))) {
            run += d;
            lead = false;
            skip = 0;
            i += 2;
            continue;
        }
        flush();
        skip = 0;
        lead = false;
        star = d == '*';
        qsizetype end = i + 2;
        if (ControlWord w; scanControlWord(group, i, &w)) {
            end = w.end;
            const QByteArrayView word = w.word;
            const int param = w.param;
            const Kw kw = keyword(word);
            // The tables, too, are skipped in a kept group.
            if ((wasStar && kw == Kw::Unknown) || kw == Kw::SkipDest || kw == Kw::FontTable ||
                kw == Kw::ColorTable)
                skipped = true;
            if (word == "bin") {  // its data goes as it is
                end = qMin(n, end + qMax(0, param));
            } else if (skipped) {
                // its words act on nothing
            } else if (word == "u" && w.hasParam) {
                skip = uc;
            } else if (word == "uc") {
                uc = qMax(0, param);
            } else if (fontCodePage && word == "f") {
                cp = fontCodePage(qMax(0, param));
            } else if (fontCodePage && word == "plain") {
                cp = fontCodePage(-1);
            }
        }
        out += group.sliced(i, end - i);
        i = end;
    }
    flush();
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
        ControlWord w;
        if (c != '\\' || !scanControlWord(group, i, &w)) {
            out += c;
            // A control symbol's character is not the start of a word: \\f stays as it is.
            if (c == '\\' && i + 1 < n) out += group[++i];
            ++i;
            continue;
        }
        const QByteArrayView word = w.word;
        const QHash<int, int>* map = nullptr;
        if (word == "f" || word == "af" || word == "pnf")
            map = &fonts;
        else if (word == "cf" || word == "cb" || word == "highlight" || word == "chcbpat" ||
                 word == "cbpat" || word == "cfpat")
            map = &colors;
        // Without a number the word means 0 (\f is \f0); a negative one is left as it is.
        if (map && w.param >= 0) {
            const auto it = map->constFind(w.param);
            out += '\\';
            out += word;
            out += QByteArray::number(it != map->constEnd() ? *it : w.param);
            i = w.paramEnd;
            continue;
        }
        out += group.sliced(i, w.paramStart - i);
        i = w.paramStart;
    }
    return out;
}

}  // namespace rtf
