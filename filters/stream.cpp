#include "filters/stream.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// QN_STREAM_SCALAR (with __SSE2__ undefined) builds the plain loops alone, for their tests.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(QN_STREAM_SCALAR)
#include <immintrin.h>
#define QN_STREAM_AVX2 1
#endif

#include "core/qnbuffer.h"
#include "filters/bits.h"
#include "filters/cleanfilter.h"
#include "filters/filtertext.h"
#include "filters/hexafilter.h"
#include "filters/reversefilter.h"
#include "filters/runencoder.h"

namespace {

// SHIFT turns towards the end of the bit string to compress and towards its front to restore.
static_assert(CHAIN_SHIFT_COUNT > 0 && CHAIN_SHIFT_COUNT < 8);
constexpr unsigned kShift = CHAIN_SHIFT_COUNT;
constexpr unsigned char kKey = static_cast<unsigned char>(CHAIN_XOR_BYTE);
constexpr std::uint64_t kKeyWord = 0x0101010101010101ull * kKey;

// out[i] = (sum of in[0..i] and `sum`) ^ KEY, modulo 256; returns the new sum.
unsigned char SumAndKey(const unsigned char* in, std::size_t n, unsigned char sum,
                        unsigned char* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen sums at once: a prefix sum within the vector by four shifted additions, then
    // the sum carried in from the block before.
    __m128i carried = _mm_set1_epi8(static_cast<char>(sum));
    const __m128i key = _mm_set1_epi8(static_cast<char>(kKey));
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi8(v, carried);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, key));
        // Byte 15 into every lane.
        const __m128i high = _mm_shufflehi_epi16(_mm_unpackhi_epi8(v, v), 0xFF);
        carried = _mm_unpackhi_epi64(high, high);
    }
    sum = static_cast<unsigned char>(_mm_cvtsi128_si32(carried));
#endif
    unsigned running = sum;
    for (; i < n; ++i) {
        running += in[i];
        out[i] = static_cast<unsigned char>(running ^ kKey);
    }
    return static_cast<unsigned char>(running);
}

// The sum of the n bytes at `in`, modulo 256.
unsigned char SumOf(const unsigned char* in, std::size_t n)
{
    std::size_t i = 0;
    unsigned total = 0;
#if defined(__SSE2__)
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, _mm_setzero_si128()));
    }
    total = static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
            static_cast<unsigned>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < n; ++i) total += in[i];
    return static_cast<unsigned char>(total);
}

#if defined(QN_STREAM_AVX2)

// The compress tile's three passes, 32 bytes at once, for processors that have AVX2 (chosen
// when the program starts; the passes above and in runencoder.h remain for the others).

bool avx2Allowed = true;

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && avx2Allowed;
}

// The 32 bytes of `v` in reverse order.
__attribute__((target("avx2"))) inline __m256i Reversed(__m256i v)
{
    const __m256i inLane = _mm256_shuffle_epi8(
        v, _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                            11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    return _mm256_permute4x64_epi64(inLane, 0x4E);
}

// Scramble's loop: x[j] for j from 1 while 32 fit; returns the first j not done. x[j] takes
// its low bits from b[j - 1] = bytes[n - j], which the second load reads.
__attribute__((target("avx2"))) std::size_t ScrambleAvx2(const unsigned char* bytes, std::size_t n,
                                                         unsigned char* x)
{
    const __m256i lowMask = _mm256_set1_epi8(static_cast<char>(0xFF >> kShift));
    const __m256i highMask = _mm256_set1_epi8(static_cast<char>(0xFF << (8 - kShift)));
    const __m256i key = _mm256_set1_epi8(static_cast<char>(kKey));
    std::size_t j = 1;
    // Rotated in the text's own order, then reversed once: x[j + t] is byte 31 - t of that.
    for (; j + 32 <= n; j += 32) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + n - j - 32));
        const __m256i before =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + n - j - 31));
        const __m256i low = _mm256_and_si256(_mm256_srli_epi16(b, kShift), lowMask);
        const __m256i high = _mm256_and_si256(_mm256_slli_epi16(before, 8 - kShift), highMask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + j),
                            Reversed(_mm256_xor_si256(_mm256_or_si256(low, high), key)));
    }
    return j;
}

// The differences in[i + t] - in[i + t - 1] of a block of 32.
__attribute__((target("avx2"))) inline __m256i Differences(const unsigned char* in, std::int32_t i)
{
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i at1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i - 1));
    return _mm256_sub_epi8(at, at1);
}

