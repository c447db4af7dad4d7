/*
 * Opens two kinds of container, zip archives through QuaZip and OLE compound files by its own
 * parsing, and hands out bounded pieces of what they hold by name. For OLE, open() copies the
 * bytes and builds the allocation table, then the directory, then the mini table, each step
 * following chains through the one before. Reads afterwards look a name up in the directory and
 * walk its chain. Sizes and sector numbers come from the file, so they are checked against the
 * bytes present.
 */
#include "objects/containers.h"

#include <algorithm>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QtEndian>

namespace objects {

// Defined here, where QuaZip is a complete type, as the unique_ptr in m_zip needs to delete it.
ZipContents::ZipContents() = default;
ZipContents::~ZipContents() = default;

bool ZipContents::open(QIODevice* device)
{
    m_zip = std::make_unique<QuaZip>(device);
    if (!m_zip->open(QuaZip::mdUnzip)) {
        m_zip.reset();
        return false;
    }
    // An empty list may be an empty archive or a failed walk; the error code tells them apart.
    m_names = m_zip->getFileNameList();
    return m_zip->getZipError() == UNZ_OK;
}

// Empty for a missing entry, a failed open or an entry without bytes alike. Though const, it moves
// the archive's current entry, which QuaZipFile then reads, so setCurrentFile must come first.
QByteArray ZipContents::read(const QString& name, qint64 limit) const
{
    if (!m_zip || !m_zip->setCurrentFile(name)) return {};
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly)) return {};
    // No more than `limit`, however much the entry says it inflates to.
    return file.read(limit);
}

namespace {
constexpr char kOleSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Higher numbers are marks, kEndOfChain among them, not places in the file.
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirectoryEntryBytes = 128;
// A directory of more entries than any document has is a hostile one.
constexpr int kMaxEntries = 1 << 16;

// No bounds check: the caller ensures that the whole of T lies within `bytes`.
template <typename T>
T at(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}
}  // namespace

bool OleContents::isOle(const QByteArray& start) { return start.startsWith(kOleSignature); }

bool OleContents::sector(quint32 number, QByteArray* out) const
{
    // The header takes up the first sector's room, hence the plus one: with 512-byte sectors,
    // sector 0 starts at 512 and sector 3 at 2048. The sum is 64-bit so that a large number cannot
    // wrap round.
    const qint64 offset = (qint64(number) + 1) * m_sectorSize;
    if (number > kLastRegularSector || offset + m_sectorSize > m_bytes.size()) return false;
    *out = m_bytes.mid(offset, m_sectorSize);
    return true;
}

// The sectors of the chain that starts at `start`, in order. False for a chain that leaves the
// table, loops or ends in anything but the end mark.
bool OleContents::chain(quint32 start, QList<quint32>* sectors) const
{
    sectors->clear();
    for (quint32 s = start; s != kEndOfChain;) {
        // A chain without repeats has no more sectors than the table has entries, so reaching that
        // length means a loop.
        if (s >= quint32(m_fat.size()) || sectors->size() >= m_fat.size()) return false;
        sectors->append(s);
        s = m_fat[s];
    }
    return true;
}

// The first `count` bytes of the stream whose chain starts at `start`, from the regular sectors
// or, for a small stream, from the mini stream.
QByteArray OleContents::readChain(quint32 start, qint64 count, bool mini) const
{
    QByteArray out;
    if (!mini) {
        QList<quint32> sectors;
        if (!chain(start, &sectors)) return {};
        QByteArray one;
        for (quint32 s : sectors) {
            if (out.size() >= count || !sector(s, &one)) break;
            out += one;
        }
        return out.left(count);
    }
    if (m_entries.isEmpty()) return {};
    const Entry& root = m_entries.first();
    // Mini sectors lie within the root entry's own stream, which is in regular sectors, so this
    // recursion goes one level deep. Mini sector 10 is at 640 in it, with no header to skip.
    const QByteArray container = readChain(root.start, qint64(root.size), false);
    for (quint32 s = start; s != kEndOfChain && out.size() < count;) {
        const qint64 offset = qint64(s) * m_miniSectorSize;
        if (s >= quint32(m_miniFat.size()) || offset + m_miniSectorSize > container.size() ||
            out.size() > qint64(m_miniFat.size()) * m_miniSectorSize)
            return {};
        out += container.mid(offset, m_miniSectorSize);
        s = m_miniFat[s];
    }
    return out.left(count);
}

