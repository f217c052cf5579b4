// Reading PCM through the source against libsndfile alone, for an integer and a floating-point
// input (whose samples the source checks for NaN and infinities): frames per second of a
// 6-channel 48 kHz file that stays in the page cache.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "QDspRoutingTable.h"
#include "QDspSource.h"

namespace
{
const int kChannels = 6;
// Twenty seconds, 960,000 frames: exactly 200 of the 4,800-frame pieces Input writes, so the
// file's length matches what Report counts.
const sf_count_t kFrames = 48000 * 20;
const int kBlock = 32768;

// /tmp/korvane_sourceread_<format>.wav, written on first use and removed at exit.
std::string Input(int subtype)
{
    // Static, so that the captureless exit handler below can reach it. It is constructed before
    // that handler is registered, so the handler runs before it is destroyed.
    static std::vector<std::string> made;
    const std::string path =
        "/tmp/korvane_sourceread_" + std::to_string(getpid()) + "_" + std::to_string(subtype) + ".wav";
    // The library may call a benchmark function several times while it settles the iteration
    // count; later calls reuse the file.
    for (const std::string& p : made)
        if (p == path)
            return path;
    SF_INFO info = SF_INFO();
    info.samplerate = 48000;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<double> piece(static_cast<size_t>(4800 * kChannels));
    for (sf_count_t done = 0; f && done < kFrames; done += 4800)
    {
        // The phase runs on over the interleaved samples of the whole file: the second piece
        // starts at 4800 * 6 = 28800, right after the first one's 28799.
        for (size_t i = 0; i < piece.size(); ++i)
            piece[i] = 0.5 * std::sin(0.001 * static_cast<double>(done * kChannels + static_cast<sf_count_t>(i)));
        sf_writef_double(f, piece.data(), 4800);
    }
    sf_close(f);
    made.push_back(path);
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        std::atexit(
            []
            {
                for (const std::string& p : made)
                    unlink(p.c_str());
            });
    }
    return path;
}

void Report(benchmark::State& state)
{
    // Items are frames, not samples: six channels count once.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

void Source(benchmark::State& state)
{
    const std::string path = Input(static_cast<int>(state.range(0)));
    QDspRoutingTable routing(kChannels);
    for (int c = 0; c < kChannels; ++c)
        routing[static_cast<uint32_t>(c)] = c;
    for (auto _ : state)
    {
        // A new source per iteration starts again at the first frame; opening it is part of the
        // time, as sf_open is for the peer.
        QDspSource source;
        if (source.Open({path}, routing, kBlock) != QDspSource::OPEN_OK)
        {
            state.SkipWithError("open failed");
            return;
        }
        while (source.GetBlocksRead() < source.GetBlockCount())
            source.ReadBlock();
        benchmark::DoNotOptimize(source.GetBlock().Channel(0));
    }
    Report(state);
}

// The peer: libsndfile's interleaved doubles, nothing spread or checked.
void Libsndfile(benchmark::State& state)
{
    const std::string path = Input(static_cast<int>(state.range(0)));
    std::vector<double> buffer(static_cast<size_t>(4096 * kChannels));
    for (auto _ : state)
    {
        SF_INFO info = SF_INFO();
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        // 960,000 frames take 234 full reads and one of 1,536; the next returns 0 and ends the
        // loop.
        while (sf_readf_double(f, buffer.data(), 4096) > 0)
            benchmark::DoNotOptimize(buffer.data());
        sf_close(f);
    }
    Report(state);
}
} // namespace

// The argument is the subtype that Input combines with SF_FORMAT_WAV, so both sides read the same
// file for a format.
BENCHMARK(Source)->Arg(SF_FORMAT_PCM_24)->Arg(SF_FORMAT_FLOAT)->Unit(benchmark::kMillisecond);
BENCHMARK(Libsndfile)->Arg(SF_FORMAT_PCM_24)->Arg(SF_FORMAT_FLOAT)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
