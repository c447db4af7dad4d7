// The reader's words for character formats, and a character state as Qt's text format.
#include "rtf/raised.h"
#include "rtf/reader.h"

namespace rtf {

namespace {

// The text format a character state stands for, in the tables read so far.
// A raise is kept as a share of the font's height, measured in `documentFont` where the state
// names no font.
QTextCharFormat makeFormat(const CharState& c, const FontState& fonts, const FieldState& fields,
                           const QFont& documentFont)
{
    QTextCharFormat f;
    // A font number that is not in the table, or whose entry has no name, sets no family, so the
    // text falls back to the document's font.
    const auto font = fonts.table.constFind(c.font);
    if (font != fonts.table.constEnd() && !font->name.isEmpty()) f.setFontFamilies({font->name});
    // Half-points become points: 24 gives 12, 23 gives 11.5.
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    // Indexed by the underline numbers 0 to 8 that characterWord stores, so a new kind there needs
    // its entry here.
    static const QTextCharFormat::UnderlineStyle underlines[] = {
        QTextCharFormat::NoUnderline,    QTextCharFormat::SingleUnderline,
        QTextCharFormat::DotLine,        QTextCharFormat::DashUnderline,
        QTextCharFormat::DashDotLine,    QTextCharFormat::DashDotDotLine,
        QTextCharFormat::WaveUnderline,  QTextCharFormat::SingleUnderline,
        QTextCharFormat::SingleUnderline};
    f.setUnderlineStyle(underlines[c.underline]);
    // Kinds 7 and 8 look like a single underline, so a property of their own keeps them apart.
    if (c.underline == 7 || c.underline == 8)
        f.setProperty(UnderlineKindProperty, c.underline == 7 ? 2 : 4);
    f.setFontStrikeOut(c.strike);
    // An invalid colour leaves the property unset, so automatic stays distinct from a colour that
    // was chosen.
    if (const QColor fg = fonts.color(c.foreground); fg.isValid()) f.setForeground(fg);
    if (const QColor bg = fonts.color(c.background); bg.isValid()) f.setBackground(bg);
    if (c.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.caps == 1) f.setFontCapitalization(QFont::AllUppercase);
    if (c.caps == 2) f.setFontCapitalization(QFont::SmallCaps);
    if (c.language > 0) f.setProperty(LanguageProperty, c.language);
    if (c.noProof) f.setProperty(NoProofProperty, true);
    if (c.scale != 100) f.setFontStretch(c.scale);
    if (c.spacing != 0) setLetterSpacingTwips(f, c.spacing);
    // Comes after the family and size, since the raise is taken as a share of the font's height.
    if (c.raise != 0) setRaise(f, c.raise, documentFont);
    if (c.field >= 0 && c.field < fields.instructions.size()) {
        f.setProperty(FieldInstructionProperty, fields.instructions[c.field]);
        f.setProperty(FieldNumberProperty, c.field);
    }
    if (c.href >= 0 && c.href < fields.hrefs.size()) {
        f.setAnchor(true);
        f.setAnchorHref(fields.hrefs[c.href]);
    }
    return f;
}

}  // namespace

// Character formats.
bool Reader::characterWord(const Word& w)
{
    // The state of the innermost group: groupStart copies it and groupEnd drops the copy, so a
    // change ends with its group.
    CharState& c = st().chr;
    switch (w.kw) {
    case Kw::Plain: {
        // The link and field come from where the text stands, not from its look, so they outlive
        // the reset; without this, text after the word would fall out of its link.
        const int href = c.href, field = c.field;
        c = CharState{};
        c.font = m_fonts.defaultFont;
        c.href = href;
        c.field = field;
        return true;
    }
    case Kw::B: c.bold = w.on; return true;
    case Kw::I: c.italic = w.on; return true;
    // All underline kinds share one number: the last word wins, and any kind turned off clears
    // whichever was set.
    case Kw::Ul: c.underline = w.on ? 1 : 0; return true;
    case Kw::UlNone: c.underline = 0; return true;
    case Kw::UlDotted: c.underline = w.on ? 2 : 0; return true;
    case Kw::UlDash: c.underline = w.on ? 3 : 0; return true;
    case Kw::UlDashDot: c.underline = w.on ? 4 : 0; return true;
    case Kw::UlDashDotDot: c.underline = w.on ? 5 : 0; return true;
    case Kw::UlWave: c.underline = w.on ? 6 : 0; return true;
    case Kw::UlDouble: c.underline = w.on ? 7 : 0; return true;
    case Kw::UlWords: c.underline = w.on ? 8 : 0; return true;
    case Kw::Strike: c.strike = w.on; return true;
    case Kw::Fs:
        c.halfPoints = w.hasParam
                           ? qBound(limits::kMinFontHalfPoints, w.param, limits::kMaxFontHalfPoints)
                           : 24;
        return true;
    case Kw::Cf: c.foreground = w.hasParam ? w.param : -1; return true;
    case Kw::Cb:
    // Index 0 counts as no background here, while the foreground keeps 0 as an index.
    case Kw::Highlight: c.background = w.hasParam && w.param > 0 ? w.param : -1; return true;
    case Kw::Super: c.vertical = 1; return true;
    case Kw::Sub: c.vertical = 2; return true;
    case Kw::NoSuperSub: c.vertical = 0; return true;
    // Never reaches makeFormat: addBodyText drops hidden text before a format is asked for.
    case Kw::V: c.hidden = w.on; return true;
    case Kw::Caps: c.caps = w.on ? 1 : 0; return true;
    case Kw::Scaps: c.caps = w.on ? 2 : 0; return true;
    case Kw::Lang: c.language = w.hasParam ? qMax(0, w.param) : 0; return true;
    case Kw::NoProof: c.noProof = w.on; return true;
    case Kw::Up:
    case Kw::Dn: c.raise = readRaise(w.kw == Kw::Up, w.hasParam, w.param); return true;
    case Kw::Expnd:
    case Kw::ExpndTw: c.spacing = readSpacing(w.kw == Kw::Expnd, w.param); return true;
    case Kw::CharScaleX: c.scale = readScale(w.hasParam, w.param); return true;
    default: return false;
    }
    return true;
}

// Tries the current format, then the previous one, then the cache, and only then makes one. The
// reference is to m_formats.format, which the next call may overwrite, and m_formats.id belongs to
// it only after this call.
QTextCharFormat& Reader::charFormat()
{
    const CharState& c = st().chr;
    if (m_formats.valid && c == m_formats.state) return m_formats.format;
    // Older formats may hold fonts or colours of the former tables, so none is reused. The id
    // counter runs on, so new formats take no old id.
    if (!m_formats.valid) {
        m_formats.cache.clear();
        m_formats.previousValid = false;
    } else if (m_formats.previousValid && c == m_formats.previousState) {
        // For text in A, then a group in B, then A again, the third call finds A here and swaps it
        // with B; each format keeps its id.
        std::swap(m_formats.state, m_formats.previousState);
        // std::swap would copy the format three times: it has no move.
        m_formats.format.swap(m_formats.previous.format);
        std::swap(m_formats.id, m_formats.previous.id);
        return m_formats.format;
    } else {
        // Must be saved before the state and format are overwritten below.
        m_formats.previousState = m_formats.state;
        m_formats.previous = CharFormats::Cached{m_formats.format, m_formats.id};
        m_formats.previousValid = true;
    }
    m_formats.state = c;
    m_formats.valid = true;
    // The hash leaves out the field index, but the comparison includes it, so text of different
    // fields never shares a format.
    if (const auto it = m_formats.cache.constFind(c); it != m_formats.cache.constEnd()) {
        m_formats.format = it->format;
        m_formats.id = it->id;
        return m_formats.format;
    }
    const QTextCharFormat f = makeFormat(c, m_fonts, m_fields, m_cursor.document()->defaultFont());
    m_formats.format = f;
    m_formats.id = freshFormatId();
    // A full cache is emptied whole. The current and previous formats are copies and survive;
    // another state met again gets a new id, so its text no longer joins runs under the old one.
    if (m_formats.cache.size() >= limits::kMaxCachedFormats) m_formats.cache.clear();
    m_formats.cache.insert(c, CharFormats::Cached{f, m_formats.id});
    return m_formats.format;
}

}  // namespace rtf
