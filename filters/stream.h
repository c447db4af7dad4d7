// The Compress and Uncompress chains of FilterText as streaming pipelines, for qnfilter.
//
// The five stages run fused over tiles small enough to stay in the cache, so that a text of
// any size costs no memory of its size and no pass over fresh pages. A tile hands the next one
// only the state that crosses its edge: SHIFT's neighbouring byte, the open run or the cut
// escape of the run coding, DPCM's running sum, half a hexadecimal pair. The bytes given are
// byte-for-byte those of FilterText, and so are its limits: whatever the chain could not hold
// in a qnbuffer (qnbuffer::kMaxLength bytes), a stream refuses too (TooLarge).
//
// REVERSE makes both directions run against the text's order: Compress takes the text from
// its end towards its start, and Uncompress gives the restored text from its end towards its
// start. Whoever holds the text (qnfilter) reads or writes it in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where a stream's bytes go. Write returns false to stop the stream; the reason is the sink's
// to keep.
class StreamSink {
public:
    virtual bool Write(const unsigned char* bytes, std::size_t count) = 0;

protected:
    ~StreamSink() = default;
};

// Where a stream reads a text that it may read anywhere: `count` bytes from `offset`. Read
// returns false to stop the stream; the reason is the source's to keep.
class StreamSource {
public:
    virtual bool Read(std::int64_t offset, unsigned char* to, std::size_t count) = 0;

protected:
    ~StreamSource() = default;
};

// HEXA alone: run-coded bytes as digits, written to `sink` in pieces of `piece` bytes (at
// least 2), the last one shorter.
class DigitStream {
public:
    explicit DigitStream(StreamSink* sink, std::size_t piece);

    // The next `count` run-coded bytes. False when the sink failed.
    bool Push(const unsigned char* coded, std::size_t count);
    // Writes the digits still held.
    bool Finish();

private:
    StreamSink* const m_sink;
    const std::size_t m_piece;
    std::vector<unsigned char> m_digits;
    std::size_t m_held = 0;  // digits not yet written
};

// REVERSE, SHIFT, XOR, DPCM and HEXA forwards.
class CompressStream {
public:
    // Input bytes per tile. Times were flat from 4 to 64 KiB (2 KiB lost to the per-tile
    // work); at 16 KiB a tile's stages (16 KiB scrambled, at most 48 KiB run-coded) stay in L2.
    static constexpr std::size_t kTile = 16 << 10;
    // The most bytes one Write gives: a pipe buffer.
    static constexpr std::size_t kPiece = 64 << 10;

    // What the sink is given: the digits, or the run-coded bytes that HEXA would turn into
    // digits (a DigitStream can do that elsewhere, on another thread).
    enum class Gives { kDigits, kRunCoded };

    // A text of `length` bytes (1 to qnbuffer::kMaxLength) whose first byte is `first` (SHIFT
    // wraps it round to the front). The digits go to `sink` in pieces of `piece` bytes, the
    // last one shorter; a null sink only counts them, for RunCodedLength. Run-coded bytes go
    // a tile's at a time, in Writes of at most 3 × `tile` + 3 bytes.
    CompressStream(std::int64_t length, unsigned char first, StreamSink* sink,
                   std::size_t tile = kTile, std::size_t piece = kPiece,
                   Gives gives = Gives::kDigits);

    // The `count` bytes of the text that come just before those pushed so far (the first call
    // gives its last bytes), in their own order. False when the sink failed or the result
    // outgrew the chain (TooLarge).
    bool Push(const unsigned char* bytes, std::size_t count);
    // After the whole text: writes the last run and the digits still held.
    bool Finish();

    // Streams take the processor's AVX2 loops where it has them, else (or after
    // AllowAvx2(false), which tests use) the loops every processor runs; the bytes are the same.
    static void AllowAvx2(bool allowed);

    bool TooLarge() const { return m_tooLarge; }
    // Bytes the DPCM stage gave so far; twice that many digits.
    std::int64_t RunCodedLength() const { return m_runCoded; }
    // The report line of the DPCM stage, after Finish: printed for texts of two bytes or more,
    // as the chain prints it.
    void Report() const;

private:
    void Scramble(const unsigned char* bytes, std::size_t count, unsigned char* out);
    bool Code(unsigned char* x, std::size_t count);
    bool Emit(const unsigned char* coded, std::size_t count);