// The bits of the elements of `v` that equal `byte`.
__attribute__((target("avx2"))) inline std::uint32_t Equal(__m256i v, __m256i byte)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, byte)));
}

// A block `e` that holds no escape byte and no four equal elements in a row, after the open
// run: the open run is written, then the block as it is, and every block after it that is
// like it. The block's last run (at most 3 elements, none the escape byte) is written as its
// elements, as WriteRun would write it if it ended there; while the next block is one like
// this, it ends there, so the block is stored whole too. The last run stays open.
__attribute__((target("avx2"))) inline void
StoreLiteralBlocks(RunCounter& counter, const unsigned char* in, std::int32_t& i, std::int32_t end,
                   unsigned char*& p, __m256i e, std::uint32_t repeats)
{
    const __m256i escape = _mm256_set1_epi8(static_cast<char>(RUN_ESCAPE));
    p = WriteRun(p, counter.count, counter.current);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), e);
    p += 32;
    i += 32;
    unsigned open = static_cast<unsigned>(std::countl_one(repeats)) + 1;
    while (i + 32 <= end) {
        const __m256i d = Differences(in, i);
        const std::uint32_t dEscapes = Equal(d, escape);
        const std::uint32_t dRepeats = Equal(d, Differences(in, i - 1));
        // Bit m: elements m - 3 to m are equal.
        const std::uint32_t fours = dRepeats & (dRepeats << 1) & (dRepeats << 2);
        if (open + static_cast<unsigned>(std::countr_one(dRepeats)) > 3) break;
        if (dEscapes == 0) {
            if (fours != 0) break;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), d);
            p += 32;
            i += 32;
            open = static_cast<unsigned>(std::countl_one(dRepeats)) + 1;
            continue;
        }
        // An escape byte alone (one in 256 elements of random bytes) is a run of its own: the
        // elements before it are written, then it, and the stretch goes on right after it,
        // with no run open.
        const int k = std::countr_zero(dEscapes);
        if (k == 31 || (dEscapes >> (k + 1) & 1) != 0 || (fours & ((1u << k) - 1)) != 0) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), d);
        p = WriteRun(p + k, 1, static_cast<unsigned char>(RUN_ESCAPE));
        i += k + 1;
        open = 0;
    }
    if (open == 0) {  // right after an escape byte alone
        counter.current = static_cast<unsigned char>(RUN_ESCAPE);
        counter.count = 0;
        return;
    }
    p -= open;
    counter.current = p[0];
    counter.count = open;
}

// A block `e` whose first element is special: an escape byte that opens a run, or the open
// run going on for as many elements as equal it.
__attribute__((target("avx2"))) inline void FeedFirst(RunCounter& counter, const unsigned char* in,
                                                      std::int32_t& i, unsigned char*& p, __m256i e)
{
    const unsigned char first = static_cast<unsigned char>(in[i] - in[i - 1]);
    if (first != counter.current) {  // an escape byte opening a run
        p = counter.Feed(first, p);
        ++i;
        return;
    }
    const std::int32_t length =
        std::countr_one(Equal(e, _mm256_set1_epi8(static_cast<char>(first))));
    unsigned total = counter.count + static_cast<unsigned>(length);
    while (total >= RUN_MAX) {
        p = WriteRun(p, RUN_MAX, first);
        total -= RUN_MAX;
    }
    counter.count = total;
    i += length;
}

// A block `e` up to its first special element (bits of `special`; none: the whole block): the
// open run ends, all but the last are literals, the last opens a run.
__attribute__((target("avx2"))) inline void FeedUpToSpecial(RunCounter& counter, std::int32_t& i,
                                                            unsigned char*& p, __m256i e,
                                                            std::uint32_t special,
                                                            std::uint32_t repeats)
{
    const std::int32_t plain = special ? std::countr_zero(special) : 32;
    p = WriteRun(p, counter.count, counter.current);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), e);  // room for 3 bytes an element
    if (plain < 32 && !(repeats >> plain & 1)) {
        // A single escape byte opens the next run: the last before it is a literal too.
        p += plain;
        counter.current = RUN_ESCAPE;
        counter.count = 1;
        i += plain + 1;
        return;
    }
    p += plain - 1;
    counter.current = p[0];
    counter.count = 1;
    i += plain;
}

