// qnfilter: runs qn's filter chain over a file or standard input.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <getopt.h>

#include "core/log.h"
#include "core/report.h"
#include "filters/filtertext.h"
#include "filters/reversefilter.h"
#include "filters/stream.h"
#include "tools/input.h"
#include "tools/output.h"
#include "tools/relay.h"

namespace {

constexpr const char* PROGRAM = "qnfilter";

enum Status { SUCCESS = 0, FAILURE = 1, USAGE = 2 };

void PrintHelp()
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
        PROGRAM);
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM,
                 message.c_str(), PROGRAM);
    return USAGE;
}

int Failure(const std::string& name, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, name.c_str(), reason.c_str());
    return FAILURE;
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
int ParseOptions(int argc, char** argv, Options& options)
{
    enum { TRACE = 256, VERSION };
    static const option longOptions[] = {{"uncompress", no_argument, nullptr, 'd'},
                                         {"output", required_argument, nullptr, 'o'},
                                         {"quiet", no_argument, nullptr, 'q'},
                                         {"trace", no_argument, nullptr, TRACE},
                                         {"help", no_argument, nullptr, 'h'},
                                         {"version", no_argument, nullptr, VERSION},
                                         {nullptr, 0, nullptr, 0}};
    opterr = 0;  // messages of our own, named after the program rather than its path
    for (;;) {
        const int option = getopt_long(argc, argv, ":do:qh", longOptions, nullptr);
        if (option == -1) break;
        switch (option) {
        case 'd': options.direction = 1; break;
        case 'o':
            options.outputPath = optarg;
            if (options.outputPath.empty()) return UsageError("the output file name is empty");
            break;
        case 'q': options.quiet = true; break;
        case TRACE: options.trace = true; break;
        case 'h': PrintHelp(); return SUCCESS;
        case VERSION: std::printf("%s (qn) %s\n", PROGRAM, QN_VERSION); return SUCCESS;
        case ':': {
            const char* given = argv[optind - 1];
            return UsageError(std::strncmp(given, "--", 2) == 0
                                  ? std::string("option '") + given + "' requires an argument"
                                  : std::string("option requires an argument -- '") +
                                        static_cast<char>(optopt) + "'");
        }
        default:
            return UsageError(
                optopt ? std::string("invalid option -- '") + static_cast<char>(optopt) + "'"
                       : std::string("unrecognized option '") + argv[optind - 1] + "'");
        }
    }
    if (argc - optind > 1)
        return UsageError(std::string("extra operand '") + argv[optind + 1] + "'");
    if (optind < argc && std::strcmp(argv[optind], "-") != 0) options.inputPath = argv[optind];
    return -1;
}

// A run's input and output, and the failure that ended it: messages name the one that failed.
class Run {
public:
    explicit Run(const Options& options) : options(options) {}

    int Execute();

private:
    bool Compress();
    bool CompressFile();
    bool CompressBytes(const unsigned char* bytes, std::int64_t length);
    template <class Feed>
    bool CompressRelayed(std::int64_t length, unsigned char first, Feed feed);
    bool Uncompress();
    bool UncompressStream();
    bool Chain();
    // The output is opened when the first byte is ready, so that an input that fails first
    // is reported as such.
    bool OpenOutput()
    {
        opened = opened || output.Open(options.outputPath, error);
        return opened || OutputFailed();
    }
    bool Write(const void* bytes, std::size_t count)
    {
        return (OpenOutput() && output.Write(bytes, count, error)) || OutputFailed();
    }
    bool Commit() { return (OpenOutput() && output.Commit(error)) || OutputFailed(); }
    bool InputFailed(const std::string& reason)
    {
        failedName = InputName();
        error = reason;
        return false;
    }
    bool OutputFailed()
    {
        failedName = options.outputPath.empty() ? "standard output" : options.outputPath;
        return false;
    }
    std::string InputName() const
    {
        return options.inputPath.empty() ? "standard input" : options.inputPath;
    }
    // After a stream stopped: the reason is the input's, the chain's limit or the output's.
    bool StreamFailed(bool tooLarge)
    {
        if (tooLarge) return InputFailed(TOO_LARGE);
        return failedName.empty() ? OutputFailed() : false;
    }

    // Pieces of the result, written to the output as they come.
    class ToOutput : public StreamSink {
    public:
        explicit ToOutput(Run& run) : run(run) {}
        bool Write(const unsigned char* bytes, std::size_t count) override
        {
            return run.Write(bytes, count);
        }

    private:
        Run& run;
    };

