// The reader's words for the document's code page and default font and for the font and colour
// tables, and the tables' entries.
#include "rtf/codepage.h"
#include "rtf/reader.h"

namespace rtf {

// The document's character set and default font.
bool Reader::documentWord(const Word& w)
{
    switch (w.kw) {
    case Kw::Ansi: m_fonts.documentCodePage = 1252; return true;
    case Kw::Mac: m_fonts.documentCodePage = 10000; return true;
    case Kw::Pc: m_fonts.documentCodePage = 437; return true;
    case Kw::Pca: m_fonts.documentCodePage = 850; return true;
    case Kw::AnsiCpg:
        if (w.hasParam && w.param > 0) m_fonts.documentCodePage = w.param;
        return true;
    case Kw::Deff:
        m_fonts.defaultFont = w.param;
        for (State& each : m_stack)
            if (each.chr.font < 0) each.chr.font = w.param;
        return true;
    default: return false;
    }
    return true;
}

// The font and colour tables and their entries.
bool Reader::fontOrColorWord(const Word& w)
{
    State& s = st();
    CharState& c = s.chr;
    switch (w.kw) {
    case Kw::FontTable:
        // Fonts are the document's from before its first field instruction, note or header,
        // which is kept with its font words as they were read: a later table would make them
        // others.
        s.dest = m_fields.open.empty() && m_fields.lastInstruction.isEmpty() &&
                         m_notes.count == 0 && m_extras.pageParts.isEmpty()
                     ? Dest::FontTable
                     : Dest::Skip;
        return true;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        m_fonts.red = m_fonts.green = m_fonts.blue = -1;
        return true;
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            if (m_fonts.entry.number >= 0 && !m_fonts.entry.name.trimmed().isEmpty()) commitFont();
            m_fonts.entry = FontState::Entry{};
            m_fonts.entry.number = w.param;
            s.ownsFont = true;
        } else {
            c.font = w.param;
        }
        return true;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable) {
            m_fonts.entry.charset = w.param;
            if (!m_fonts.entry.cpg) m_fonts.entry.codePage = codePageOfCharset(w.param);
        }
        return true;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && w.param > 0) {
            m_fonts.entry.codePage = w.param;
            m_fonts.entry.cpg = true;
        }
        return true;
    case Kw::Red: m_fonts.red = qBound(0, w.param, 255); return true;
    case Kw::Green: m_fonts.green = qBound(0, w.param, 255); return true;
    case Kw::Blue: m_fonts.blue = qBound(0, w.param, 255); return true;
    default: return false;
    }
    return true;
}

void Reader::commitFont()
{
    if (m_fonts.commitFont()) m_formats.valid = false;
}

void Reader::commitColor()
{
    m_fonts.commitColor();
    m_formats.valid = false;
}

bool FontState::commitFont()
{
    if (entry.number < 0) return false;
    QString kept = entry.name;
    // Written back, the name would be another font's: what cannot be written is not part of
    // it, and it is as long the next time it is read.
    kept.removeIf(unwritable);
    kept = kept.left(limits::kMaxFontNameLength).trimmed();
    if (kept.endsWith(u';')) kept.chop(1);
    int codePage = entry.codePage;
    // Symbol fonts by their charset, or by their name when the table gives no charset.
    if (entry.charset == kSymbolCharset || (entry.charset < 0 && !entry.cpg))
        if (const int symbol = symbolCodePage(kept)) codePage = symbol;
    if (table.size() < limits::kMaxFonts || table.contains(entry.number))
        table.insert(entry.number, Font{kept, codePage});
    entry = Entry{};
    return true;
}

void FontState::commitColor()
{
    if (int(colors.size()) < limits::kMaxColors) {
        if (red < 0 && green < 0 && blue < 0)
            colors.push_back(QColor());
        else
            colors.push_back(QColor(qMax(red, 0), qMax(green, 0), qMax(blue, 0)));
    }
    red = green = blue = -1;
}

int FontState::codePageOf(int font) const
{
    const auto it = table.constFind(font);
    return it != table.constEnd() && it->codePage ? it->codePage : documentCodePage;
}

QColor FontState::color(int index) const
{
    return index >= 0 && index < int(colors.size()) ? colors[size_t(index)] : QColor();
}

// A symbol font's character given as U+F0xx is the glyph of byte xx.
QString FontState::symbolText(const QString& text, int font, CodePageDecoder& decoder) const
{
    const auto it = table.constFind(font);
    // A level whose font is not a symbol font (or is given only for other scripts, \af)
    // still means Symbol by these codes, as word processors read them.
    const int codePage =
        it != table.constEnd() && it->codePage < 0 ? it->codePage : kSymbolFontCodePage;
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF) {
            const char b = char(c.unicode() - 0xF000);
            decoder.decode(codePage, QByteArrayView(&b, 1), out);
        } else {
            out += c;
        }
    }
    return out;
}

void FontState::keepTables(DocumentExtras& extras) const
{
    extras.codePage = documentCodePage;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        extras.fonts.insert(it.key(), KeptFont{it->name, it->codePage > 0 ? it->codePage : 0});
    extras.colors = QList<QColor>(colors.begin(), colors.end());
}

}  // namespace rtf
