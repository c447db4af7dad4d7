#include "rtf/tokenizer.h"

#include <array>
#include <climits>

namespace rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Control words longer than this are not RTF; their extra letters are dropped.
constexpr qsizetype MaxWordLength = 32;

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
    if (trailPending_) {
        trailPending_ = false;
        // Trail bytes are 0x40 and above; a line end or a \'hh is no trail byte.
        if (pos_ < size_ && uchar(data_[pos_]) >= 0x40
            && !(data_[pos_] == '\\' && pos_ + 1 < size_ && data_[pos_ + 1] == '\'')) {
            Token t;
            t.pos = pos_;
            t.type = Token::Hex;
            t.param = uchar(data_[pos_++]);
            return t;
        }
    }
    // Line ends carry no meaning in RTF.
    while (pos_ < size_ && (data_[pos_] == '\r' || data_[pos_] == '\n')) ++pos_;
    Token t;
    t.pos = pos_;
    if (pos_ >= size_) return t;
    switch (data_[pos_]) {
    case '{':
        ++pos_;
        t.type = Token::GroupStart;
        return t;
    case '}':
        ++pos_;
        t.type = Token::GroupEnd;
        return t;
    case '\\':
        ++pos_;
        if (pos_ >= size_) return t;  // a lone backslash at the end
        return isLetter(data_[pos_]) ? controlWord(t) : controlSymbol(t);
    default:
        return textRun(t);
    }
}

Token Tokenizer::textRun(Token t)
{
    qsizetype end = pos_;
    while (end < size_ && !kEndsText[uchar(data_[end])]) ++end;
    t.type = Token::Text;
    t.word = QByteArrayView(data_ + pos_, end - pos_);
    pos_ = end;
    return t;
}

Token Tokenizer::controlSymbol(Token t)
{
    const char s = data_[pos_++];
    if (s == '\'') {
        const int hi = pos_ < size_ ? hexValue(data_[pos_]) : -1;
        const int lo = pos_ + 1 < size_ ? hexValue(data_[pos_ + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
            pos_ += 2;
            t.type = Token::Hex;
            t.param = hi * 16 + lo;
            return t;
        }
        // A broken \'h: drop it like the writer's other garbage.
        if (hi >= 0) ++pos_;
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

Token Tokenizer::controlWord(Token t)
{
    const qsizetype start = pos_;
    while (pos_ < size_ && isLetter(data_[pos_])) ++pos_;
    t.type = Token::Word;
    t.word = QByteArrayView(data_ + start, qMin(pos_ - start, MaxWordLength));

    bool negative = false;
    if (pos_ < size_ && data_[pos_] == '-' && pos_ + 1 < size_ && isDigit(data_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    if (pos_ < size_ && isDigit(data_[pos_])) {
        qint64 value = 0;
        while (pos_ < size_ && isDigit(data_[pos_])) {
            if (value < INT_MAX) value = value * 10 + (data_[pos_] - '0');
            ++pos_;
        }
        if (value > INT_MAX) value = INT_MAX;
        t.hasParam = true;
        t.param = int(negative ? -value : value);
    }
    // One space ends a control word and belongs to it.
    if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
    return t;
}

QByteArrayView Tokenizer::takeBinary(qint64 count)
{
    if (count < 0) count = 0;
    const qsizetype n = qsizetype(qMin<qint64>(count, size_ - pos_));
    QByteArrayView v(data_ + pos_, n);
    pos_ += n;
    return v;
}

}  // namespace rtf
