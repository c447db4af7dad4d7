// qn-metafile: converts one Windows or enhanced metafile to SVG in a cage (cage.h) and exits.
// qn starts it for each metafile picture (rtf/metafile.h); the request and the answer are
// those of protocol.h, over the socket it is given as standard input and output. The libraries
// it runs read out of bounds on hostile pictures; whatever they do, they do it here, where
// they can neither read files nor reach anything but this socket, and only for a while.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/font.h>
#include <libwmf/svg.h>

#include "metafile/cage.h"
#include "metafile/check.h"
#include "metafile/protocol.h"

#ifdef QN_METAFILE_ASAN
// In a sanitizer build the cage cannot limit the address space; the allocator limits itself.
// Leak checking would trace the process, which the cage forbids.
extern "C" const char* __asan_default_options()
{
    return "malloc_limit_mb=512:allocator_may_return_null=1:detect_leaks=0";
}
#endif

namespace {

using metafile::Kind;

bool readAll(int fd, unsigned char* into, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = read(fd, into, size);
        if (n <= 0) return false;
        into += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* from, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, from, size);
        if (n <= 0) return false;
        from += n;
        size -= std::size_t(n);
    }
    return true;
}

// libwmf finds a font's file when a record first uses it, which the cage forbids: every font
// its font map may choose is looked up before, and kept by the library for the picture.
void loadWmfFonts(wmfAPI* api)
{
    static const char* const kFaces[] = {"Times New Roman", "Arial",     "Courier New", "Symbol",
                                         "Wingdings",       "Helvetica", "Times",       "Courier"};
    for (const char* face : kFaces) {
        for (int style = 0; style < 4; ++style) {
            wmfFont font{};
            font.lfFaceName = const_cast<char*>(face);
            font.lfWeight = style & 1 ? 700 : 400;
            font.lfItalic = style & 2 ? 1 : 0;
            wmf_ipa_font_map(api, &font);
        }
    }
}

wmfAPI* createWmf()
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // Quiet: a damaged metafile is the file's fault, not something to print on the console.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) return nullptr;
    loadWmfFonts(api);
    return api;
}

std::string wmfSvg(wmfAPI* api, std::vector<unsigned char>& bytes, unsigned width, unsigned height)
{
    std::string svg;
    wmfD_Rect bbox;
    if (wmf_mem_open(api, bytes.data(), long(bytes.size())) != wmf_E_None ||
        wmf_scan(api, 0, &bbox) != wmf_E_None)
        return svg;
    wmf_svg_t* device = WMF_SVG_GetData(api);
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    device->out = wmf_stream_create(api, nullptr);
    const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
    char* out = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, device->out, &out, &length);
    if (played && out) svg.assign(out, length);
    return svg;
}

std::string emfSvg(std::vector<unsigned char>& bytes, unsigned width, unsigned height)
{
    generatorOptions options{};
    options.nameSpace = nullptr;
    options.svgDelimiter = true;
    options.emfplus = true;
    options.imgWidth = int(width);
    options.imgHeight = int(height);
    char* out = nullptr;
    size_t length = 0;
    const int ok =
        emf2svg(reinterpret_cast<char*>(bytes.data()), bytes.size(), &out, &length, &options);
    std::string svg = ok && out ? std::string(out, length) : std::string();
    std::free(out);
    return svg;
}

// Leaves at once: the libraries' memory is left to the end of the process, and a sanitizer's
// leak check at exit would trace the process, which the cage forbids.
[[noreturn]] void finish(int status) { _exit(status); }

// The request on standard input: the picture's kind, the size to draw it at, and its bytes.
// Only read here; nothing looks into the metafile before the cage.
struct Request {
    Kind kind;
    std::uint32_t width, height;
    std::vector<unsigned char> bytes;
};

Request readRequest()
{
    unsigned char header[metafile::kRequestHeader];
    if (!readAll(0, header, sizeof header) || std::memcmp(header, metafile::kRequestMagic, 4) != 0)
        finish(metafile::kExitBadRequest);
    const Kind kind = Kind(header[4]);
    const std::uint32_t width = metafile::readLe32(header + 5),
                        height = metafile::readLe32(header + 9),
                        length = metafile::readLe32(header + 13);
    if ((kind != Kind::Wmf && kind != Kind::Emf) || width == 0 || height == 0 ||
        width > metafile::kMaxSide || height > metafile::kMaxSide || length == 0 ||
        length > metafile::kMaxInput)
        finish(metafile::kExitBadRequest);
    std::vector<unsigned char> bytes(length);
    if (!readAll(0, bytes.data(), length)) finish(metafile::kExitBadRequest);
    return Request{kind, width, height, std::move(bytes)};
}

// What a library says about a hostile picture, or writes once it has been taken over, is not
// for qn's terminal; a sanitizer build keeps it for the sanitizers' reports. The cage allows
// no new descriptor, so this comes before it, and a cage that fails says so by the status
// alone.
void silenceErrors()
{
#ifndef QN_METAFILE_ASAN
    if (const int null = open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
        dup2(null, 2);
        close(null);
    }
#endif
}

[[noreturn]] void answer(const std::string& svg)
{
    unsigned char header[metafile::kAnswerHeader];
    std::memcpy(header, metafile::kAnswerMagic, 4);
    metafile::writeLe32(header + 4, std::uint32_t(svg.size()));
    if (!writeAll(1, header, sizeof header) ||
        !writeAll(1, reinterpret_cast<const unsigned char*>(svg.data()), svg.size()))
        finish(metafile::kExitBadRequest);
    finish(metafile::kExitConverted);
}

}  // namespace

int main()
{
    // Nothing of the parent's but the socket: the cage allows no new descriptors either.
    close_range(3, ~0U, 0);
    Request request = readRequest();
    std::vector<unsigned char>& bytes = request.bytes;

    // libwmf reads its font map and the fonts' files when it starts; libemf2svg converts text
    // with iconv, which loads its conversion when first asked. Both are loaded, and kept,
    // before the cage shuts the files away.
    wmfAPI* wmf = nullptr;
    if (request.kind == Kind::Wmf)
        wmf = createWmf();
    else
        static_cast<void>(iconv_open("UTF-8", "UTF-16LE"));

    silenceErrors();
    std::string error;
    if (!metafile::enterCage(metafile::CageLimits{}, &error)) {
        std::fprintf(stderr, "qn-metafile: %s\n", error.c_str());
        finish(metafile::kExitNoCage);
    }
    if (metafile::checkMetafile(bytes.data(), bytes.size(), request.kind))
        finish(metafile::kExitRefused);
    if (request.kind == Kind::Wmf) metafile::fitWmfLargestRecord(bytes.data(), bytes.size());

    std::string svg;
    if (request.kind == Kind::Emf)
        svg = emfSvg(bytes, request.width, request.height);
    else if (wmf)
        svg = wmfSvg(wmf, bytes, request.width, request.height);
    if (svg.empty() || svg.size() > metafile::kMaxAnswer) finish(metafile::kExitNoPicture);
    answer(svg);
}
