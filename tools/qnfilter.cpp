// qnfilter: runs qn's filter chain over a file or standard input.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <getopt.h>

#include "filters/filtertext.h"
#include "core/log.h"
#include "core/report.h"
#include "tools/input.h"
#include "tools/output.h"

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

} // namespace

int main(int argc, char** argv)
{
    enum { TRACE = 256, VERSION };
    static const option longOptions[] = {
        {"uncompress", no_argument, nullptr, 'd'}, {"output", required_argument, nullptr, 'o'},
        {"quiet", no_argument, nullptr, 'q'},      {"trace", no_argument, nullptr, TRACE},
        {"help", no_argument, nullptr, 'h'},       {"version", no_argument, nullptr, VERSION},
        {nullptr, 0, nullptr, 0}};
    int direction = 0;
    bool quiet = false;
    std::string outputPath;
    opterr = 0; // messages of our own, named after the program rather than its path
    for (;;) {
        const int option = getopt_long(argc, argv, ":do:qh", longOptions, nullptr);
        if (option == -1)
            break;
        switch (option) {
        case 'd':
            direction = 1;
            break;
        case 'o':
            outputPath = optarg;
            if (outputPath.empty())
                return UsageError("the output file name is empty");
            break;
        case 'q':
            quiet = true;
            break;
        case TRACE:
            LogSetSwitch(1);
            break;
        case 'h':
            PrintHelp();
            return SUCCESS;
        case VERSION:
            std::printf("%s (qn) %s\n", PROGRAM, QN_VERSION);
            return SUCCESS;
        case ':': {
            const char* given = argv[optind - 1];
            return UsageError(std::strncmp(given, "--", 2) == 0
                                  ? std::string("option '") + given + "' requires an argument"
                                  : std::string("option requires an argument -- '") +
                                        static_cast<char>(optopt) + "'");
        }
        default:
            return UsageError(optopt ? std::string("invalid option -- '") +
                                           static_cast<char>(optopt) + "'"
                                     : std::string("unrecognized option '") + argv[optind - 1] +
                                           "'");
        }
    }
    if (argc - optind > 1)
        return UsageError(std::string("extra operand '") + argv[optind + 1] + "'");
    const std::string inputPath =
        optind < argc && std::strcmp(argv[optind], "-") != 0 ? argv[optind] : "";
    const std::string inputName = inputPath.empty() ? "standard input" : inputPath;
    ReportSetStream(quiet ? nullptr : stderr); // standard output carries the data
    std::signal(SIGXFSZ, SIG_IGN); // a file size limit then fails a write with a reason

    Input input;
    std::string error;
    if (!input.Read(inputPath, error))
        return Failure(inputName, error);
    qnbuffer result;
    if (!FilterText(input.GetData(), input.GetLength(), direction, result))
        return Failure(inputName, TOO_LARGE);
    // Compressed text is one line; restored bytes are given back exactly, zero bytes included.
    const char* tail = direction == 0 && result.GetLength() > 0 ? "\n" : nullptr;
    if (!WriteOutput(outputPath, result.GetData(), static_cast<std::size_t>(result.GetLength()),
                     tail, error))
        return Failure(outputPath.empty() ? "standard output" : outputPath, error);
    return SUCCESS;
}
