/*
 * Converts metafile bytes to SVG text and paints that SVG onto a transparent image. drawMetafile
 * bounds the size and checks the pixel budget first, then goes through metafileSvg, which picks
 * the converter by the `emf` flag. A step that fails yields an empty byte array or a null image,
 * which the callers test for. Built without QN_HAVE_METAFILES, the same functions exist but give
 * nothing.
 */
#include "rtf/metafile.h"

#include <cstdlib>

#include <QPainter>

#include "rtf/limits.h"

#ifdef QN_HAVE_METAFILES
#include <QSvgRenderer>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#endif

namespace rtf {

namespace {

#ifdef QN_HAVE_METAFILES
QByteArray wmfSvg(const QByteArray& bytes, QSize pixels)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // Quiet: a damaged metafile is the file's fault, not something to print on the console.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    // Creation can fail with the API already partly set up, so it is destroyed here whenever the
    // pointer was filled in.
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    QByteArray svg;
    QByteArray data = bytes;  // libwmf reads from memory it may not change, but asks for char*
    wmfD_Rect bbox;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()), long(data.size())) ==
            wmf_E_None &&
        wmf_scan(api, 0, &bbox) == wmf_E_None) {
        // The device belongs to `api` and takes its box from the scan, so it is filled after
        // wmf_scan and before wmf_play.
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->bbox = bbox;
        device->width = unsigned(pixels.width());
        device->height = unsigned(pixels.height());
        // With no file name the stream collects its output in memory, and wmf_stream_destroy hands
        // over the buffer and its length.
        device->out = wmf_stream_create(api, nullptr);
        const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
        char* out = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, device->out, &out, &length);
        // This copies the buffer, so `svg` outlives wmf_api_destroy below. Output of a playback
        // that failed is dropped.
        if (played && out) svg = QByteArray(out, qsizetype(length));
        // The stream's buffer is the library's, freed with the API.
    }
    wmf_api_destroy(api);
    return svg;
}

QByteArray emfSvg(const QByteArray& bytes, QSize pixels)
{
    generatorOptions options{};
    // No namespace prefix: with one, the library keeps a copy of it it never frees.
    options.nameSpace = nullptr;
    options.svgDelimiter = true;
    options.emfplus = true;
    options.imgWidth = pixels.width();
    options.imgHeight = pixels.height();
    QByteArray data = bytes;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(data.data(), size_t(data.size()), &out, &length, &options);
    QByteArray svg = ok && out ? QByteArray(out, qsizetype(length)) : QByteArray();
    // The library allocates `out` with malloc, so it is released with free, also after a failed
    // conversion; free accepts null.
    std::free(out);
    return svg;
}
#endif

}  // namespace

bool canDrawMetafiles()
{
#ifdef QN_HAVE_METAFILES
    return true;
#else
    return false;
#endif
}

QByteArray metafileSvg(const QByteArray& bytes, bool emf, QSize pixels)
{
#ifdef QN_HAVE_METAFILES
    if (bytes.isEmpty() || pixels.isEmpty()) return {};
    return emf ? emfSvg(bytes, pixels) : wmfSvg(bytes, pixels);
#else
    Q_UNUSED(bytes);
    Q_UNUSED(emf);
    Q_UNUSED(pixels);
    return {};
#endif
}

QImage drawMetafile(const QByteArray& bytes, bool emf, QSize pixels, qint64* budget)
{
#ifdef QN_HAVE_METAFILES
    pixels = pixels.boundedTo(QSize(limits::kMaxImageSide, limits::kMaxImageSide));
    const qint64 area = qint64(pixels.width()) * pixels.height();
    // A null `budget` means no limit, and an area equal to what is left still passes.
    if (pixels.isEmpty() || (budget && area > *budget)) return {};
    const QByteArray svg = metafileSvg(bytes, emf, pixels);
    QSvgRenderer renderer(svg);
    if (svg.isEmpty() || !renderer.isValid()) return {};
    // Charged only once the SVG has parsed, so a broken metafile costs later pictures nothing.
    if (budget) *budget -= area;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the SVG need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(emf);
    Q_UNUSED(pixels);
    Q_UNUSED(budget);
    return {};
#endif
}

}  // namespace rtf
