/*
 * Turns bytes of a given code page into UTF-16 text and maps RTF font charsets to code pages.
 * decode() gets an iconv converter from converterFor(), which keeps it until the decoder is
 * destroyed, and uses the built-in Windows-1252 mapping when there is none. Every call starts
 * afresh, so a multibyte character must not be split between two calls.
 */
#include "framework/rtf/codepage.h"

#include <iconv.h>

#include <cerrno>

#include <QByteArray>

namespace rtf {

namespace {

const iconv_t NoConverter = iconv_t(-1);

QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 10000: return "MACINTOSH";
    case 1361: return "JOHAB";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 65001: return "UTF-8";
    default: return "CP" + QByteArray::number(codePage);
    }
}

}  // namespace

// An unlisted charset gives 0, for which converterFor() has no converter, so such text decodes as
// Windows-1252.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Only 0x80 to 0x9F differ from Latin-1: 0x80 gives U+20AC, while 0xE9 stays U+00E9. Bytes the
// code page leaves undefined, such as 0x81, keep their value, so no byte is lost.
QChar cp1252Char(uchar b)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
}

CodePageDecoder::~CodePageDecoder()
{
    for (void* c : std::as_const(converters_))
        if (iconv_t(c) != NoConverter) iconv_close(iconv_t(c));
}

void* CodePageDecoder::converterFor(int codePage)
{
    auto it = converters_.constFind(codePage);
    if (it != converters_.constEnd()) return *it;
    iconv_t c = NoConverter;
    // Naming the byte order keeps iconv from writing a byte order mark. A failed open is stored
    // too, so it is not tried again.
    if (codePage > 0 && codePage != 1252) c = iconv_open("UTF-16LE", iconvName(codePage).constData());
    converters_.insert(codePage, c);
    return c;
}

void CodePageDecoder::decode(int codePage, QByteArrayView bytes, QString& out)
{
    iconv_t c = iconv_t(converterFor(codePage));
    if (c == NoConverter) {
        out.reserve(out.size() + bytes.size());
        for (char b : bytes) out += cp1252Char(uchar(b));
        return;
    }
    // Drops any shift state left by the previous call.
    iconv(c, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char16_t buffer[1024];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        // A full buffer (E2BIG) is no error: what was converted is appended and the loop goes on
        // with the rest.
        const size_t r = iconv(c, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer),
                   qsizetype((sizeof buffer - outLeft) / sizeof(char16_t)));
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: take its first byte as Windows-1252, go on.
            out += cp1252Char(uchar(*in));
            ++in;
            --inLeft;
            iconv(c, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace rtf
