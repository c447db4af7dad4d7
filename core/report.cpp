#include "core/report.h"

namespace {

// stdout is not a constant expression, so "not chosen yet" means standard output.
std::FILE* stream = nullptr;
bool chosen = false;

}  // namespace

void ReportSetStream(std::FILE* to)
{
    stream = to;
    chosen = true;
}

void ReportCompression(double rate)
{
    std::FILE* to = chosen ? stream : stdout;
    if (to) std::fprintf(to, "taux de compression : %f %% \n", rate);
}
