// qnfilter: runs qn's filter chain over a file or standard input.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <getopt.h>
#include <pthread.h>

#include "core/log.h"
#include "core/report.h"
#include "filters/filtertext.h"
#include "filters/reversefilter.h"
#include "filters/stream.h"
#include "tools/input.h"
#include "tools/output.h"
#include "tools/relay.h"

namespace {

constexpr const char* kProgram = "qnfilter";

enum Status { kSuccess = 0, kFailure = 1, kUsage = 2 };

void printHelp()
{
    std::printf(
        "Usage: %s [OPTION]... [FILE]\n"
        "Compress FILE, or standard input, to standard output: one line of hexadecimal digits\n"
        "from qn's chain of filters (reverse, shift, xor, dpcm, hexa).\n"
        "\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "\n"
        "  -d, --uncompress     run the chain backwards: restore the bytes from the digits\n"
        "  -o, --output=FILE    write to FILE; a regular FILE is replaced only when complete\n"
        "  -q, --quiet          print no compression rate line on standard error\n"
        "      --trace          write a trace of every stage to logfile.log\n"
        "  -h, --help           display this help and exit\n"
        "      --version        output version information and exit\n"
        "\n"
        "Uncompressing ignores every character that is not an ASCII letter or digit.\n"
        "\n"
        "Exit status: 0 on success, 1 when the input or output fails, 2 for a bad option.\n",
        kProgram);
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 message.c_str(), kProgram);
    return kUsage;
}

int failure(const std::string& name, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, name.c_str(), reason.c_str());
    return kFailure;
}

struct Options {
    int direction = 0;
    bool quiet = false;
    bool trace = false;
    std::string inputPath;   // empty for standard input
    std::string outputPath;  // empty for standard output
};

// Reads the command line into `options`. -1 when the run is to go on, else the exit status
// (after --help, --version or a usage error).
int parseOptions(int argc, char** argv, Options& options)
{
    enum { kTrace = 256, kVersion };
    static const option longOptions[] = {{"uncompress", no_argument, nullptr, 'd'},
                                         {"output", required_argument, nullptr, 'o'},
                                         {"quiet", no_argument, nullptr, 'q'},
                                         {"trace", no_argument, nullptr, kTrace},
                                         {"help", no_argument, nullptr, 'h'},
                                         {"version", no_argument, nullptr, kVersion},
                                         {nullptr, 0, nullptr, 0}};
    opterr = 0;  // messages of our own, named after the program rather than its path
    for (;;) {
        const int option = getopt_long(argc, argv, ":do:qh", longOptions, nullptr);
        if (option == -1) break;
        switch (option) {
        case 'd': options.direction = 1; break;
        case 'o':
            options.outputPath = optarg;
            if (options.outputPath.empty()) return usageError("the output file name is empty");
            break;
        case 'q': options.quiet = true; break;
        case kTrace: options.trace = true; break;
        case 'h': printHelp(); return kSuccess;
        case kVersion: std::printf("%s (qn) %s\n", kProgram, QN_VERSION); return kSuccess;
        case ':': {
            const char* given = argv[optind - 1];
            return usageError(std::strncmp(given, "--", 2) == 0
                                  ? std::string("option '") + given + "' requires an argument"
                                  : std::string("option requires an argument -- '") +
                                        static_cast<char>(optopt) + "'");
        }
        default:
            return usageError(
                optopt ? std::string("invalid option -- '") + static_cast<char>(optopt) + "'"
                       : std::string("unrecognized option '") + argv[optind - 1] + "'");
        }
    }
    if (argc - optind > 1)
        return usageError(std::string("extra operand '") + argv[optind + 1] + "'");
    if (optind < argc && std::strcmp(argv[optind], "-") != 0) options.inputPath = argv[optind];
    return -1;
}

// Starts `work` on a thread that never takes a signal: signals go to the main thread, whose
// handler and held-back signals keep the output's temporary name right.
template <class Work>
std::thread signalFreeThread(Work work)
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return thread;
}

// A run's input and output, and the failure that ended it: messages name the one that failed.
class Run {
public:
    explicit Run(const Options& options) : m_options(options) {}

    int execute();

private:
    bool compress();
    bool compressFile();
    bool compressBytes(const unsigned char* bytes, std::int64_t length);
    template <class Feed>
    bool compressRelayed(std::int64_t length, unsigned char first, Feed feed);
    bool uncompress();
    bool uncompressStream();
    bool chain();
    // The output is opened when the first byte is ready, so that an input that fails first
    // is reported as such.
    bool openOutput()
    {
        m_opened = m_opened || m_output.open(m_options.outputPath, &m_error);
        return m_opened || outputFailed();
    }
    bool write(const void* bytes, std::size_t count)
    {
        return (openOutput() && m_output.write(bytes, count, &m_error)) || outputFailed();
    }
    bool commit() { return (openOutput() && m_output.commit(&m_error)) || outputFailed(); }
    bool inputFailed(const std::string& reason)
    {
        m_failedName = inputName();
        m_error = reason;
        return false;
    }
    bool outputFailed()
    {
        m_failedName = m_options.outputPath.empty() ? "standard output" : m_options.outputPath;
        return false;
    }
    std::string inputName() const
    {
        return m_options.inputPath.empty() ? "standard input" : m_options.inputPath;
    }
    // After a stream stopped: the reason is the input's, the chain's limit or the output's.
    bool streamFailed(bool tooLarge)
    {
        if (tooLarge) return inputFailed(kTooLarge);
        return m_failedName.empty() ? outputFailed() : false;
    }