    // The input file, read where a stream asks.
    class FromFile : public StreamSource {
    public:
        explicit FromFile(Run& run) : run(run) {}
        bool Read(std::int64_t offset, unsigned char* to, std::size_t count) override
        {
            return run.input.ReadAt(to, count, offset, run.error) || run.InputFailed(run.error);
        }

    private:
        Run& run;
    };

    // The restored text of a stream that cannot be read twice, held until its first byte,
    // which comes last, is known.
    class ToBuffer : public StreamSink {
    public:
        bool Write(const unsigned char* bytes, std::size_t count) override
        {
            char* room = held.BeginAppend(static_cast<std::int32_t>(count));
            if (!room) return false;
            std::memcpy(room, bytes, count);
            held.EndAppend(static_cast<std::int32_t>(count));
            return true;
        }
        qnbuffer held;
    };

    const Options& options;
    Input input;
    Output output;
    bool opened = false;
    std::string error;
    std::string failedName;
};

// Bytes read from a file per pread, going backwards to compress and forwards to restore.
// Times were flat from 16 KiB to 1 MiB; 64 KiB is the output's piece, and a state for every
// 64 KiB costs -d nothing to keep.
constexpr std::size_t READ_SIZE = 64 << 10;

int Run::Execute()
{
    ReportSetStream(options.quiet ? nullptr : stderr);  // standard output carries the data
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit then fails a write with a reason
    if (!input.Open(options.inputPath, error)) return Failure(InputName(), error);
    const bool done = options.trace ? Chain() : options.direction == 0 ? Compress() : Uncompress();
    if (!done) return Failure(failedName, error);
    return SUCCESS;
}

// REVERSE wants the text from its end: a file is read backwards, a stream whole first.
bool Run::Compress()
{
    if (input.IsFile()) return CompressFile();
    qnbuffer text;
    if (!input.ReadAll(text, error)) return InputFailed(error);
    return CompressBytes(reinterpret_cast<const unsigned char*>(text.GetData()), text.GetLength());
}

bool Run::CompressFile()
{
    const std::int64_t length = input.GetSize();
    if (length > qnbuffer::MAX_LENGTH) return InputFailed(TOO_LARGE);
    unsigned char first;
    if (!input.ReadAt(&first, 1, 0, error)) return InputFailed(error);
    // Reads the file backwards into `stream`; false with `reason` set when the file failed,
    // else when the stream stopped. Reading is a fifth of the rest (the kernel copies every
    // byte): a thread of its own reads, straight into the chunks of a relay, while this one
    // codes the chunk before.
    static_assert(READ_SIZE == Relay::CHUNK);
    auto feed = [&](CompressStream& stream, std::string& reason) {
        Relay pieces;
        std::thread reader([&] {
            for (std::int64_t end = length; end > 0;) {
                const std::size_t k = static_cast<std::size_t>(
                    std::min<std::int64_t>(end, static_cast<std::int64_t>(READ_SIZE)));
                end -= static_cast<std::int64_t>(k);
                if (!input.ReadAt(pieces.Room(), k, end, reason) || !pieces.Hand(k)) break;
            }
            pieces.Close();
        });
        bool pushed = true;
        const unsigned char* piece = nullptr;
        std::size_t count = 0;
        while (pushed && pieces.Take(&piece, &count)) pushed = stream.Push(piece, count);
        if (!pushed) pieces.Stop();
        reader.join();
        return pushed && reason.empty();
    };
    // Whether the digits fit the chain is known only at the end: a text that may not fit is
    // measured first, so that a refusal comes before any output.
    if (3 * length + 3 > qnbuffer::MAX_LENGTH / 2) {
        CompressStream measure(length, first, nullptr);
        if (!feed(measure, error)) return InputFailed(error);
        if (!measure.Finish()) {
            measure.Report();
            return InputFailed(TOO_LARGE);
        }
    }
    if (Output::IsPipe(options.outputPath)) return CompressRelayed(length, first, feed);
    ToOutput sink(*this);
    CompressStream stream(length, first, &sink);
    std::string reason;
    if (!feed(stream, reason))
        return reason.empty() ? StreamFailed(stream.TooLarge()) : InputFailed(reason);
    if (!stream.Finish()) return StreamFailed(stream.TooLarge());
    stream.Report();
    return Write("\n", 1) && Commit();  // compressed text is one line
}

