// The streaming chains of qnfilter against FilterText on arbitrary bytes, cut into small
// tiles, pieces and pushes: Compress of the bytes, and Uncompress (as a stream and in the
// text's order) of their compressed form and of the bytes read as a text, give what the chain
// gives, byte for byte.
//
// Input: byte 0 gives the tile (1 to 64), byte 1 the piece, byte 2 the bytes per push (1 to
// 256); the bytes filtered are the whole input.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "core/report.h"
#include "filters/filtertext.h"
#include "filters/stream.h"
#include "reference.h"

namespace {

using ref::Bytes;

// Fails on an empty Write or one longer than `longest`, so a stream with nothing to give must not
// call it at all.
class Collect : public StreamSink {
public:
    explicit Collect(std::size_t longest) : longest(longest) {}
    bool Write(const unsigned char* bytes, std::size_t count) override
    {
        FUZZ_CHECK(count > 0 && count <= longest, "a Write within its piece");
        got.insert(got.end(), bytes, bytes + count);
        return true;
    }
    Bytes got;
    std::size_t longest;
};

// Holds a reference, so the text must outlive it.
class Source : public StreamSource {
public:
    explicit Source(const Bytes& text) : text(text) {}
    bool Read(std::int64_t offset, unsigned char* to, std::size_t count) override
    {
        FUZZ_CHECK(offset >= 0 && static_cast<std::size_t>(offset) + count <= text.size(),
                   "a Read within the text");
        std::copy_n(text.begin() + offset, count, to);
        return true;
    }
    const Bytes& text;
};

// `tile` and `push` are at least 1, and a push of 0 would keep the loops below from ending;
// `piece` may be 0.
struct Cut {
    std::size_t tile;
    std::size_t piece;
    std::size_t push;
};

Bytes Chain(const Bytes& in, int direction)
{
    qnbuffer result;
    const char* bytes = in.empty() ? nullptr : reinterpret_cast<const char*>(in.data());
    FUZZ_CHECK(FilterText(bytes, static_cast<std::int32_t>(in.size()), direction, result) == 1,
               "FilterText runs");
    return ref::Of(result);
}

// The text must not be empty, because text[0] is read up front. REVERSE puts that byte last, and
// SHIFT's rotation carries bits of the last byte into the first one, so the stream needs it before
// any push.
Bytes Compress(const Bytes& text, const Cut& cut)
{
    // One run-coded byte becomes two hex digits, so a piece of 0 or 1 still has to allow a Write
    // of 2.
    Collect sink(std::max<std::size_t>(cut.piece, 2));
    CompressStream stream(static_cast<std::int64_t>(text.size()), text[0], &sink, cut.tile,
                          cut.piece);
    // Pushes go from the text's end to its front, each in text order inside: 10 bytes with a push
    // of 4 go as 6-9, 2-5, 0-1.
    for (std::size_t end = text.size(); end > 0;) {
        const std::size_t k = std::min(cut.push, end);
        end -= k;
        FUZZ_CHECK(stream.Push(text.data() + end, k), "Compress takes every push");
    }
    FUZZ_CHECK(stream.Finish(), "Compress finishes");
    FUZZ_CHECK(2 * stream.RunCodedLength() == static_cast<std::int64_t>(sink.got.size()),
               "two digits for every run-coded byte");
    return sink.got;
}

// The stream gives the restored text last byte first, since REVERSE is left undone, so the
// collected bytes are turned round at the end.
Bytes Uncompress(const Bytes& text, const Cut& cut)
{
    Collect sink(std::max<std::size_t>(cut.piece, 256));
    UncompressStream stream(&sink, cut.tile, cut.piece);
    for (std::size_t at = 0; at < text.size(); at += cut.push)
        FUZZ_CHECK(stream.Push(text.data() + at, std::min(cut.push, text.size() - at)),
                   "Uncompress takes every push");
    FUZZ_CHECK(stream.Finish(), "Uncompress finishes");
    FUZZ_CHECK(stream.RestoredLength() == static_cast<std::int64_t>(sink.got.size()),
               "Uncompress counts what it writes");
    return Bytes(sink.got.rbegin(), sink.got.rend());
}

// Only the push size of `cut` matters here; the Write bound is the stream's own kPiece.
Bytes UncompressInOrder(const Bytes& text, const Cut& cut)
{
    Source source(text);
    Collect sink(UncompressStream::kPiece);
    // Starts true so that the check below also proves the call clears it.
    bool tooLarge = true;
    FUZZ_CHECK(UncompressInOrder(source, static_cast<std::int64_t>(text.size()), sink, &tooLarge,
                                 cut.push),
               "Uncompress in order runs");
    FUZZ_CHECK(!tooLarge, "a short text is not too large");
    return sink.got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReportSetStream(nullptr);
    if (size < 3) return 0;
    // For example, bytes 64, 0, 255 give tile 1, piece 0 and push 256.
    const Cut cut{std::size_t{1} + data[0] % 64u, data[1], std::size_t{1} + data[2]};
    const Bytes in(data, data + size);
    const Bytes compressed = Chain(in, 0);
    FUZZ_CHECK(Compress(in, cut) == compressed, "Compress as the chain");
    FUZZ_CHECK(Uncompress(compressed, cut) == in, "Uncompress of Compress gives the bytes");
    FUZZ_CHECK(UncompressInOrder(compressed, cut) == in, "in order too");
    // Here the raw input is the text to decode, so stray characters and cut-off escapes are
    // compared too, and the result may be empty.
    const Bytes restored = Chain(in, 1);
    FUZZ_CHECK(Uncompress(in, cut) == restored, "Uncompress of any text as the chain");
    FUZZ_CHECK(UncompressInOrder(in, cut) == restored, "in order too");
    return 0;
}
