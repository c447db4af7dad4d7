// The reader's words for the document's code page and default font and for the font and colour
// tables, and the tables' entries.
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
            m_fonts.entry.number = w.param;
            m_fonts.entry.codePage = 0;
            m_fonts.entry.charset = -1;
            m_fonts.entry.cpg = false;
            m_fonts.entry.name.clear();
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
    if (m_fonts.entry.number < 0) return;
    QString name = m_fonts.entry.name;
    // Written back, the name would be another font's: what cannot be written is not part of
    // it, and it is as long the next time it is read.
    name.removeIf(unwritable);
    name = name.left(limits::kMaxFontNameLength).trimmed();
    if (name.endsWith(u';')) name.chop(1);
    int codePage = m_fonts.entry.codePage;
    // Symbol fonts by their charset, or by their name when the table gives no charset.
    if (m_fonts.entry.charset == kSymbolCharset ||
        (m_fonts.entry.charset < 0 && !m_fonts.entry.cpg))
        if (const int symbol = symbolCodePage(name)) codePage = symbol;
    if (m_fonts.table.size() < limits::kMaxFonts || m_fonts.table.contains(m_fonts.entry.number))
        m_fonts.table.insert(m_fonts.entry.number, FontState::Font{name, codePage});
    m_fonts.entry.number = -1;
    m_fonts.entry.name.clear();
    m_fonts.entry.codePage = 0;
    m_fonts.entry.charset = -1;
    m_fonts.entry.cpg = false;
    m_formats.valid = false;
}

void Reader::commitColor()
{
    if (int(m_fonts.colors.size()) < limits::kMaxColors) {
        if (m_fonts.red < 0 && m_fonts.green < 0 && m_fonts.blue < 0)
            m_fonts.colors.push_back(QColor());
        else
            m_fonts.colors.push_back(
                QColor(qMax(m_fonts.red, 0), qMax(m_fonts.green, 0), qMax(m_fonts.blue, 0)));
    }
    m_fonts.red = m_fonts.green = m_fonts.blue = -1;
    m_formats.valid = false;
}

}  // namespace rtf
