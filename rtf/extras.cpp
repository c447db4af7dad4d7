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
    // An invalid QVariant removes a dynamic property. isEmpty() ignores colours, code page and
    // default font, so extras holding only those are not kept.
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
        // These characters are RTF syntax inside a font entry: a semicolon would end the name
        // early, a brace would unbalance the table.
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
        // Written for an invalid colour too: the empty entry keeps later colours at their index.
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

namespace {

bool isDoubleByte(int cp) { return isLeadByte(cp, 0x81) || isLeadByte(cp, 0x84); }

// Whether `group` holds anything that is not plain ASCII text: a byte of a code page, as
// itself or as \'hh, or \\, \{ and \}, which are text of one too.
bool mayHoldCodePageText(QByteArrayView group)
{
    return group.contains("\\'") || group.contains("\\\\") || group.contains("\\{") ||
           group.contains("\\}") ||
           !std::all_of(group.begin(), group.end(), [](char c) { return uchar(c) < 0x80; });
}

// Reads a kept group as the reader does, and writes its text of a code page other than the
// written one as \u words, each run of it in a group of its own.
class UnicodeStater {
public:
    UnicodeStater(QByteArrayView group, int codePage, CodePageDecoder& decoder,
                  const std::function<int(int)>& fontCodePage, bool readAsSkipped)
        : m_group(group),
          m_decoder(decoder),
          m_fontCodePage(fontCodePage),
          m_readAsSkipped(readAsSkipped),
          m_cp(codePage)
    {
        m_out.reserve(group.size() + 16);
    }

    QByteArray run()
    {
        const qsizetype n = m_group.size();
        for (qsizetype i = 0; i < n;) {
            const char c = m_group[i];
            // A brace or backslash that the reader took for a trail byte comes as \'hh
            // (Reader::bytesAsKept): as it stands, it is one of the syntax.
            const bool trail = m_lead && uchar(c) >= 0x40 && c != '\\' && c != '{' && c != '}';
            const bool wasStar = m_star;
            m_star = false;
            if (!trail && (c == '{' || c == '}'))
                i = brace(i);
            else if (c != '\\' || i + 1 >= n || trail)
                i = character(i, trail);
            else
                i = escape(i, wasStar);
        }
        flush();
        return m_out;
    }

private:
    struct Outer {
        int cp, uc;
        bool skipped;
    };

    // The run of code-page text so far, as \u words.
    void flush()
    {
        m_lead = false;
        if (m_run.isEmpty()) return;
        m_text.resize(0);
        m_decoder.decode(m_cp, m_run, m_text);
        m_out += "{\\uc1";
        for (const QChar c : m_text) m_out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        m_out += '}';
        m_run.resize(0);
    }

    // Text in the written code page, or in a symbol font's, stays as it is. A lead byte's
    // trail byte belongs to its character, whatever its value; in a double-byte code page the
    // text after it goes with it too, as the reader decodes it in one piece (a lead byte that
    // pairs with nothing leaves the next byte to start a character).
    // A raw lead byte in a group the reader skipped took no trail byte there.
    bool take(uchar byte, bool raw)
    {
        if (m_cp <= 0 || m_cp == kWrittenCodePage) return false;
        if (byte < 0x80 && !m_lead && !(isDoubleByte(m_cp) && !m_run.isEmpty())) return false;
        m_run += char(byte);
        m_lead = !m_lead && isLeadByte(m_cp, byte) && !(raw && m_readAsSkipped);
        return true;
    }

    qsizetype brace(qsizetype i)
    {
        const char c = m_group[i];
        flush();
        m_skip = 0;
        if (c == '{') {
            m_outer.push_back(Outer{m_cp, m_uc, m_skipped});
        } else if (!m_outer.empty()) {
            m_cp = m_outer.back().cp;
            m_uc = m_outer.back().uc;
            m_skipped = m_outer.back().skipped;
            m_outer.pop_back();
        }
        m_out += c;
        return i + 1;
    }

