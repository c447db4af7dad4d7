#include "rtf/metafile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtMath>

#include "metafile/check.h"
#include "metafile/protocol.h"
#include "rtf/limits.h"

#ifdef QN_HAVE_METAFILES
#include <QSvgRenderer>
#endif

extern char** environ;

namespace rtf {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("rtf", text); }

// The converter's limits are its own (metafile/cage.h); this is how long qn waits for it,
// CPU time and a busy machine included, before it stops the conversion.
constexpr int kConverterTimeoutMs = 20000;

QMutex g_converterLock;
QString g_converter;  // set by tests
int g_timeoutMs = 0;

// qn-metafile installed beside qn (where the package and `cmake --install` put it), else, for
// a program of the build tree, the one built with it. An installed qn never runs a program of
// the folder it was built in: that folder may be anyone's where qn is installed.
QString converterProgram(int* timeoutMs)
{
    {
        QMutexLocker lock(&g_converterLock);
        *timeoutMs = g_timeoutMs > 0 ? g_timeoutMs : kConverterTimeoutMs;
        if (!g_converter.isEmpty()) return g_converter;
    }
#ifdef QN_HAVE_METAFILES
    QStringList candidates;
    bool inBuildTree = true;
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + QStringLiteral("/" QN_METAFILE_RELATIVE_PATH);
        const QString built = QFileInfo(QStringLiteral(QN_BUILD_DIR)).canonicalFilePath();
        inBuildTree = !built.isEmpty() && (QFileInfo(here).canonicalFilePath() + QLatin1Char('/'))
                                              .startsWith(built + QLatin1Char('/'));
    }
    if (inBuildTree) candidates << QStringLiteral(QN_METAFILE_BUILD_PATH);
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    }
#endif
    return {};
}