bool Run::CompressBytes(const unsigned char* bytes, std::int64_t length)
{
    if (length == 0) return Commit();
    const std::size_t count = static_cast<std::size_t>(length);
    if (3 * length + 3 > qnbuffer::MAX_LENGTH / 2) {
        CompressStream measure(length, bytes[0], nullptr);
        if (!measure.Push(bytes, count) || !measure.Finish()) {
            measure.Report();
            return InputFailed(TOO_LARGE);
        }
    }
    if (Output::IsPipe(options.outputPath))
        return CompressRelayed(length, bytes[0], [&](CompressStream& stream, std::string&) {
            return stream.Push(bytes, count);
        });
    ToOutput sink(*this);
    CompressStream stream(length, bytes[0], &sink);
    if (!stream.Push(bytes, count) || !stream.Finish()) return StreamFailed(stream.TooLarge());
    stream.Report();
    return Write("\n", 1) && Commit();
}

// The chain over a text that `feed` pushes into a stream, for a pipe: a thread of its own
// codes the runs while this one turns the run-coded bytes into digits and hands them to the
// pipe, which costs about as much again (a fresh page for every 2 MiB, the reader's waking).
// To a device or a file, where a write costs little or nothing, the hand-over cost more than
// it saved.
template <class Feed>
bool Run::CompressRelayed(std::int64_t length, unsigned char first, Feed feed)
{
    Relay relay;
    CompressStream stream(length, first, &relay, CompressStream::TILE, CompressStream::PIECE,
                          CompressStream::Gives::RUN_CODED);
    std::string inputError;
    bool fed = false;
    std::thread maker([&] {
        fed = feed(stream, inputError) && stream.Finish();
        relay.Close();
    });
    ToOutput sink(*this);
    DigitStream digits(&sink, CompressStream::PIECE);
    bool written = true;
    const unsigned char* chunk = nullptr;
    std::size_t count = 0;
    while (written && relay.Take(&chunk, &count)) written = digits.Push(chunk, count);
    if (!written) relay.Stop();
    maker.join();
    if (!written || !digits.Finish()) return false;  // the output failed, and Write said so
    if (!fed) return InputFailed(stream.TooLarge() ? TOO_LARGE : inputError);
    stream.Report();
    return Write("\n", 1) && Commit();  // compressed text is one line
}

// The restored text comes last byte first: a file is restored piece by piece from its end,
// a stream is held whole and written backwards.
bool Run::Uncompress()
{
    if (!input.IsFile()) return UncompressStream();
    if (input.GetSize() > qnbuffer::MAX_LENGTH) return InputFailed(TOO_LARGE);
    FromFile source(*this);
    ToOutput sink(*this);
    bool tooLarge = false;
    if (!UncompressInOrder(source, input.GetSize(), sink, &tooLarge, READ_SIZE))
        return StreamFailed(tooLarge);
    return Commit();
}

bool Run::UncompressStream()
{
    ToBuffer restored;
    ::UncompressStream stream(&restored);
    std::vector<unsigned char> tile(READ_SIZE);
    std::int64_t read = 0;
    for (;;) {
        std::size_t got = 0;
        if (!input.ReadSome(tile.data(), READ_SIZE, &got, error)) return InputFailed(error);
        if (got == 0) break;
        read += static_cast<std::int64_t>(got);
        if (read > qnbuffer::MAX_LENGTH || !stream.Push(tile.data(), got))
            return InputFailed(TOO_LARGE);
    }
    if (!stream.Finish()) return InputFailed(TOO_LARGE);
    const auto* held = reinterpret_cast<const unsigned char*>(restored.held.GetData());
    for (std::int64_t end = restored.held.GetLength(); end > 0;) {
        const std::int32_t k = static_cast<std::int32_t>(
            std::min<std::int64_t>(end, static_cast<std::int64_t>(READ_SIZE)));
        end -= k;
        ReverseBytes(held + end, k, tile.data());
        if (!Write(tile.data(), static_cast<std::size_t>(k))) return false;
    }
    return Commit();
}

// --trace: the chain itself, which logs every stage.
bool Run::Chain()
{
    LogSetSwitch(1);
    qnbuffer text;
    if (!input.ReadAll(text, error)) return InputFailed(error);
    qnbuffer result;
    if (!FilterText(text.GetData(), text.GetLength(), options.direction, result))
        return InputFailed(TOO_LARGE);
    const bool line = options.direction == 0 && result.GetLength() > 0;
    return Write(result.GetData(), static_cast<std::size_t>(result.GetLength())) &&
           (!line || Write("\n", 1)) && Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const int status = ParseOptions(argc, argv, options);
    if (status >= 0) return status;
    return Run(options).Execute();
}