bool OleContents::open(const QByteArray& bytes)
{
    m_bytes = bytes;
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_names.clear();
    // With 512 bytes present, the fixed header reads are in range: the last of the 109 table
    // numbers sits at 508 and ends at 512.
    if (!isOle(bytes) || bytes.size() < 512) return false;
    const int shift = at<quint16>(bytes, 30), miniShift = at<quint16>(bytes, 32);
    if ((shift != 9 && shift != 12) || miniShift != 6) return false;
    m_sectorSize = 1 << shift;
    m_miniSectorSize = 1 << miniShift;
    m_miniCutoff = at<quint32>(bytes, 56);
    if (!readFat() || !readDirectory(at<quint32>(bytes, 48))) return false;
    // readChain takes the first entry for the root that holds the mini stream.
    if (m_entries.isEmpty() || m_entries.first().type != 5) return false;
    readMiniFat(at<quint32>(bytes, 60));
    for (const Entry& e : m_entries)
        if ((e.type == 1 || e.type == 2) && !e.name.isEmpty()) m_names.append(e.name);
    return true;
}

// The sectors of the allocation table: 109 named in the header, the rest in a chain of DIFAT
// sectors, each ending with the next one's number.
bool OleContents::readFat()
{
    const quint32 fatSectors = at<quint32>(m_bytes, 44);
    quint32 difat = at<quint32>(m_bytes, 68);
    const qint64 sectorsInFile = m_bytes.size() / m_sectorSize;
    if (fatSectors > sectorsInFile) return false;
    QList<quint32> fatSectorNumbers;
    for (int i = 0; i < kHeaderDifatEntries && quint32(fatSectorNumbers.size()) < fatSectors; ++i)
        fatSectorNumbers.append(at<quint32>(m_bytes, 76 + 4 * i));
    QByteArray one;
    const int perSector = m_sectorSize / 4;
    // A 512-byte sector gives 127 numbers and a link, so 200 table sectors take 109 from the
    // header and 91 from one DIFAT sector.
    for (qint64 hops = 0; quint32(fatSectorNumbers.size()) < fatSectors; ++hops) {
        if (hops > sectorsInFile || !sector(difat, &one)) return false;
        for (int i = 0; i < perSector - 1 && quint32(fatSectorNumbers.size()) < fatSectors; ++i)
            fatSectorNumbers.append(at<quint32>(one, 4 * i));
        difat = at<quint32>(one, 4 * (perSector - 1));
    }
    for (quint32 s : fatSectorNumbers) {
        if (!sector(s, &one)) return false;
        for (int i = 0; i < perSector; ++i) m_fat.append(at<quint32>(one, 4 * i));
    }
    return true;
}

bool OleContents::readDirectory(quint32 first)
{
    QList<quint32> sectors;
    if (!chain(first, &sectors)) return false;
    QByteArray one;
    for (quint32 s : sectors) {
        if (!sector(s, &one)) return false;
        for (int e = 0; e + kDirectoryEntryBytes <= one.size(); e += kDirectoryEntryBytes) {
            if (m_entries.size() >= kMaxEntries) return false;
            const int nameBytes = at<quint16>(one, e + 64);
            Entry entry;
            entry.type = uchar(one[e + 66]);
            // The length counts the two-byte terminator: 10 bytes make 4 characters. An entry with
            // a length out of range is kept, nameless, and open() leaves it out of the names.
            if (nameBytes >= 2 && nameBytes <= 64)
                entry.name = QString::fromUtf16(
                    reinterpret_cast<const char16_t*>(one.constData() + e), nameBytes / 2 - 1);
            entry.start = at<quint32>(one, e + 116);
            entry.size =
                m_sectorSize == 512 ? at<quint32>(one, e + 120) : at<quint64>(one, e + 120);
            m_entries.append(entry);
        }
    }
    return true;
}

// A mini allocation table that cannot be read leaves the file open: only its small streams
// then read as cut short.
void OleContents::readMiniFat(quint32 first)
{
    QList<quint32> sectors;
    if (first == kEndOfChain || !chain(first, &sectors)) return;
    QByteArray one;
    const int perSector = m_sectorSize / 4;
    for (quint32 s : sectors) {
        if (!sector(s, &one)) break;
        for (int i = 0; i < perSector; ++i) m_miniFat.append(at<quint32>(one, 4 * i));
    }
}

// The size the entry claims, capped at the file's own; 0 for a missing stream as for an empty one.
qint64 OleContents::streamSize(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.type == 2 && e.name == name)
            return qint64(std::min<quint64>(e.size, quint64(m_bytes.size())));
    return 0;
}

// All or nothing: exactly `count` bytes, or empty when the stream is shorter or its chain breaks
// early. The first stream of that name decides.
QByteArray OleContents::streamStart(const QString& name, qint64 count) const
{
    for (const Entry& e : m_entries) {
        if (e.type != 2 || e.name != name) continue;
        if (count < 0 || e.size < quint64(count)) return {};
        // The stream's full size, not `count`, tells where it is stored: with a cutoff of 4096,
        // one of 4095 bytes is in mini sectors and one of 4096 in regular ones.
        const QByteArray start = readChain(e.start, count, e.size < m_miniCutoff);
        return start.size() == count ? start : QByteArray();
    }
    return {};
}

}  // namespace objects