// Starts `program` with both its standard input and output on one end of a socket pair and
// returns the other end, non-blocking; -1, with the reason in `error`, when it cannot.
int spawnConverter(const QString& program, pid_t* pid, QString* error)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        *error = tr("cannot connect to the metafile converter: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pair[1], 0);
    posix_spawn_file_actions_adddup2(&files, pair[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray path = QFile::encodeName(program);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    const int spawned = posix_spawn(pid, path.constData(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(pair[1]);
    const int fd = pair[0];
    if (spawned != 0) {
        close(fd);
        *error = tr("cannot start the metafile converter %1: %2")
                     .arg(program, QString::fromLocal8Bit(std::strerror(spawned)));
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// How an exchange with the converter ended.
struct Exchange {
    QByteArray answer;
    bool overlong = false, timedOut = false;
};

// Sends `request` on `fd` and reads the answer until the converter closes its end, the
// answer grows past the largest there is, or `deadline` passes.
Exchange exchange(int fd, const QByteArray& request, const QDeadlineTimer& deadline)
{
    Exchange result;
    qsizetype sent = 0;
    for (;;) {
        pollfd p{fd, short(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            result.timedOut = true;
            break;
        }
        const int ready = poll(&p, 1, int(qMin<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if ((p.revents & POLLOUT) && sent < request.size()) {
            const ssize_t n =
                send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n > 0) sent += n;
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                sent = request.size();  // it stopped reading; its status tells the rest
            if (sent == request.size()) shutdown(fd, SHUT_WR);
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[65536];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (n > 0) result.answer.append(buffer, n);
            if (result.answer.size() > qsizetype(metafile::kAnswerHeader + metafile::kMaxAnswer)) {
                result.overlong = true;
                break;
            }
        }
    }
    return result;
}

// Waits for `pid` to exit, killing it if it has not by `deadline` (which sets `*timedOut`),
// and returns what waitpid() returned, its status in `*status`.
pid_t reap(pid_t pid, const QDeadlineTimer& deadline, bool* timedOut, int* status)
{
    const int exited = int(syscall(SYS_pidfd_open, pid, 0));
    if (exited >= 0) {
        pollfd p{exited, POLLIN, 0};
        int ready;
        do ready = poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), INT_MAX)));
        while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            *timedOut = true;
            kill(pid, SIGKILL);
        }
        close(exited);
    }
    pid_t waited;
    do waited = waitpid(pid, status, 0);
    while (waited < 0 && errno == EINTR);
    return waited;
}

// Why a converter that ended as `exchanged` and `status` said nothing usable; empty when it
// answered.
QString converterFailure(const Exchange& exchanged, bool reaped, int status)
{
    if (exchanged.timedOut) return tr("the metafile converter took too long");
    if (exchanged.overlong) return tr("the metafile converter answered with too much");
    if (reaped && WIFSIGNALED(status))
        return tr("the metafile converter stopped (signal %1)").arg(WTERMSIG(status));
    if (reaped && WEXITSTATUS(status) != metafile::kExitConverted)
        return WEXITSTATUS(status) == metafile::kExitNoCage
                   ? tr("the metafile converter could not cage itself")
                   : tr("the metafile converter drew nothing (status %1)").arg(WEXITSTATUS(status));
    return {};
}

// Runs `program` with `request` on its standard input and returns what it wrote on its
// standard output, until it exits, up to the largest answer there is. Empty, with the reason
// in `error`, when it could not start, did not exit with 0, wrote more, or took too long
// (it is killed then). `*overran` tells whether it ran out of time, its own or qn's.
QByteArray runConverter(const QString& program, const QByteArray& request, int timeoutMs,
                        QString* error, bool* overran)
{
    *overran = false;
    pid_t pid = -1;
    const int fd = spawnConverter(program, &pid, error);
    if (fd < 0) return {};
    const QDeadlineTimer deadline(timeoutMs);
    Exchange exchanged = exchange(fd, request, deadline);
    close(fd);
    if (exchanged.timedOut || exchanged.overlong) kill(pid, SIGKILL);
    // A converter that closed its socket has as long as is left to exit.
    int status = 0;
    const bool reaped = reap(pid, deadline, &exchanged.timedOut, &status) == pid;
    *overran = exchanged.timedOut || (reaped && WIFSIGNALED(status) &&
                                      (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL));
    const QString failure = converterFailure(exchanged, reaped, status);
    if (!failure.isEmpty()) {
        *error = failure;
        return {};
    }
    return exchanged.answer;
}

}  // namespace

bool canDrawMetafiles()
{
#ifdef QN_HAVE_METAFILES
    int timeout = 0;
    return !converterProgram(&timeout).isEmpty();
#else
    return false;
#endif
}

void setMetafileConverter(const QString& program, int timeoutMs)
{
    QMutexLocker lock(&g_converterLock);
    g_converter = program;
    g_timeoutMs = timeoutMs;
}

bool readConverterAnswer(const QByteArray& answer, QByteArray* svg)
{
    if (answer.size() < qsizetype(metafile::kAnswerHeader) ||
        std::memcmp(answer.constData(), metafile::kAnswerMagic, 4) != 0)
        return false;
    const quint32 length =
        metafile::readLe32(reinterpret_cast<const unsigned char*>(answer.constData()) + 4);
    if (length == 0 || length > metafile::kMaxAnswer ||
        qsizetype(length) != answer.size() - qsizetype(metafile::kAnswerHeader))
        return false;
    const QByteArray text = answer.mid(metafile::kAnswerHeader);
    // SVG that names nothing but itself: no entities, no images or links but its own parts
    // and data written into it (Qt SVG would read a file that an image names).
    const QByteArray start = text.left(256).trimmed();
    if (!start.startsWith("<?xml") && !start.startsWith("<svg") && !start.startsWith("<!DOCTYPE"))
        return false;
    if (text.contains("<!ENTITY")) return false;
    static const QRegularExpression reference(QStringLiteral("href\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    for (auto it = reference.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const QString value = it.next().captured(1).mid(1).chopped(1).trimmed();
        if (!value.startsWith(QLatin1Char('#')) && !value.startsWith(QLatin1String("data:")))
            return false;
    }
#ifdef QN_HAVE_METAFILES
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) return false;
#else
    return false;
#endif
    if (svg) *svg = text;
    return true;
}

namespace {

QByteArray convert(const QByteArray& bytes, bool emf, QSize pixels, QString* error, bool* overran)
{
    *overran = false;
    const metafile::Kind kind = emf ? metafile::Kind::Emf : metafile::Kind::Wmf;
    if (pixels.isEmpty() || pixels.width() > int(metafile::kMaxSide) ||
        pixels.height() > int(metafile::kMaxSide)) {
        *error = tr("the picture's size is out of range");
        return {};
    }
    if (const char* wrong =
            metafile::checkMetafile(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    size_t(bytes.size()), kind)) {
        *error = tr("the metafile is damaged: %1").arg(QString::fromLatin1(wrong));
        return {};
    }
    int timeoutMs = 0;
    const QString program = converterProgram(&timeoutMs);
    if (program.isEmpty()) {
        *error = tr("the metafile converter qn-metafile is not installed");
        return {};
    }
    QByteArray request(metafile::kRequestHeader, '\0');
    auto* header = reinterpret_cast<unsigned char*>(request.data());
    std::memcpy(header, metafile::kRequestMagic, 4);
    header[4] = static_cast<unsigned char>(kind);
    metafile::writeLe32(header + 5, quint32(pixels.width()));
    metafile::writeLe32(header + 9, quint32(pixels.height()));
    metafile::writeLe32(header + 13, quint32(bytes.size()));
    request += bytes;
    const QByteArray answer = runConverter(program, request, timeoutMs, error, overran);
    if (answer.isEmpty()) return {};
    QByteArray svg;
    if (!readConverterAnswer(answer, &svg)) {
        *error = tr("the metafile converter answered with what is not a picture");
        return {};
    }
    return svg;
}

}  // namespace

QByteArray metafileSvg(const QByteArray& bytes, bool emf, QSize pixels, QString* error)
{
    QString ignored;
    bool overran = false;
    return convert(bytes, emf, pixels, error ? error : &ignored, &overran);
}

QImage drawMetafile(const QByteArray& bytes, bool emf, QSize pixels, qint64* budget,
                    QByteArray* svgOut)
{
#ifdef QN_HAVE_METAFILES
    pixels = pixels.boundedTo(QSize(limits::kMaxImageSide, limits::kMaxImageSide));
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (pixels.isEmpty() || (budget && area > *budget)) return {};
    QString error;
    bool overran = false;
    const QByteArray svg = convert(bytes, emf, pixels, &error, &overran);
    // A conversion stopped for its time costs as much of the budget as a large picture: a
    // document of many such pictures cannot keep qn waiting for long.
    if (overran && budget) *budget -= qMin(*budget, limits::kMaxDecodedPixels / 8);
    if (svg.isEmpty()) return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    if (budget) *budget -= area;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    if (svgOut) *svgOut = svg;
    return image;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(emf);
    Q_UNUSED(pixels);
    Q_UNUSED(budget);
    Q_UNUSED(svgOut);
    return {};
#endif
}

QString metafileSvgName(const QString& imageName) { return QStringLiteral("qn-svg:") + imageName; }

namespace {

#ifdef QN_HAVE_METAFILES
// A text of an SVG, drawn by qn rather than by Qt SVG, which draws text as outlines: on
// paper, and so in a PDF, it would be text no more.
struct SvgText {
    QTransform transform;  // the element's and its groups', in the SVG's units
    QPointF at;
    QString text;
    QString family;
    double size = 16;
    bool bold = false, italic = false;
    QColor fill = Qt::black;
    int anchor = 0;  // -1 start, 0 start, 1 middle, 2 end
};

QTransform parseTransform(QStringView list)
{
    static const QRegularExpression item(
        QStringLiteral("(matrix|translate|scale|rotate|skewX|skewY)\\s*\\(([^)]*)\\)"));
    static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
    QTransform result;
    for (auto it = item.globalMatch(list); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(1);
        QList<double> v;
        for (const QString& n : match.captured(2).split(separator, Qt::SkipEmptyParts))
            v << n.toDouble();
        QTransform t;
        if (name == QLatin1String("matrix") && v.size() == 6)
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (name == QLatin1String("translate") && !v.isEmpty())
            t.translate(v[0], v.value(1));
        else if (name == QLatin1String("scale") && !v.isEmpty())
            t.scale(v[0], v.size() > 1 ? v[1] : v[0]);
        else if (name == QLatin1String("rotate") && !v.isEmpty()) {
            t.translate(v.value(1), v.value(2));
            t.rotate(v[0]);
            t.translate(-v.value(1), -v.value(2));
        } else if (name == QLatin1String("skewX") && !v.isEmpty())
            t.shear(std::tan(qDegreesToRadians(v[0])), 0);
        else if (name == QLatin1String("skewY") && !v.isEmpty())
            t.shear(0, std::tan(qDegreesToRadians(v[0])));
        result = t * result;  // the rightmost applies first
    }
    return result;
}

double firstNumber(QStringView list)
{
    static const QRegularExpression number(
        QStringLiteral("[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?"));
    const auto match = number.match(list);
    return match.hasMatch() ? match.captured(0).toDouble() : 0;
}

// An attribute of an element, from its own attribute or its style="name: value; ...".
QString property(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    const QString style = attributes.value(QLatin1String("style")).toString();
    for (const QString& declaration : style.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon > 0 && declaration.left(colon).trimmed() == name)
            return declaration.mid(colon + 1).trimmed();
    }
    return attributes.value(name).toString().trimmed();
}

SvgText readText(QXmlStreamReader& reader, const QTransform& groups)
{
    const QXmlStreamAttributes a = reader.attributes();
    SvgText t;
    t.transform = parseTransform(a.value(QLatin1String("transform"))) * groups;
    t.at = {firstNumber(a.value(QLatin1String("x"))), firstNumber(a.value(QLatin1String("y")))};
    t.family = property(a, QLatin1String("font-family")).remove(QLatin1Char('\''));
    const QString size = property(a, QLatin1String("font-size"));
    if (!size.isEmpty()) t.size = firstNumber(size);
    const QString weight = property(a, QLatin1String("font-weight"));
    t.bold = weight == QLatin1String("bold") || firstNumber(weight) >= 600;
    const QString style = property(a, QLatin1String("font-style"));
    t.italic = style == QLatin1String("italic") || style == QLatin1String("oblique");
    const QString fill = property(a, QLatin1String("fill"));
    if (fill == QLatin1String("none"))
        t.fill = Qt::transparent;
    else if (!fill.isEmpty() && QColor::isValidColorName(fill))
        t.fill = QColor::fromString(fill);
    const QString anchor = property(a, QLatin1String("text-anchor"));
    t.anchor = anchor == QLatin1String("middle") ? 1 : anchor == QLatin1String("end") ? 2 : 0;
    t.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    if (property(a, QLatin1String("white-space")) != QLatin1String("pre"))
        t.text = t.text.simplified();
    return t;
}

// The SVG without its texts, and the texts.
QByteArray splitTexts(const QByteArray& svg, std::vector<SvgText>* texts)
{
    QByteArray shapes;
    QXmlStreamReader reader(svg);
    QXmlStreamWriter writer(&shapes);
    std::vector<QTransform> groups{QTransform()};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("text")) {
                texts->push_back(readText(reader, groups.back()));
                continue;  // its end, too, is read
            }
            groups.push_back(parseTransform(reader.attributes().value(QLatin1String("transform"))) *
                             groups.back());
        } else if (reader.isEndElement() && groups.size() > 1) {
            groups.pop_back();
        }
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QByteArray() : shapes;
}