    qsizetype character(qsizetype i, bool trail)
    {
        const char c = m_group[i];
        if (m_skipped) {
            m_lead = false;
            m_out += c;
        } else if ((c == '\r' || c == '\n') && !trail) {
            // No text: the run it stands in goes on after it, as the reader reads it.
            if (m_run.isEmpty()) m_out += c;
        } else if (m_skip > 0) {
            --m_skip;
            m_out += c;
        } else if (!take(uchar(c), true)) {
            flush();
            m_out += c;
        }
        return i + 1;
    }

    qsizetype escape(qsizetype i, bool wasStar)
    {
        const qsizetype n = m_group.size();
        const char d = m_group[i + 1];
        if (d == '\'' && i + 3 < n && hexValue(m_group[i + 2]) >= 0 &&
            hexValue(m_group[i + 3]) >= 0)
            return hexByte(i);
        // \\, \{ and \} are text of the code page too, which in a double-byte one need not be
        // theirs (0x5C is a currency sign in some).
        if (!m_skipped && (d == '\\' || d == '{' || d == '}') && m_cp > 0 &&
            m_cp != kWrittenCodePage && isDoubleByte(m_cp)) {
            m_run += d;
            m_lead = false;
            m_skip = 0;
            return i + 2;
        }
        return controlWord(i, wasStar);
    }

    qsizetype hexByte(qsizetype i)
    {
        const uchar byte = uchar(hexValue(m_group[i + 2]) * 16 + hexValue(m_group[i + 3]));
        if (m_skipped) {
            m_lead = !m_lead && isLeadByte(m_cp, byte);
            m_out += m_group.sliced(i, 4);
        } else if (m_skip > 0) {
            --m_skip;
            m_out += m_group.sliced(i, 4);
        } else if (!take(byte, false)) {
            flush();
            m_out += m_group.sliced(i, 4);
        }
        return i + 4;
    }

    qsizetype controlWord(qsizetype i, bool wasStar)
    {
        flush();
        m_skip = 0;
        m_lead = false;
        m_star = m_group[i + 1] == '*';
        qsizetype end = i + 2;
        if (ControlWord w; scanControlWord(m_group, i, &w)) end = act(w, wasStar);
        m_out += m_group.sliced(i, end - i);
        return end;
    }

    // What `w` does to the state; returns where the text after it starts.
    qsizetype act(const ControlWord& w, bool wasStar)
    {
        const Kw kw = keyword(w.word);
        // The tables, too, are skipped in a kept group.
        if ((wasStar && kw == Kw::Unknown) || kw == Kw::SkipDest || kw == Kw::FontTable ||
            kw == Kw::ColorTable)
            m_skipped = true;
        if (w.word == "bin")  // its data goes as it is
            return qMin(m_group.size(), w.end + qMax(0, w.param));
        if (m_skipped) return w.end;  // its words act on nothing
        if (w.word == "u" && w.hasParam)
            m_skip = m_uc;
        else if (w.word == "uc")
            m_uc = qMax(0, w.param);
        else if (m_fontCodePage && w.word == "f")
            m_cp = m_fontCodePage(qMax(0, w.param));
        else if (m_fontCodePage && w.word == "plain")
            m_cp = m_fontCodePage(-1);
        return w.end;
    }

    const QByteArrayView m_group;
    CodePageDecoder& m_decoder;
    const std::function<int(int)>& m_fontCodePage;
    const bool m_readAsSkipped;
    QByteArray m_out, m_run;
    QString m_text;
    int m_cp;
    int m_uc = kWrittenUc;
    int m_skip = 0;       // fallback units of a \u still to come: they stay as they are
    bool m_lead = false;  // the run ends in a lead byte whose trail byte comes next
    // A group the reader skips (after \* and a word it does not know, or a table it does not
    // read) stays as it is: its text is no text. Only a lead byte given as \'hh takes a
    // trail byte there, as in the reader.
    bool m_skipped = false, m_star = false;
    std::vector<Outer> m_outer;  // the groups around
};

}  // namespace

QByteArray statingUnicode(QByteArrayView group, int codePage, CodePageDecoder& decoder,
                          const std::function<int(int)>& fontCodePage, bool readAsSkipped)
{
    if (!mayHoldCodePageText(group)) return group.toByteArray();
    return UnicodeStater(group, codePage, decoder, fontCodePage, readAsSkipped).run();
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
