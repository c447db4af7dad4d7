// Throughput of every stage of the chain, both directions, of the whole chain and of qnfilter's
// streaming chains, on 64 MiB of English-like text. Each stage works on what the stage before it gives in the real chain.
// "faults" counts minor page faults per iteration: fresh memory costs about a pass over it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "filters/filtertext.h"
#include "bench/englishtext.h"
#include "core/report.h"
#include "filters/cleanfilter.h"
#include "filters/filter.h"
#include "filters/stream.h"

namespace {

constexpr std::size_t kTextSize = std::size_t{64} << 20;
const char* const kStages[] = {"REVERSE", "SHIFT", "XOR", "DPCM", "HEXA"};
constexpr int kStageCount = 5;
const int kParameters[] = {0, CHAIN_SHIFT_COUNT, CHAIN_XOR_BYTE, 0, 0};

long MinorFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The chain's data at every step, made once: forward[i] is the input of stage i (forward[5]
// the compressed text); backward[0] is the compressed text after CLEAN, backward[i] the input
// of the Decode of stage 5 - 1 - i.
struct ChainData {
    std::string text = EnglishText(kTextSize);
    std::vector<std::unique_ptr<qnbuffer>> forward;
    std::vector<std::unique_ptr<qnbuffer>> backward;

    ChainData()
    {
        ReportSetStream(nullptr);
        forward.push_back(std::make_unique<qnbuffer>(text.data(), static_cast<int>(text.size())));
        for (int i = 0; i < kStageCount; ++i)
            forward.push_back(Step(kStages[i], kParameters[i], *forward.back(), 0));
        CCleanFilter clean;
        clean.Encode(forward.back().get());
        backward.push_back(std::make_unique<qnbuffer>(*clean.GetOutput()));
        for (int i = kStageCount - 1; i > 0; --i)
            backward.push_back(Step(kStages[i], kParameters[i], *backward.back(), 1));
    }

    static std::unique_ptr<qnbuffer> Step(const char* name, int parameter, const qnbuffer& in,
                                          int direction)
    {
        CFilter chain;
        chain.AddFilter(name, parameter);
        chain.GetFilter(0)->Process(&in, direction);
        auto out = std::make_unique<qnbuffer>();
        out->Take(*chain.GetFilter(0)->GetOutput());
        return out;
    }
};

ChainData& Data()
{
    static ChainData data;
    return data;
}

void Measure(benchmark::State& state, std::int64_t bytes, long faults)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void Stage(benchmark::State& state, int stage, int direction)
{
    const qnbuffer& in = direction == 0 ? *Data().forward[static_cast<std::size_t>(stage)]
                                        : *Data().backward[static_cast<std::size_t>(4 - stage)];
    CFilter chain;
    chain.AddFilter(kStages[stage], kParameters[stage]);
    CFilter* filter = chain.GetFilter(0);
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        benchmark::DoNotOptimize(filter->Process(&in, direction));
        filter->GetOutput()->Free();
        faults += MinorFaults() - before;
    }
    Measure(state, in.GetLength(), faults);
}

void Clean(benchmark::State& state)
{
    const qnbuffer& in = *Data().forward[kStageCount];
    CCleanFilter clean;
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        benchmark::DoNotOptimize(clean.Encode(&in));
        clean.GetOutput()->Free();
        faults += MinorFaults() - before;
    }
    Measure(state, in.GetLength(), faults);
}

// The whole chain as the commands run it, fresh memory and all.
void Chain(benchmark::State& state, int direction)
{
    const qnbuffer& in = direction == 0 ? *Data().forward[0] : *Data().forward[kStageCount];
    long faults = 0;
    for (auto _ : state) {
        qnbuffer result;
        const long before = MinorFaults();
        benchmark::DoNotOptimize(FilterText(in.GetData(), in.GetLength(), direction, result));
        faults += MinorFaults() - before;
    }
    Measure(state, in.GetLength(), faults);
}

// qnfilter's streaming chains over the same data, the digits or bytes thrown away: what the
// stages cost when nothing is held and every tile stays in the cache.
class Discard : public StreamSink {
public:
    bool Write(const unsigned char*, std::size_t) override { return true; }
};

void Stream(benchmark::State& state, int direction)
{
    const qnbuffer& in = direction == 0 ? *Data().forward[0] : *Data().forward[kStageCount];
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.GetData());
    const auto length = static_cast<std::size_t>(in.GetLength());
    constexpr std::size_t kPiece = 64 << 10;
    Discard sink;
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        if (direction == 0) {
            CompressStream stream(in.GetLength(), bytes[0], &sink);
            for (std::size_t end = length; end > 0;) {
                const std::size_t k = end < kPiece ? end : kPiece;
                end -= k;
                stream.Push(bytes + end, k);
            }
            benchmark::DoNotOptimize(stream.Finish());
        } else {
            UncompressStream stream(&sink);
            for (std::size_t at = 0; at < length; at += kPiece)
                stream.Push(bytes + at, length - at < kPiece ? length - at : kPiece);
            benchmark::DoNotOptimize(stream.Finish());
        }
        faults += MinorFaults() - before;
    }
    Measure(state, in.GetLength(), faults);
}

void Register()
{
    for (int stage = 0; stage < kStageCount; ++stage) {
        for (int direction = 0; direction < 2; ++direction) {
            const std::string name =
                std::string(direction ? "Decode/" : "Encode/") + kStages[stage];
            benchmark::RegisterBenchmark(name.c_str(), Stage, stage, direction)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("Decode/CLEAN", Clean)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Chain/Compress", Chain, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Chain/Uncompress", Chain, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Stream/Compress", Stream, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Stream/Uncompress", Stream, 1)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
