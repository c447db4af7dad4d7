#include "rtf/tokenizer.h"

#include <array>
#include <climits>

namespace rtf {

namespace {

// The bytes that end a text run, as a table: text is most of a file, and one look a byte
// scans it faster than five comparisons.
constexpr auto kEndsText = [] {
    std::array<bool, 256> ends{};
    for (unsigned char c : {'\\', '{', '}', '\r', '\n'}) ends[c] = true;
    return ends;
}();

}  // namespace

Token Tokenizer::next()
{
    if (m_trailPending) {
        m_trailPending = false;
        // Trail bytes are 0x40 and above; a line end or a \'hh is no trail byte.
        if (m_pos < m_size && uchar(m_data[m_pos]) >= 0x40 &&
            !(m_data[m_pos] == '\\' && m_pos + 1 < m_size && m_data[m_pos + 1] == '\'')) {
            Token t;
            t.pos = m_pos;
            t.type = Token::Hex;
            t.param = uchar(m_data[m_pos++]);
            return t;
        }
    }
    // Line ends carry no meaning in RTF.
    while (m_pos < m_size && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n')) ++m_pos;
    Token t;
    t.pos = m_pos;
    if (m_pos >= m_size) return t;
    switch (m_data[m_pos]) {
    case '{':
        ++m_pos;
        t.type = Token::GroupStart;
        return t;
    case '}':
        ++m_pos;
        t.type = Token::GroupEnd;
        return t;
    case '\\':
        ++m_pos;
        if (m_pos >= m_size) return t;  // a lone backslash at the end
        return isLetter(m_data[m_pos]) ? controlWord(t) : controlSymbol(t);
    default: return textRun(t);
    }
}

Token Tokenizer::textRun(Token t)
{
    qsizetype end = m_pos;
    while (end < m_size && !kEndsText[uchar(m_data[end])]) ++end;
    t.type = Token::Text;
    t.word = QByteArrayView(m_data + m_pos, end - m_pos);
    m_pos = end;
    return t;
}

Token Tokenizer::controlSymbol(Token t)
{
    const char s = m_data[m_pos++];
    if (s == '\'') {
        const int hi = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
        const int lo = m_pos + 1 < m_size ? hexValue(m_data[m_pos + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
            m_pos += 2;
            t.type = Token::Hex;
            t.param = hi * 16 + lo;
            return t;
        }
        // A broken \'h: drop it like the writer's other garbage.
        if (hi >= 0) ++m_pos;
        t.type = Token::Symbol;
        t.param = 0;
        return t;
    }
    if (s == '\r' || s == '\n') {
        // A backslash before a line end means \par.
        t.type = Token::Word;
        t.word = QByteArrayView("par", 3);
        return t;
    }
    t.type = Token::Symbol;
    t.param = uchar(s);
    return t;
}

bool scanControlWord(QByteArrayView bytes, qsizetype pos, ControlWord* out)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    if (pos + 1 >= size || data[pos] != '\\' || !isLetter(data[pos + 1])) return false;
    qsizetype at = pos + 1;
    while (at < size && isLetter(data[at])) ++at;
    out->word = QByteArrayView(data + pos + 1, qMin(at - pos - 1, kMaxWordLength));
    out->paramStart = at;
    out->param = 0;
    out->hasParam = false;
    bool negative = false;
    if (at + 1 < size && data[at] == '-' && isDigit(data[at + 1])) {
        negative = true;
        ++at;
    }
    if (at < size && isDigit(data[at])) {
        qint64 value = 0;
        while (at < size && isDigit(data[at])) {
            if (value < INT_MAX) value = value * 10 + (data[at] - '0');
            ++at;
        }
        if (value > INT_MAX) value = INT_MAX;
        out->hasParam = true;
        out->param = int(negative ? -value : value);
    }
    out->paramEnd = at;
    // One space ends a control word and belongs to it.
    if (at < size && data[at] == ' ') ++at;
    out->end = at;
    return true;
}

Token Tokenizer::controlWord(Token t)
{
    ControlWord w;
    scanControlWord(QByteArrayView(m_data, m_size), m_pos - 1, &w);
    t.type = Token::Word;
    t.word = w.word;
    t.param = w.param;
    t.hasParam = w.hasParam;
    m_pos = w.end;
    return t;
}

QByteArrayView Tokenizer::takeBinary(qint64 count)
{
    if (count < 0) count = 0;
    const qsizetype n = qsizetype(qMin<qint64>(count, m_size - m_pos));
    QByteArrayView v(m_data + m_pos, n);
    m_pos += n;
    return v;
}

}  // namespace rtf