// FeedRuns<true> of runencoder.h, 32 elements at once, going back to a single element only at
// an escape byte: a stretch of literals is stored whole and a run is counted whole, so the
// vector loop resumes right after either.
__attribute__((target("avx2"))) unsigned char* FeedRunsAvx2(RunCounter& counter,
                                                            const unsigned char* in, std::int32_t i,
                                                            std::int32_t end, unsigned char* p)
{
    const __m256i escape = _mm256_set1_epi8(static_cast<char>(RUN_ESCAPE));
    while (i + 32 <= end) {
        const __m256i e = Differences(in, i);
        const std::uint32_t escapes = Equal(e, escape);
        const std::uint32_t repeats = Equal(e, Differences(in, i - 1));
        // Runs of two or three are written as their elements: a block without the escape byte
        // and without four equal elements in a row (the open run's counted in, unless it is of
        // escape bytes, which the block cannot go on) is written as it is, after the open run.
        if ((escapes | (repeats & (repeats >> 1) & (repeats >> 2))) == 0 && counter.count != 0 &&
            (counter.count + static_cast<unsigned>(std::countr_one(repeats)) <= 3 ||
             counter.current == RUN_ESCAPE))
            StoreLiteralBlocks(counter, in, i, end, p, e, repeats);
        else if ((escapes | repeats) & 1)
            FeedFirst(counter, in, i, p, e);
        else
            FeedUpToSpecial(counter, i, p, e, escapes | repeats, repeats);
    }
    for (; i < end; ++i) p = counter.Feed(static_cast<unsigned char>(in[i] - in[i - 1]), p);
    return p;
}

// HexEncode, 32 bytes at once; returns the bytes done.
__attribute__((target("avx2"))) std::size_t HexEncodeAvx2(const unsigned char* in, std::size_t n,
                                                          unsigned char* out)
{
    const __m256i digits = _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A',
                                            'B', 'C', 'D', 'E', 'F', '0', '1', '2', '3', '4', '5',
                                            '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i high =
            _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(v, nibble));
        // Pairs of bytes 0-7 and 16-23, then of 8-15 and 24-31.
        const __m256i first = _mm256_unpacklo_epi8(high, low);
        const __m256i second = _mm256_unpackhi_epi8(high, low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i),
                            _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 32),
                            _mm256_permute2x128_si256(first, second, 0x31));
    }
    return i;
}

#endif

}  // namespace

void CompressStream::AllowAvx2(bool allowed)
{
#if defined(QN_STREAM_AVX2)
    avx2Allowed = allowed;
#else
    (void)allowed;
#endif
}

DigitStream::DigitStream(StreamSink* to, std::size_t pieceBytes)
    : m_sink(to), m_piece(std::max<std::size_t>(pieceBytes, 2)), m_digits(to ? m_piece : 0)
{}

bool DigitStream::Push(const unsigned char* bytes, std::size_t n)
{
    while (n > 0) {
        const std::size_t k = std::min(n, (m_piece - m_held) / 2);
        std::size_t done = 0;
#if defined(QN_STREAM_AVX2)
        if (HasAvx2()) done = HexEncodeAvx2(bytes, k, m_digits.data() + m_held);
#endif
        HexEncode(bytes + done, static_cast<std::int32_t>(k - done),
                  m_digits.data() + m_held + 2 * done);
        m_held += 2 * k;
        bytes += k;
        n -= k;
        if (m_held + 2 > m_piece && !Finish()) return false;
    }
    return true;
}

bool DigitStream::Finish()
{
    if (m_held == 0) return true;
    const std::size_t n = m_held;
    m_held = 0;
    return m_sink->Write(m_digits.data(), n);
}

CompressStream::CompressStream(std::int64_t textLength, unsigned char first, StreamSink* to,
                               std::size_t tileBytes, std::size_t pieceBytes, Gives given)
    : m_length(textLength),
      m_sink(to),
      m_tile(std::max<std::size_t>(tileBytes, 1)),
      m_gives(given),
      m_carry(first),
      m_scrambled(m_tile + 2),
      m_coded(3 * m_tile + 3),
      m_digits(given == Gives::kDigits ? to : nullptr, pieceBytes)
{
    assert(m_length >= 1 && m_length <= qnbuffer::kMaxLength);
}

