// Splits RTF bytes into tokens: braces, control words, control symbols, \'hh and text runs.
#pragma once

#include <QByteArrayView>

namespace rtf {

// The bytes of RTF's syntax: a control word's letters, its parameter's digits, and \'hh.
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A hexadecimal digit's value, or -1.
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One control word where it stands, read as the tokenizer reads it: its letters, then a
// parameter (a '-' belongs to it only before a digit), then the one space that ends it.
struct ControlWord {
    QByteArrayView word;  // its letters, at most kMaxWordLength of them
    int param = 0;        // clamped to int's range
    bool hasParam = false;
    qsizetype paramStart = 0;  // past the letters, where the parameter would start
    qsizetype paramEnd = 0;    // past the parameter (paramStart when there is none)
    qsizetype end = 0;         // past the space that ends the word, if one does
};

// Control words longer than this are not RTF; their extra letters are dropped.
constexpr qsizetype kMaxWordLength = 32;

// The control word whose backslash is `bytes[pos]`; false when no letter follows the
// backslash (a control symbol, \'hh, or the end of the bytes).
bool scanControlWord(QByteArrayView bytes, qsizetype pos, ControlWord* out);

struct Token {
    enum Type { End, GroupStart, GroupEnd, Word, Symbol, Hex, Text };
    Type type = End;
    QByteArrayView word;  // Word: the letters; Text: the run of bytes
    int param = 0;        // Word: the numeric parameter; Hex: the byte; Symbol: the character
    bool hasParam = false;
    qsizetype pos = 0;  // offset of the token's first byte
};

class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    Token next();
    // Takes up to `count` raw bytes (the data of \binN), clipped to what the input holds.
    QByteArrayView takeBinary(qint64 count);
    // In a double-byte code page the byte after a lead byte is its trail byte, whatever it
    // is: the next token is that byte as a Hex token, even when it is `{`, `}` or `\`
    // (unless it is a \'hh of its own).
    void expectTrailByte() { m_trailPending = true; }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_size; }

private:
    // Each starts at the token's first byte after the backslash, if any.
    Token textRun(Token t);
    Token controlSymbol(Token t);
    Token controlWord(Token t);

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_trailPending = false;
};

}  // namespace rtf