    // Pieces of the result, written to the output as they come.
    class ToOutput : public StreamSink {
    public:
        explicit ToOutput(Run& run) : m_run(run) {}
        bool Write(const unsigned char* bytes, std::size_t count) override
        {
            return m_run.write(bytes, count);
        }

    private:
        Run& m_run;
    };

    // The input file, read where a stream asks.
    class FromFile : public StreamSource {
    public:
        explicit FromFile(Run& run) : m_run(run) {}
        bool Read(std::int64_t offset, unsigned char* to, std::size_t count) override
        {
            return m_run.m_input.readAt(to, count, offset, &m_run.m_error) ||
                   m_run.inputFailed(m_run.m_error);
        }

    private:
        Run& m_run;
    };

    // The restored text of a stream that cannot be read twice, held until its first byte,
    // which comes last, is known.
    class ToBuffer : public StreamSink {
    public:
        bool Write(const unsigned char* bytes, std::size_t count) override
        {
            char* room = m_held.BeginAppend(static_cast<std::int32_t>(count));
            if (!room) return false;
            std::memcpy(room, bytes, count);
            m_held.EndAppend(static_cast<std::int32_t>(count));
            return true;
        }
        qnbuffer m_held;
    };

    const Options& m_options;
    Input m_input;
    Output m_output;
    bool m_opened = false;
    std::string m_error;
    std::string m_failedName;
};

// Bytes read from a file per pread, going backwards to compress and forwards to restore.
// Times were flat from 16 KiB to 1 MiB; 64 KiB is the output's piece, and a state for every
// 64 KiB costs -d nothing to keep.
constexpr std::size_t kReadSize = 64 << 10;
// Texts from which Compress runs a second thread (and its ring of a megabyte): below, starting
// them took longer than they saved.
constexpr std::int64_t kThreadsFrom = 8 << 20;

int Run::execute()
{
    ReportSetStream(m_options.quiet ? nullptr : stderr);  // standard output carries the data
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit then fails a write with a reason
    if (!m_input.open(m_options.inputPath, &m_error)) return failure(inputName(), m_error);
    const bool done = m_options.trace            ? chain()
                      : m_options.direction == 0 ? compress()
                                                 : uncompress();
    if (!done) return failure(m_failedName, m_error);
    return kSuccess;
}

// REVERSE wants the text from its end: a large file is read backwards, anything else whole
// first.
bool Run::compress()
{
    if (m_input.isFile() && m_input.size() >= kThreadsFrom) return compressFile();
    qnbuffer text;
    if (!m_input.readAll(text, &m_error)) return inputFailed(m_error);
    return compressBytes(reinterpret_cast<const unsigned char*>(text.GetData()), text.GetLength());
}

bool Run::compressFile()
{
    const std::int64_t length = m_input.size();
    if (length > qnbuffer::kMaxLength) return inputFailed(kTooLarge);
    unsigned char first;
    if (!m_input.readAt(&first, 1, 0, &m_error)) return inputFailed(m_error);
    // Reads the file backwards into `stream`; false with `reason` set when the file failed,
    // else when the stream stopped. Reading is a fifth of the rest (the kernel copies every
    // byte): a thread of its own reads, straight into the chunks of a relay, while this one
    // codes the chunk before.
    static_assert(kReadSize == Relay::kChunk);
    auto feed = [&](CompressStream& stream, std::string& reason) {
        Relay pieces;
        std::thread reader = signalFreeThread([&] {
            for (std::int64_t end = length; end > 0;) {
                const std::size_t k = static_cast<std::size_t>(
                    std::min<std::int64_t>(end, static_cast<std::int64_t>(kReadSize)));
                end -= static_cast<std::int64_t>(k);
                if (!m_input.readAt(pieces.room(), k, end, &reason) || !pieces.hand(k)) break;
            }
            pieces.close();
        });
        bool pushed = true;
        const unsigned char* piece = nullptr;
        std::size_t count = 0;
        while (pushed && pieces.take(&piece, &count)) pushed = stream.Push(piece, count);
        if (!pushed) pieces.stop();
        reader.join();
        return pushed && reason.empty();
    };
    // Whether the digits fit the chain is known only at the end: a text that may not fit is
    // measured first, so that a refusal comes before any output.
    if (3 * length + 3 > qnbuffer::kMaxLength / 2) {
        CompressStream measure(length, first, nullptr);
        if (!feed(measure, m_error)) return inputFailed(m_error);
        if (!measure.Finish()) {
            measure.Report();
            return inputFailed(kTooLarge);
        }
    }
    if (Output::isPipe(m_options.outputPath)) return compressRelayed(length, first, feed);
    ToOutput sink(*this);
    CompressStream stream(length, first, &sink);
    std::string reason;
    if (!feed(stream, reason))
        return reason.empty() ? streamFailed(stream.TooLarge()) : inputFailed(reason);
    if (!stream.Finish()) return streamFailed(stream.TooLarge());
    stream.Report();
    return write("\n", 1) && commit();  // compressed text is one line
}