bool CompressStream::Push(const unsigned char* bytes, std::size_t remaining)
{
    assert(m_pushed + static_cast<std::int64_t>(remaining) <= m_length);
    while (remaining > 0) {
        const std::size_t k = std::min(m_tile, remaining);
        remaining -= k;
        unsigned char* x = m_scrambled.data() + 2;
        Scramble(bytes + remaining, k, x);
        m_pushed += static_cast<std::int64_t>(k);
        if (!Code(x, k)) return false;
    }
    return true;
}

// REVERSE, SHIFT and XOR: x[j] is the text's byte `count - 1 - j` of `bytes` rotated with the
// byte before it in REVERSE's order, then keyed.
void CompressStream::Scramble(const unsigned char* bytes, std::size_t n, unsigned char* x)
{
    std::size_t j = 0;
    std::uint64_t before = m_carry;
#if defined(QN_STREAM_AVX2)
    if (HasAvx2() && n > 32) {
        x[0] = static_cast<unsigned char>(((bytes[n - 1] >> kShift) | (before << (8 - kShift))) ^
                                          kKey);
        j = ScrambleAvx2(bytes, n, x);
        before = bytes[n - j];
    }
#endif
    for (; j + 8 <= n; j += 8) {
        const std::uint64_t word = LoadReversedBits(bytes + n - j);
        StoreBits(x + j, ((word >> kShift) | (before << (64 - kShift))) ^ kKeyWord);
        before = word & 0xFF;
    }
    for (; j < n; ++j) {
        const unsigned char byte = bytes[n - 1 - j];
        x[j] = static_cast<unsigned char>(((byte >> kShift) | (before << (8 - kShift))) ^ kKey);
        before = byte;
    }
    m_carry = static_cast<unsigned char>(before);
}

// DPCM: the first byte as a run of one, then the runs of differences; the open run waits.
// x[-2] and x[-1] hold the two bytes before the tile.
bool CompressStream::Code(unsigned char* x, std::size_t n)
{
    unsigned char* p = m_coded.data();
    std::size_t i = 0;
    if (m_seen == 0) {
        p = WriteRun(p, 1, x[0]);
        m_seen = 1;
        i = 1;
    }
    if (m_seen == 1 && i < n) {
        m_current = static_cast<unsigned char>(x[i] - x[static_cast<std::ptrdiff_t>(i) - 1]);
        m_count = 1;
        m_seen = 2;
        ++i;
    }
    if (i < n) {
        RunCounter counter{m_current, m_count};
        const auto from = static_cast<std::int32_t>(i);
        const auto end = static_cast<std::int32_t>(n);
#if defined(QN_STREAM_AVX2)
        p = HasAvx2() ? FeedRunsAvx2(counter, x, from, end, p)
                      : FeedRuns<true>(counter, x, from, end, p);
#else
        p = FeedRuns<true>(counter, x, from, end, p);
#endif
        m_current = counter.current;
        m_count = counter.count;
    }
    x[-2] = n >= 2 ? x[n - 2] : x[-1];
    x[-1] = x[n - 1];
    return Emit(m_coded.data(), static_cast<std::size_t>(p - m_coded.data()));
}

// HEXA, here or where the run-coded bytes are sent.
bool CompressStream::Emit(const unsigned char* bytes, std::size_t n)
{
    m_runCoded += static_cast<std::int64_t>(n);
    if (m_runCoded > qnbuffer::kMaxLength / 2) {
        m_tooLarge = true;  // HEXA could not hold twice as many digits
        if (m_sink) return false;
    }
    if (!m_sink) return true;
    if (m_gives == Gives::kRunCoded) return n == 0 || m_sink->Write(bytes, n);
    return m_digits.Push(bytes, n);
}

bool CompressStream::Finish()
{
    assert(m_pushed == m_length);
    if (m_seen == 2) {
        unsigned char last[3];
        const std::size_t n = static_cast<std::size_t>(WriteRun(last, m_count, m_current) - last);
        m_count = 0;
        if (!Emit(last, n)) return false;
    }
    return (!m_sink || m_gives == Gives::kRunCoded || m_digits.Finish()) && !m_tooLarge;
}

void CompressStream::Report() const
{
    // The chain's DPCM prints its line once it holds its whole output, which it cannot past
    // the buffer's limit (EncodeRuns keeps room for the last run's 6 bytes).
    if (m_length >= 2 && m_runCoded + 6 <= qnbuffer::kMaxLength)
        ReportRate(m_runCoded, static_cast<std::int32_t>(m_length));
}