void drawTexts(QPainter& painter, const std::vector<SvgText>& texts, QRectF viewBox,
               const QRectF& rect)
{
    if (viewBox.isEmpty()) return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / viewBox.width(), rect.height() / viewBox.height());
    painter.translate(-viewBox.topLeft());
    const QTransform toRect = painter.transform();
    for (const SvgText& t : texts) {
        if (t.text.isEmpty() || t.fill.alpha() == 0 || t.size <= 0) continue;
        // Laid out at a size of its own and scaled: fonts have whole pixel sizes.
        constexpr int kPixels = 100;
        QFont font(t.family.isEmpty() ? QStringLiteral("Times New Roman") : t.family);
        font.setPixelSize(kPixels);
        font.setBold(t.bold);
        font.setItalic(t.italic);
        const double width = QFontMetricsF(font).horizontalAdvance(t.text);
        painter.setTransform(t.transform * toRect);
        painter.translate(t.at);
        painter.scale(t.size / kPixels, t.size / kPixels);
        painter.setFont(font);
        painter.setPen(t.fill);
        painter.drawText(QPointF(t.anchor == 1   ? -width / 2
                                 : t.anchor == 2 ? -width
                                                 : 0,
                                 0),
                         t.text);
    }
    painter.restore();
}

// An SVG drawn as vectors, its texts as text.
void renderSvg(QPainter& painter, const QByteArray& svg, const QRectF& rect)
{
    std::vector<SvgText> texts;
    const QByteArray shapes = splitTexts(svg, &texts);
    QSvgRenderer renderer(shapes.isEmpty() ? svg : shapes);
    if (!renderer.isValid()) return;
    // Within the picture, as on screen, where the picture is an image of its size.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    renderer.render(&painter, rect);
    if (!shapes.isEmpty()) drawTexts(painter, texts, renderer.viewBoxF(), rect);
    painter.restore();
}
#endif

