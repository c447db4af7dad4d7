// The checks a metafile passes before a library reads it: sound pictures pass, and each field
// that a library trusts fails the picture when it points outside it or asks for too much.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "metafile/check.h"

namespace {

using Bytes = std::vector<unsigned char>;
using metafile::Kind;

// Decodes a small WMF and a small EMF picture from hex, changes or cuts their bytes, and hands
// them to checkMetafile, which gives null for a sound picture and a reason for a refused one.
// fromHex builds the bytes, put16 and put32 overwrite fields in place, and emfWithBitmap adds a
// bitmap record that the EMF lacks. The offsets used belong to the two hex strings, so a string
// and the offsets into it have to change together. The last test covers fitWmfLargestRecord, which
// writes into the picture it is given.
Bytes fromHex(const char* hex)
{
    Bytes bytes;
    // Both digits are tested before a pair is read, so the loop stops at the terminator and an odd
    // last digit is dropped.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// Stores the low 16 bits of v, low byte first: 300 is 0x012C and becomes 2C 01. The two bytes must
// already exist; nothing is inserted, so later offsets stay valid.
void put16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Four bytes from at on must exist, since only the address of the first is passed on, without a
// size.
void put32(Bytes& b, std::size_t at, std::uint32_t v) { metafile::writeLe32(&b[at], v); }

// "Hello metafile" in Arial: window, font, text. Records start at 18; the font's at 38, the
// text's at 76.
const char kWmfText[] =
    "0100090000033600000001000f0000000000050000000b0200000000050000000c02e803a00f0f000000fb02"
    "06ff00000000000090010000000000000000417269616c00040000002d0100000d00000021050e0048656c6c"
    "6f206d65746166696c65f4016400030000000000";
// "Hello enhanced": header (88), font at 88, select at 192, text at 204, end at 308.
const char kEmfText[] =
    "010000005800000000000000000000009001000064000000000000000000000057290000560a000020454d46"
    "0000010048010000050000000200000000000000000000000000000000040000000300000e010000cb000000"
    "520000006800000001000000d8ffffff00000000000000000000000090010000000000000000000041007200"
    "690061006c000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000250000000c0000000100000054000000680000000000000000000000"
    "9001000064000000010000000000803f0000803f0a0000003c0000000e0000004c0000000000000000000000"
    "00000000000000000000000000000000480065006c006c006f00200065006e00680061006e00630065006400"
    "0e00000014000000000000001000000014000000";

// A STRETCHDIBITS record of a 2 x 2, 24-bit bitmap, put before the EMF's end record.
Bytes emfWithBitmap(const std::function<void(Bytes&, std::size_t)>& change = {})
{
    Bytes emf = fromHex(kEmfText);
    // The end record is the last 20 of the 328 bytes, so the new record starts at 308 and the end
    // record stays last.
    const std::size_t end = emf.size() - 20;
    // 80 bytes of fixed fields, 40 of bitmap header and 16 of pixels make 136. Fields not set
    // below stay zero, among them the compression at 96, where zero means plain rows.
    Bytes record(80 + 40 + 16, 0);
    put32(record, 0, 81);
    put32(record, 4, std::uint32_t(record.size()));
    put32(record, 48, 80);   // offBmi
    put32(record, 52, 40);   // cbBmi
    put32(record, 56, 120);  // offBits
    // Two pixels of 3 bytes take 6, and a row is padded to a multiple of 4, hence 8.
    put32(record, 60, 16);   // cbBits: two rows of 8 bytes
    put32(record, 80, 40);   // biSize
    put32(record, 84, 2);
    put32(record, 88, 2);
    put16(record, 92, 1);
    put16(record, 94, 24);
    // The EMF header keeps its totals of 328 bytes and 5 records although the picture now has 464
    // and 6; SoundPicturesPass expects that to be accepted.
    emf.insert(emf.begin() + std::ptrdiff_t(end), record.begin(), record.end());
    // The change runs after the insertion, so its offset counts from the start of the whole
    // picture: at + 84 is byte 392, the bitmap's width.
    if (change) change(emf, end);
    return emf;
}

}  // namespace

TEST(MetafileChecks, SoundPicturesPass)
{
    EXPECT_EQ(
        metafile::checkMetafile(fromHex(kWmfText).data(), fromHex(kWmfText).size(), Kind::Wmf),
        nullptr);
    const Bytes emf = fromHex(kEmfText);
    EXPECT_EQ(metafile::checkMetafile(emf.data(), emf.size(), Kind::Emf), nullptr);
    const Bytes bitmap = emfWithBitmap();
    EXPECT_EQ(metafile::checkMetafile(bitmap.data(), bitmap.size(), Kind::Emf), nullptr);
}

TEST(MetafileChecks, FieldsThatPointOutsideThePictureOrAskTooMuchFailIt)
{
    struct Case {
        const char* what;
        const char* reason;
        Kind kind;
        std::function<Bytes()> make;
    };
    // The change is captured by value because the returned maker outlives this call. It decodes
    // the picture anew, so no case sees another's damage.
    const auto wmf = [](std::function<void(Bytes&)> change) {
        return [change] {
            Bytes b = fromHex(kWmfText);
            change(b);
            return b;
        };
    };
    const auto emf = [](std::function<void(Bytes&)> change) {
        return [change] {
            Bytes b = fromHex(kEmfText);
            change(b);
            return b;
        };
    };
    const auto bitmap = [](std::function<void(Bytes&, std::size_t)> change) {
        return [change] { return emfWithBitmap(change); };
    };
    // WMF sizes count 16-bit words, EMF sizes bytes. So 0x7FFFFFFF at 12 asks for 4294967294
    // bytes, 400 at 76 for 800 bytes of a 108-byte picture, and 2 at 76 for 4 bytes, less than a
    // record's 6-byte header. The EMF text's 14 characters take 28 bytes from offset 76 and end
    // exactly at its record's 104, so a larger count or offset leaves it. A bitmap 3 rows high
    // needs 24 bytes where 16 are held.
    const Case cases[] = {
        {"empty", "the picture is empty", Kind::Emf, [] { return Bytes(); }},
        {"an EMF of one byte", "the picture is shorter than its header", Kind::Emf,
         [] { return Bytes{0x01}; }},
        {"an EMF of two bytes", "the picture is shorter than its header", Kind::Emf,
         [] {
             return Bytes{0x01, 0x00};
         }},
        {"an EMF header cut short", "the picture is shorter than its header", Kind::Emf,
         emf([](Bytes& b) { b.resize(60); })},
        {"an EMF without its end", "the picture has no end record", Kind::Emf,
         emf([](Bytes& b) { b.erase(b.end() - 20, b.end()); })},
        {"an EMF record past the end", "a record reaches past the end of the picture", Kind::Emf,
         emf([](Bytes& b) { put32(b, 196, 4000); })},
        {"an EMF record of size 0", "a record reaches past the end of the picture", Kind::Emf,
         emf([](Bytes& b) { put32(b, 196, 0); })},
        {"a font record shorter than its font", "a record is shorter than its fields", Kind::Emf,
         emf([](Bytes& b) {
             put32(b, 92, 20);  // the rest becomes records of its own: they must not matter
         })},
        {"a text longer than its record", "a text's characters reach past its record", Kind::Emf,
         emf([](Bytes& b) { put32(b, 248, 500); })},
        {"a text whose characters start outside", "a text's characters reach past its record",
         Kind::Emf, emf([](Bytes& b) { put32(b, 252, 4000); })},
        {"an EMF frame of a kilometre", "the picture is too large", Kind::Emf,
         emf([](Bytes& b) { put32(b, 32, 1u << 30); })},
        {"a bitmap wider than the limit", "a bitmap is too large", Kind::Emf,
         bitmap([](Bytes& b, std::size_t at) { put32(b, at + 84, 1u << 20); })},
        {"a bitmap of more pixels than it holds", "a bitmap holds fewer pixels than it says",
         Kind::Emf, bitmap([](Bytes& b, std::size_t at) { put32(b, at + 88, 3); })},
        {"a bitmap header past its record", "a bitmap reaches past its record", Kind::Emf,
         bitmap([](Bytes& b, std::size_t at) { put32(b, at + 52, 400); })},
        {"a bitmap of 7 bits a pixel", "a bitmap has an unknown number of bits a pixel", Kind::Emf,
         bitmap([](Bytes& b, std::size_t at) { put16(b, at + 94, 7); })},
        {"an RLE4 bitmap of a billion pixels", "a bitmap is too large", Kind::Emf,
         bitmap([](Bytes& b, std::size_t at) {
             // 32768 x 32768 is 1073741824 pixels. Run-length data may be far shorter than the
             // pixels it stands for, so the size limit has to refuse this, not a count of the
             // bytes held.
             put32(b, at + 84, 32768);
             put32(b, at + 88, 32768);
             put16(b, at + 94, 4);
             put32(b, at + 96, 2);
         })},
        {"a WMF header cut short", "the picture is shorter than its header", Kind::Wmf,
         wmf([](Bytes& b) { b.resize(10); })},
        {"a WMF asking for a 4 GiB record", "the header asks for a record longer than the picture",
         Kind::Wmf, wmf([](Bytes& b) { put32(b, 12, 0x7FFFFFFF); })},
        {"a WMF record past the end", "a record reaches past the end of the picture", Kind::Wmf,
         wmf([](Bytes& b) { put32(b, 76, 400); })},
        {"a WMF record of less than its header", "a record reaches past the end of the picture",
         Kind::Wmf, wmf([](Bytes& b) { put32(b, 76, 2); })},
        {"a WMF without its end", "the picture has no end record", Kind::Wmf,
         wmf([](Bytes& b) { b.erase(b.end() - 6, b.end()); })},
        {"a WMF font cut short", "a font is cut short", Kind::Wmf, wmf([](Bytes& b) {
             // The font record of 4 words; its other words become a record the text check sees.
             put32(b, 38, 4);
         })},
        {"a WMF text longer than its record", "a text reaches past its record", Kind::Wmf,
         wmf([](Bytes& b) { put16(b, 82, 300); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.make();
        const char* reason = metafile::checkMetafile(bytes.data(), bytes.size(), c.kind);
        // Compares the text, not the address, and a null reason, meaning the damaged picture
        // passed, fails the case without a crash.
        EXPECT_STREQ(reason, c.reason);
    }
}

// A largest-record field that is too small passes the check, unlike one longer than the picture,
// and is then raised to the true length in place.
TEST(MetafileChecks, AWmfHeaderThatSaysLessThanItsLongestRecordIsFitted)
{
    Bytes wmf = fromHex(kWmfText);
    put32(wmf, 12, 5);  // the font record is 15 words long
    ASSERT_EQ(metafile::checkMetafile(wmf.data(), wmf.size(), Kind::Wmf), nullptr);
    ASSERT_TRUE(metafile::fitWmfLargestRecord(wmf.data(), wmf.size()));
    EXPECT_EQ(metafile::readLe32(&wmf[12]), 15u);
    EXPECT_EQ(wmf, fromHex(kWmfText));  // and nothing else changed

    Bytes cut = fromHex(kWmfText);
    cut.erase(cut.end() - 6, cut.end());
    const Bytes before = cut;
    // Without an end record the call reports failure, and the comparison below shows that it left
    // the bytes as they were.
    EXPECT_FALSE(metafile::fitWmfLargestRecord(cut.data(), cut.size()));
    EXPECT_EQ(cut, before);
}