UncompressStream::UncompressStream(StreamSink* to, std::size_t tileBytes, std::size_t pieceBytes)
    : m_sink(to),
      m_tile(std::max<std::size_t>(tileBytes, 1)),
      m_piece(std::max<std::size_t>(pieceBytes, 256)),
      m_clean(m_tile + 1),
      m_decoded(m_tile / 2 + 1),
      m_expanded(to ? m_piece + 1 : 0),
      m_unscrambled(to ? m_piece : 0)
{}

void UncompressStream::SetState(const State& taken)
{
    m_state = taken;
    m_filled = 0;
    m_previous = m_state.restored > 0;
    if (m_sink)
        m_expanded[0] = static_cast<unsigned char>(m_state.sum ^ kKey);  // the last byte restored
}

bool UncompressStream::Push(const unsigned char* text, std::size_t remaining)
{
    while (remaining > 0) {
        std::size_t k = std::min(m_tile, remaining);
        // Compressed text is all digits: such blocks need no cleaning stage.
        if (!m_state.halfPair) {
            const std::int32_t pairs =
                HexDecodeDigits(text, static_cast<std::int32_t>(k / 2), m_decoded.data());
            if (!Expand(m_decoded.data(), static_cast<std::size_t>(pairs))) return false;
            const std::size_t used = 2 * static_cast<std::size_t>(pairs);
            text += used;
            remaining -= used;
            k -= used;
            if (k == 0) continue;
        }
        unsigned char* c = m_clean.data();
        const std::size_t held = m_state.halfPair ? 1 : 0;
        c[0] = m_state.waiting;
        const std::size_t kept = held + static_cast<std::size_t>(KeepLettersAndDigits(
                                            text, static_cast<std::int32_t>(k), c + held));
        const std::int32_t written =
            HexDecode(c, static_cast<std::int32_t>(kept / 2), m_decoded.data());
        m_state.halfPair = kept % 2 != 0;
        if (m_state.halfPair) m_state.waiting = c[kept - 1];
        if (!Expand(m_decoded.data(), static_cast<std::size_t>(written))) return false;
        text += k;
        remaining -= k;
    }
    return !m_sink || Unscramble();
}

// DPCM's run decoding, resumed where the last tile cut an escape.
bool UncompressStream::Expand(const unsigned char* d, std::size_t n)
{
    std::size_t i = 0;
    while (m_state.escape != 0 && i < n) {
        if (m_state.escape == 1) {
            m_state.escapeCount = d[i++];
            m_state.escape = 2;
        } else {
            m_state.escape = 0;
            if (!Repeat(m_state.escapeCount, d[i++])) return false;
        }
    }
    while (i < n) {
        const void* found = std::memchr(d + i, RUN_ESCAPE, n - i);
        const std::size_t at =
            found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - d) : n;
        if (at > i && !Literals(d + i, at - i)) return false;
        if (at == n) break;
        if (n - at < 3) {
            m_state.escape = static_cast<unsigned char>(n - at);
            m_state.escapeCount = d[n - 1];
            break;
        }
        if (!Repeat(d[at + 1], d[at + 2])) return false;
        i = at + 3;
    }
    return true;
}

// Counts `count` more restored bytes, the first of which adds `firstElement` to the sum.
bool UncompressStream::Restored(std::size_t count, unsigned char firstElement)
{
    if (m_state.restored == 0)
        m_state.first = static_cast<unsigned char>((m_state.sum + firstElement) ^ kKey);
    m_state.restored += static_cast<std::int64_t>(count);
    if (m_state.restored > qnbuffer::kMaxLength) {
        m_state.tooLarge = true;  // DPCM could not hold the whole expansion
        return false;
    }
    return true;
}

bool UncompressStream::Literals(const unsigned char* from, std::size_t n)
{
    if (!Restored(n, from[0])) return false;
    if (!m_sink) {
        m_state.sum = static_cast<unsigned char>(m_state.sum + SumOf(from, n));
        return true;
    }
    while (n > 0) {
        if (m_filled == m_piece && !Unscramble()) return false;
        const std::size_t k = std::min(n, m_piece - m_filled);
        m_state.sum = SumAndKey(from, k, m_state.sum, m_expanded.data() + 1 + m_filled);
        m_filled += k;
        from += k;
        n -= k;
    }
    return true;
}

