// Office files that lie about their own structure: every offset, count and chain of an OLE file
// read from the file, and a zip package cut short. Each is refused, and nothing is read outside
// the file (the sanitizer build watches).
#include <gtest/gtest.h>

#include <QtEndian>

#include "objects/programcheck.h"
#include "officefiles.h"

using namespace objects;
using namespace officefiles;

namespace {

TEST(OfficeContainers, AHostileOleFileIsRefusedWithoutReadingOutsideIt)
{
    const QByteArray word = oleOf({{"WordDocument", wordHeader(false)}});
    ASSERT_TRUE(checkDocument(word, "memo.doc").document);
    // The layout oleOf makes: the header, the allocation table (sector 0), the directory
    // (sector 1), then the stream (sectors 2 on).
    constexpr int kFat = 512, kDirectory = 1024, kStreamEntry = kDirectory + 128;
    const struct {
        const char* what;
        int offset;  // where the 32-bit value goes; -1: the file is cut to `value` bytes
        quint32 value;
    } cases[] = {
        {"only the signature", -1, 8},
        {"only the header", -1, 512},
        {"no directory", -1, 1024},
        {"half a directory", -1, 1100},
        {"no stream", -1, 1536},
        {"a stream cut inside its first sector", -1, 1600},
        {"sectors of 4096 bytes", 30, 12},
        {"more allocation sectors than the file holds", 44, 0xFFFFFFFF},
        {"a DIFAT chain into the allocation table", 44, 200},
        {"the directory past the end", 48, 0xFFFFFFF0},
        {"a directory chain that loops", kFat + 4, 1},
        {"a stream chain that loops", kFat + 8, 2},
        {"a stream past the end", kStreamEntry + 116, 0x7FFFFFFF},
        {"a stream name of 65535 bytes", kStreamEntry + 64, 0xFFFF},
        {"a small stream without a mini stream", kStreamEntry + 120, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = word;
        if (c.offset < 0) {
            bytes.truncate(c.value);
        } else if (c.offset == 44 && c.value == 200) {
            qToLittleEndian<quint32>(200, bytes.data() + 44);
            qToLittleEndian<quint32>(0, bytes.data() + 68);  // the first DIFAT sector: sector 0
        } else if (c.offset == kStreamEntry + 64) {
            qToLittleEndian<quint16>(quint16(c.value), bytes.data() + c.offset);
        } else {
            qToLittleEndian<quint32>(c.value, bytes.data() + c.offset);
        }
        const DocumentCheck check = checkDocument(bytes, "memo.doc");
        EXPECT_FALSE(check.document) << check.description().toStdString();
    }
}

TEST(OfficeContainers, AZipPackageCutShortIsRefused)
{
    const QByteArray odt = openDocument("application/vnd.oasis.opendocument.text");
    ASSERT_TRUE(checkDocument(odt, "letter.odt").document);
    // Cut inside the first entry, in the middle, and just before the end of the central
    // directory.
    for (qsizetype size : {qsizetype(4), qsizetype(30), odt.size() / 2, odt.size() - 22}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(checkDocument(odt.left(size), "letter.odt").document);
    }
}

}  // namespace