    const std::int64_t m_length;
    StreamSink* const m_sink;
    const std::size_t m_tile;
    const Gives m_gives;
    std::int64_t m_pushed = 0;
    std::int64_t m_runCoded = 0;
    bool m_tooLarge = false;
    unsigned char m_carry;                   // the byte before the next one in REVERSE's order
    unsigned m_seen = 0;                     // scrambled bytes so far, counted up to 2
    unsigned char m_current = 0;             // the open run: its element
    unsigned m_count = 0;                    // and its length, 0 right after a full run
    std::vector<unsigned char> m_scrambled;  // two bytes of history, then a tile
    std::vector<unsigned char> m_coded;
    DigitStream m_digits;
};

// CLEAN, then HEXA, DPCM, XOR, SHIFT and REVERSE backwards.
//
// Every Push writes all that its characters restore (but the byte whose SHIFT neighbour is
// still to come), so the state between two Pushes is small and can be taken and given back:
// a reader of a file can note it before each piece, then restore the pieces from the last to
// the first and write each one's bytes as they come, with no buffer of the whole text.
class UncompressStream {
public:
    // Compressed characters per tile (times were flat from 4 to 64 KiB), and restored bytes
    // per Write at the most.
    static constexpr std::size_t kTile = 32 << 10;
    static constexpr std::size_t kPiece = 64 << 10;

    // What crosses from one Push to the next.
    struct State {
        std::int64_t restored = 0;  // bytes restored so far
        unsigned char sum = 0;      // DPCM's running sum
        unsigned char first = 0;    // the first restored byte after XOR: SHIFT's last neighbour
        bool halfPair = false;      // a character waits for the second of its pair
        unsigned char waiting = 0;  // and this is it
        unsigned char escape = 0;   // bytes held of an escape cut short: 0, 1 or 2
        unsigned char escapeCount = 0;
        bool tooLarge = false;
    };

    // The restored text goes to `sink` from its last byte towards its first: each Write holds
    // the bytes just before those of the Write before, in reverse order (ReverseBytes puts
    // them right). A null sink writes nothing, for RestoredLength and GetState alone.
    explicit UncompressStream(StreamSink* sink, std::size_t tile = kTile,
                              std::size_t piece = kPiece);

    // The next `count` characters of the compressed text. False when the sink failed or the
    // result outgrew the chain (TooLarge).
    bool Push(const unsigned char* text, std::size_t count);
    // After the whole text: writes the last byte, whose SHIFT neighbour is the first.
    bool Finish();

    // The state between Pushes; SetState goes on from one taken at the same place of the text.
    const State& GetState() const { return m_state; }
    void SetState(const State& taken);

    bool TooLarge() const { return m_state.tooLarge; }
    // Bytes restored so far (after Finish, the length of the text).
    std::int64_t RestoredLength() const { return m_state.restored; }

private:
    bool Expand(const unsigned char* coded, std::size_t count);
    bool Literals(const unsigned char* from, std::size_t count);
    bool Repeat(unsigned times, unsigned char value);
    bool Unscramble();
    bool Restored(std::size_t count, unsigned char firstElement);

    StreamSink* const m_sink;
    const std::size_t m_tile;
    const std::size_t m_piece;
    State m_state;
    std::vector<unsigned char> m_clean;  // a waiting character, then a tile's letters and digits
    std::vector<unsigned char> m_decoded;
    std::vector<unsigned char> m_expanded;  // the byte before, then bytes after DPCM and XOR
    std::size_t m_filled = 0;               // bytes in m_expanded after the byte before
    bool m_previous = false;                // m_expanded[0] holds the byte before
    std::vector<unsigned char> m_unscrambled;
};

// Uncompress of a compressed text of `length` characters that `source` reads anywhere, written
// to `sink` in the restored text's own order, in Writes of at most UncompressStream::kPiece
// bytes, with no buffer of the text's size: a first pass notes the stream's state before each
// piece of `piece` characters, a second restores the pieces from the last to the first and
// writes each one's bytes backwards. False when the source or the sink failed, or when the
// result outgrew the chain (then *tooLarge is set, before anything was written).
bool UncompressInOrder(StreamSource& source, std::int64_t length, StreamSink& sink, bool* tooLarge,
                       std::size_t piece = UncompressStream::kPiece);