bool Run::compressBytes(const unsigned char* bytes, std::int64_t length)
{
    if (length == 0) return commit();
    const std::size_t count = static_cast<std::size_t>(length);
    if (3 * length + 3 > qnbuffer::kMaxLength / 2) {
        CompressStream measure(length, bytes[0], nullptr);
        if (!measure.Push(bytes, count) || !measure.Finish()) {
            measure.Report();
            return inputFailed(kTooLarge);
        }
    }
    if (length >= kThreadsFrom && Output::isPipe(m_options.outputPath))
        return compressRelayed(length, bytes[0], [&](CompressStream& stream, std::string&) {
            return stream.Push(bytes, count);
        });
    ToOutput sink(*this);
    CompressStream stream(length, bytes[0], &sink);
    if (!stream.Push(bytes, count) || !stream.Finish()) return streamFailed(stream.TooLarge());
    stream.Report();
    return write("\n", 1) && commit();
}

// The chain over a text that `feed` pushes into a stream, for a pipe: a thread of its own
// codes the runs while this one turns the run-coded bytes into digits and hands them to the
// pipe, which costs about as much again (a fresh page for every 2 MiB, the reader's waking).
// To a device or a file, where a write costs little or nothing, the hand-over cost more than
// it saved.
template <class Feed>
bool Run::compressRelayed(std::int64_t length, unsigned char first, Feed feed)
{
    Relay relay;
    CompressStream stream(length, first, &relay, CompressStream::kTile, CompressStream::kPiece,
                          CompressStream::Gives::kRunCoded);
    std::string inputError;
    bool fed = false;
    std::thread maker = signalFreeThread([&] {
        fed = feed(stream, inputError) && stream.Finish();
        relay.close();
    });
    ToOutput sink(*this);
    DigitStream digits(&sink, CompressStream::kPiece);
    bool written = true;
    const unsigned char* chunk = nullptr;
    std::size_t count = 0;
    while (written && relay.take(&chunk, &count)) written = digits.Push(chunk, count);
    if (!written) relay.stop();
    maker.join();
    if (!written || !digits.Finish()) return false;  // the output failed, and write said so
    if (!fed) return inputFailed(stream.TooLarge() ? kTooLarge : inputError);
    stream.Report();
    return write("\n", 1) && commit();  // compressed text is one line
}

// The restored text comes last byte first: a file is restored piece by piece from its end,
// a stream is held whole and written backwards.
bool Run::uncompress()
{
    if (!m_input.isFile()) return uncompressStream();
    if (m_input.size() > qnbuffer::kMaxLength) return inputFailed(kTooLarge);
    FromFile source(*this);
    ToOutput sink(*this);
    bool tooLarge = false;
    if (!UncompressInOrder(source, m_input.size(), sink, &tooLarge, kReadSize))
        return streamFailed(tooLarge);
    return commit();
}

bool Run::uncompressStream()
{
    ToBuffer restored;
    UncompressStream stream(&restored);
    std::vector<unsigned char> tile(kReadSize);
    std::int64_t read = 0;
    for (;;) {
        std::size_t got = 0;
        if (!m_input.readSome(tile.data(), kReadSize, &got, &m_error)) return inputFailed(m_error);
        if (got == 0) break;
        read += static_cast<std::int64_t>(got);
        if (read > qnbuffer::kMaxLength || !stream.Push(tile.data(), got))
            return inputFailed(kTooLarge);
    }
    if (!stream.Finish()) return inputFailed(kTooLarge);
    const auto* held = reinterpret_cast<const unsigned char*>(restored.m_held.GetData());
    for (std::int64_t end = restored.m_held.GetLength(); end > 0;) {
        const std::int32_t k = static_cast<std::int32_t>(
            std::min<std::int64_t>(end, static_cast<std::int64_t>(kReadSize)));
        end -= k;
        ReverseBytes(held + end, k, tile.data());
        if (!write(tile.data(), static_cast<std::size_t>(k))) return false;
    }
    return commit();
}

// --trace: the chain itself, which logs every stage.
bool Run::chain()
{
    LogSetSwitch(1);
    qnbuffer text;
    if (!m_input.readAll(text, &m_error)) return inputFailed(m_error);
    qnbuffer result;
    if (!FilterText(text.GetData(), text.GetLength(), m_options.direction, result))
        return inputFailed(kTooLarge);
    const bool line = m_options.direction == 0 && result.GetLength() > 0;
    return write(result.GetData(), static_cast<std::size_t>(result.GetLength())) &&
           (!line || write("\n", 1)) && commit();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const int status = parseOptions(argc, argv, options);
    if (status >= 0) return status;
    return Run(options).execute();
}
