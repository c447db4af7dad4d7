// Windows code pages and font charsets decoded through iconv.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace rtf {

// The code page that a font's \fcharset stands for; 0 when the charset names none
// (default, symbol or unknown: the document's code page applies).
int codePageOfCharset(int charset);

// The \fcharset that stands for `codePage`; 0 (Western) for code pages no charset names.
int charsetOfCodePage(int codePage);

// \fcharset of symbol fonts, whose bytes are glyph positions rather than characters.
constexpr int kSymbolCharset = 2;
// Pseudo code pages of the symbol fonts that the decoder knows: their bytes become the
// Unicode characters of the glyphs (a bullet in Symbol is U+2022, not a middle dot).
constexpr int kSymbolFontCodePage = -2, WingdingsCodePage = -3;
// The pseudo code page for a symbol font of that name; 0 when the font is none we know.
int symbolCodePage(const QString& fontName);

// True when `byte` starts a two-byte character in `codePage` (932, 936, 949, 950, 1361).
bool isLeadByte(int codePage, uchar byte);

// Decodes bytes of Windows code pages to text, keeping one iconv conversion per code page.
class CodePageDecoder {
public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // Appends the text of `bytes` in `codePage` to `out`. Unknown code pages and invalid
    // bytes fall back to Windows-1252, byte by byte, so nothing is dropped.
    void decode(int codePage, QByteArrayView bytes, QString& out);

private:
    void* converterFor(int codePage);
    QHash<int, void*> m_converters;  // iconv_t per code page; (void*)-1 when iconv has none
};

// Windows-1252 of one byte.
QChar cp1252Char(uchar byte);

}  // namespace rtf
