/*
 * Turns the bytes of RTF text into Unicode and maps font charsets to code pages and back. Negative
 * page numbers select glyph tables for symbol fonts; other pages go to iconv, apart from 1252,
 * which is decoded here and is also the fallback when no usable converter exists. The decoder
 * opens a converter the first time its page is asked for, keeps it until the decoder is destroyed,
 * and resets it around each run, so one call's shift state can't leak into the next.
 */
#include "rtf/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <string_view>

#include <QByteArray>

namespace rtf {

namespace {

const iconv_t NoConverter = iconv_t(-1);

// Numbers with no case of their own get a "CP" prefix, so 1251 asks for "CP1251".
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

int codePageOfCharset(int charset)
{
    // The pages listed here are all different, which lets charsetOfCodePage() invert the switch
    // without losing an entry.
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

int charsetOfCodePage(int codePage)
{
    // Built once, on the first call, by trying charsets 0 to 255; those that yield 0 are left out.
    // Page 1251 finds 204, while 1252 and an unlisted page both give 0.
    static const QHash<int, int> charsets = [] {
        QHash<int, int> byCodePage;
        for (int charset = 0; charset < 256; ++charset)
            if (const int cp = codePageOfCharset(charset); cp && !byCodePage.contains(cp))
                byCodePage.insert(cp, charset);
        return byCodePage;
    }();
    return charsets.value(codePage, 0);
}

// Meaningful only for a byte at the start of a character: second bytes can fall in the same
// ranges, so a caller has to step through the text from a known boundary. UTF-8 gets false for
// every byte, although its characters can be longer than one.
bool isLeadByte(int codePage, uchar b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xF9);
    default: return false;
    }
}

int symbolCodePage(const QString& name)
{
    // Only the start of the name is compared, in either case, so "SymbolMT" counts as Symbol.
    if (name.startsWith(u"Symbol", Qt::CaseInsensitive)) return kSymbolFontCodePage;
    if (name.startsWith(u"Wingdings", Qt::CaseInsensitive)) return WingdingsCodePage;
    return 0;
}

namespace {

// The Symbol font's glyphs as Unicode, from 0x20; 0 where the byte keeps its Latin meaning.
const char16_t symbolTable[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};

// The Wingdings glyphs that documents use as bullets and marks.
char16_t wingdingsChar(uchar b)
{
    switch (b) {
    case 0x6C: return 0x25CF;  // black circle
    case 0x6E: return 0x25A0;  // black square
    case 0x6F: return 0x25A1;  // white square
    case 0x71: return 0x2751;
    case 0x75: return 0x25C6;  // black diamond
    case 0x76: return 0x2756;
    case 0x9F: return 0x2022;
    case 0xA7: return 0x25AA;  // small black square
    case 0xA8: return 0x25FB;
    case 0xD8: return 0x27A2;  // arrowhead
    case 0xE0: return 0x2192;
    case 0xE8: return 0x2794;
    case 0xF0: return 0x21E8;
    case 0xFB: return 0x2717;  // ballot x
    case 0xFC: return 0x2713;  // check mark
    case 0xFE: return 0x2611;
    // Zero tells symbolChar() to fall back to Windows-1252.
    default: return 0;
    }
}

QChar symbolChar(int codePage, uchar b)
{
    char16_t u = 0;
    // The table starts at 0x20, so 0xB7 reads entry 0x97 (151), which is U+2022. Bytes below 0x20
    // must not index it; they keep u at 0 and take the Windows-1252 path.
    if (codePage == kSymbolFontCodePage && b >= 0x20) u = symbolTable[b - 0x20];
    if (codePage == WingdingsCodePage) u = wingdingsChar(b);
    return u ? QChar(u) : cp1252Char(b);
}

}  // namespace

QChar cp1252Char(uchar b)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Latin-1: 0x93 reads entry 19, U+201C, while 0xE9 stays U+00E9.
    // Bytes that Windows-1252 leaves undefined, such as 0x81, keep their own value.
    return (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(char16_t(b));
}

CodePageDecoder::~CodePageDecoder()
{
    // Failed lookups are stored too, and their marker is no handle that iconv_close() may be
    // given.
    for (void* c : std::as_const(m_converters))
        if (iconv_t(c) != NoConverter) iconv_close(iconv_t(c));
}

void* CodePageDecoder::converterFor(int codePage)
{
    auto it = m_converters.constFind(codePage);
    if (it != m_converters.constEnd()) return *it;
    iconv_t c = NoConverter;
    // The output is read straight into char16_t buffers, which relies on a little-endian machine.
    // The temporary name lives until the end of this statement, long enough for iconv_open().
    if (codePage > 0 && codePage != 1252)
        c = iconv_open("UTF-16LE", iconvName(codePage).constData());
    // RTF is ASCII: a code page that reads letters and digits as other characters (EBCDIC's,
    // UTF-16's) is none a file's text can be in. Taken for one, a field's instruction would
    // read as another where it is written back.
    if (c != NoConverter) {
        char sample[] = "AZaz09";
        char16_t read[8] = {};
        char *in = sample, *outPtr = reinterpret_cast<char*>(read);
        size_t inLeft = 6, outLeft = sizeof read;
        // All six bytes must be consumed and come out as the same six characters. A UTF-16 page
        // would pair them into three units and fail the comparison.
        const bool ascii = iconv(c, &in, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0 &&
                           std::u16string_view(read, 6) == u"AZaz09";
        iconv(c, nullptr, nullptr, nullptr, nullptr);
        if (!ascii) {
            iconv_close(c);
            c = NoConverter;
        }
    }
    // A refusal is cached as well, so an unknown page costs one iconv_open() and not one per run
    // of text.
    m_converters.insert(codePage, c);
    return c;
}

void CodePageDecoder::decode(int codePage, QByteArrayView bytes, QString& out)
{
    if (codePage < 0) {
        for (char b : bytes) out += symbolChar(codePage, uchar(b));
        return;
    }
    iconv_t c = codePage == 1252 ? NoConverter : iconv_t(converterFor(codePage));
    if (c == NoConverter) {
        // The caller's string may already hold text, so only what is appended from here on is
        // corrected.
        const qsizetype start = out.size();
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
        // Text is mostly ASCII, which Latin-1 and Windows-1252 share: only bytes with the high
        // bit need a second look.
        uchar high = 0;
        for (char b : bytes) high |= uchar(b);  // no early exit: the loop vectorises
        if (high < 0x80) return;
        // Latin-1 gives each byte the code unit of the same value, so a unit from 0x80 to 0x9F can
        // be turned back into its byte and looked up again.
        for (QChar *p = out.data() + start, *end = out.data() + out.size(); p != end; ++p)
            if (p->unicode() >= 0x80 && p->unicode() < 0xA0) *p = cp1252Char(uchar(p->unicode()));
        return;
    }
    // Each call decodes on its own: a two-byte character split between two calls is not joined,
    // and its first byte falls back to Windows-1252.
    iconv(c, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char16_t buffer[1024];
    // A converter may hold back a character that a later byte could combine with (Windows-1258
    // does): it gives it up when told the text ends.
    const auto end = [&] {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        iconv(c, nullptr, nullptr, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer),
                   qsizetype((sizeof buffer - outLeft) / sizeof(char16_t)));
        iconv(c, nullptr, nullptr, nullptr, nullptr);
    };
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        // iconv moves `in` and `inLeft` past what it converted, even when it reports an error. A
        // full buffer (E2BIG) therefore just means another round from where it stopped.
        const size_t r = iconv(c, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer),
                   qsizetype((sizeof buffer - outLeft) / sizeof(char16_t)));
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: take its first byte as Windows-1252, go on.
            end();
            // `in` now points at the offending byte. For 0x41 0x81 in page 932, "A" is already
            // appended and the lone 0x81 becomes U+0081. Calling end() first puts any held
            // character ahead of this one; stepping one byte guarantees that the loop finishes.
            out += cp1252Char(uchar(*in));
            ++in;
            --inLeft;
        }
    }
    end();
}

}  // namespace rtf