bool UncompressStream::Repeat(unsigned times, unsigned char value)
{
    if (times == 0) return true;
    if (!Restored(times, value)) return false;
    if (!m_sink) {
        m_state.sum = static_cast<unsigned char>(m_state.sum + times * value);
        return true;
    }
    if (m_piece - m_filled < times && !Unscramble()) return false;
    unsigned char* out = m_expanded.data() + 1 + m_filled;
    unsigned running = m_state.sum;
    for (unsigned i = 0; i < times; ++i) {
        running += value;
        out[i] = static_cast<unsigned char>(running ^ kKey);
    }
    m_state.sum = static_cast<unsigned char>(running);
    m_filled += times;
    return true;
}

// SHIFT backwards over what DPCM and XOR gave: every byte but the last takes the high bits of
// the one after it, so the last waits in m_expanded[0] for the next batch (or for Finish).
bool UncompressStream::Unscramble()
{
    if (m_filled == 0) return true;
    unsigned char* base = m_expanded.data() + (m_previous ? 0 : 1);
    const std::size_t available = m_filled + (m_previous ? 1 : 0);
    m_previous = true;
    const std::size_t n = available - 1;
    unsigned char* y = m_unscrambled.data();
    std::size_t t = 0;
    for (; t + 9 <= available; t += 8)
        StoreBits(y + t, (LoadBits(base + t) << kShift) | (base[t + 8] >> (8 - kShift)));
    for (; t < n; ++t)
        y[t] = static_cast<unsigned char>((base[t] << kShift) | (base[t + 1] >> (8 - kShift)));
    m_expanded[0] = base[available - 1];
    m_filled = 0;
    return n == 0 || m_sink->Write(y, n);
}

bool UncompressStream::Finish()
{
    if (!m_sink || m_state.restored == 0) return !m_state.tooLarge;
    if (!Unscramble()) return false;
    const unsigned char lastByte = static_cast<unsigned char>(m_state.sum ^ kKey);
    const unsigned char last =
        static_cast<unsigned char>((lastByte << kShift) | (m_state.first >> (8 - kShift)));
    return m_sink->Write(&last, 1);
}

namespace {

// What a stream restores from one piece, held to be written backwards.
class Collect : public StreamSink {
public:
    bool Write(const unsigned char* bytes, std::size_t count) override
    {
        m_held.insert(m_held.end(), bytes, bytes + count);
        return true;
    }
    std::vector<unsigned char> m_held;
};

}  // namespace

bool UncompressInOrder(StreamSource& source, std::int64_t length, StreamSink& sink, bool* tooLarge,
                       std::size_t piece)
{
    *tooLarge = false;
    piece = std::max<std::size_t>(piece, 1);
    std::vector<unsigned char> text(piece);
    auto pieceAt = [&](std::int64_t offset) {
        return static_cast<std::size_t>(
            std::min<std::int64_t>(length - offset, static_cast<std::int64_t>(piece)));
    };
    std::vector<UncompressStream::State> states;
    UncompressStream measure(nullptr);
    for (std::int64_t offset = 0; offset < length; offset += static_cast<std::int64_t>(piece)) {
        states.push_back(measure.GetState());
        const std::size_t k = pieceAt(offset);
        if (!source.Read(offset, text.data(), k)) return false;
        if (!measure.Push(text.data(), k)) {
            *tooLarge = true;
            return false;
        }
    }
    if (!measure.Finish()) {
        *tooLarge = true;
        return false;
    }
    Collect collect;
    std::vector<unsigned char> forwards(UncompressStream::kPiece);
    UncompressStream restore(&collect);
    // The restored text's first byte comes last, from Finish.
    auto writeBackwards = [&]() {
        for (std::size_t end = collect.m_held.size(); end > 0;) {
            const std::size_t k = std::min(end, forwards.size());
            end -= k;
            ReverseBytes(collect.m_held.data() + end, static_cast<std::int32_t>(k),
                         forwards.data());
            if (!sink.Write(forwards.data(), k)) return false;
        }
        collect.m_held.clear();
        return true;
    };
    restore.SetState(measure.GetState());
    if (!restore.Finish() || !writeBackwards()) return false;
    for (std::size_t i = states.size(); i-- > 0;) {
        const std::int64_t offset = static_cast<std::int64_t>(i) * static_cast<std::int64_t>(piece);
        const std::size_t k = pieceAt(offset);
        restore.SetState(states[i]);
        if (!source.Read(offset, text.data(), k) || !restore.Push(text.data(), k) ||
            !writeBackwards())
            return false;
    }
    return true;
}