// Draws a picture from its SVG when the document has it, else as the layout's own handler
// would, which also measures every picture.
class VectorPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    VectorPictures(QTextDocument& doc, QTextObjectInterface* raster)
        : QObject(&doc), m_doc(doc), m_raster(raster)
    {}

    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override
    {
        return m_raster ? m_raster->intrinsicSize(doc, position, format) : QSizeF();
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int position,
                    const QTextFormat& format) override
    {
#ifdef QN_HAVE_METAFILES
        const QString name = format.toImageFormat().name();
        const QVariant svg =
            m_doc.resource(QTextDocument::UserResource, QUrl(metafileSvgName(name)));
        if (svg.typeId() == QMetaType::QByteArray) {
            renderSvg(*painter, svg.toByteArray(), rect);
            return;
        }
#endif
        if (m_raster) m_raster->drawObject(painter, rect, doc, position, format);
    }

private:
    QTextDocument& m_doc;
    QTextObjectInterface* m_raster;
};

}  // namespace

void drawMetafilesAsVectors(QTextDocument& doc)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QTextObjectInterface* raster = layout->handlerForObject(QTextFormat::ImageObject);
    if (dynamic_cast<VectorPictures*>(raster)) return;
    layout->registerHandler(QTextFormat::ImageObject, new VectorPictures(doc, raster));
}

}  // namespace rtf

#include "metafile.moc"
