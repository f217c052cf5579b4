// End-to-end DSD-to-PCM conversions of a 60 s stereo DSD64 DSDIFF file (997 Hz at -6 dBFS
// left, 1499 Hz right, modulated by the 10th-order loop) to 32-bit float WAV at 88.2 and
// 44.1 kHz, with ffmpeg (Debian's package, its default resampler and soxr) decoding the
// same file to the same rate beside them. Every run is a process of its own: the wall
// time includes start-up on both sides and "peak_MB" is that process's peak resident set.
// Both outputs go through the same meter: a Kaiser-windowed DFT of 1.5 s of the left
// channel from 10 s on, "ND_dB" being the noise and distortion from 20 Hz to 20 kHz
// relative to the tone; "ideal_dB" is the same figure of an ideal brick-wall decoding of
// the bits themselves, the floor that no decoder can pass. "min_s" and "median_s" are the
// fastest and the median run; Korvane runs at the processor's own kernel level and at each
// level forced below it (the label says which).
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PeerRunSupport.h"
#include "QDspChannelsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDffFile.h"
#include "QDspInterpolDs.h"
#include "QDspSampleRateChunk.h"
#include "SrcConfigurationD2P.h"
#include "SrcConversionD2P.h"
#include "ToneAnalysis.h"

namespace
{

const double kSeconds = 60.0, kMeterStart = 10.0;
const int kDsdRate = 2822400;

std::string Folder()
{
    return bench::Folder("d2pbench");
}

// Written once, modulated here block by block.
std::string Input()
{
    const std::string path = Folder() + "/in.dff";
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return path;
    QDspChannelsChunk* ids = new QDspChannelsChunk();
    ids->SetStandardIds(2);
    QDspDffFile file;
    if (file.OpenWrite(path.c_str(), ids, new QDspSampleRateChunk(kDsdRate), new QDspCompressionTypeChunk(), nullptr,
                       nullptr, nullptr) != QDSP_DFF_OK)
        return std::string();
    QDspInterpolDs modulators[2];
    for (QDspInterpolDs& m : modulators)
        if (m.Init(2, kDsdRate, true, true, false, false, 1.0, 24) != 0)
            return std::string();
    const uint64_t samples = static_cast<uint64_t>(kSeconds * kDsdRate);
    const uint32_t block = 1u << 20;
    std::vector<double> x(block);
    std::vector<char> bytes[2] = {std::vector<char>(block / 8), std::vector<char>(block / 8)};
    std::vector<unsigned char> frames(block / 8 * 2);
    const double amplitude = std::pow(10.0, -6.0 / 20.0), frequency[2] = {997.0, 1499.0};
    for (uint64_t start = 0; start < samples; start += block)
    {
        for (int c = 0; c < 2; ++c)
        {
            for (uint32_t i = 0; i < block; ++i)
                x[i] = amplitude * std::sin(2.0 * M_PI * frequency[c] * static_cast<double>(start + i) / kDsdRate);
            modulators[c].Process(bytes[c].data(), x.data(), block, 1);
        }
        for (uint32_t i = 0; i < block / 8; ++i)
        {
            frames[2 * i] = static_cast<unsigned char>(bytes[0][i]);
            frames[2 * i + 1] = static_cast<unsigned char>(bytes[1][i]);
        }
        if (file.WriteDsd(frames.data(), block / 8) != QDSP_DFF_OK)
            return std::string();
    }
    return file.Close() == QDSP_DFF_OK ? path : std::string();
}

// Noise and distortion from 20 Hz to 20 kHz relative to the 997 Hz tone, in dB; Kaiser
// beta 20, ten bins each side of the tone left out.
double NoiseReTone(const std::vector<double>& x, double rate)
{
    const tones::KaiserTone t = tones::MeasureKaiserTone(
        x.size(), [&](size_t i) { return x[i]; }, 997.0, rate);
    return 10.0 * std::log10(t.bandPower / (0.5 * t.amplitude * t.amplitude));
}

size_t MeterLength(int rate)
{
    return rate == 44100 ? (size_t(1) << 16) : (size_t(1) << 17);
}

// The meter on the left channel of a PCM file; NaN when it cannot be read.
double MeasurePcm(const std::string& path)
{
    SF_INFO info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return NAN;
    const size_t n = MeterLength(info.samplerate);
    const sf_count_t first = static_cast<sf_count_t>(kMeterStart * info.samplerate);
    std::vector<double> frames(n * static_cast<size_t>(info.channels));
    const bool ok = sf_seek(f, first, SEEK_SET) == first &&
                    sf_readf_double(f, frames.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    const double rate = info.samplerate;
    sf_close(f);
    if (!ok)
        return NAN;
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = frames[i * static_cast<size_t>(info.channels)];
    return NoiseReTone(x, rate);
}

// The meter on the bits of the same span, decoded without any filter but the band sum.
double MeasureBits(const std::string& path, int pcmRate)
{
    QDspDffFile file;
    if (file.OpenRead(path.c_str()) != QDSP_DFF_OK)
        return NAN;
    const size_t count = MeterLength(pcmRate) * static_cast<size_t>(kDsdRate / pcmRate);
    const uint64_t skip = static_cast<uint64_t>(kMeterStart * kDsdRate) / 8;
    std::vector<unsigned char> frames(1 << 16);
    for (uint64_t done = 0; done < skip;)
    {
        const uint64_t n = std::min<uint64_t>(skip - done, frames.size() / 2);
        file.ReadDsd(frames.data(), n);
        done += n;
    }
    frames.resize(count / 8 * 2);
    file.ReadDsd(frames.data(), count / 8);
    std::vector<double> x(count);
    for (size_t k = 0; k < count; ++k)
        x[k] = tones::DsdBit(frames.data(), 2, 0, k);
    return NoiseReTone(x, kDsdRate);
}

// The child's whole life: one conversion at the default block size.
int ConvertInChild(const std::string& input, const std::string& destination, int rate, int level)
{
    bench::ApplyLevel(level);
    return bench::ConvertInChild<SrcConfigurationD2P, SrcConversionD2P>(
        Folder(), input, destination, 32896,
        [&](SrcConfigurationD2P& config)
        {
            config.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            config.EditTargetFormat().samplerate = rate;
        },
        [](const SrcConfigurationD2P&, int jobs) { return jobs == 1; });
}

bench::ChildResult RunKorvane(const std::string& input, const std::string& destination, int rate, int level)
{
    return bench::RunForked([&] { return ConvertInChild(input, destination, rate, level); });
}

bench::ChildResult RunFfmpeg(const std::vector<std::string>& args)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = peerbench::Start(args, false);
    if (pid == 0)
        return bench::ChildResult();
    return bench::Await(pid, t0);
}

void Report(benchmark::State& state, const bench::Times& times, double nd, int rate, const std::string& input)
{
    bench::Report(state, times.peak, kSeconds, times.fastest, kSeconds * kDsdRate);
    bench::ReportTimes(state, times);
    state.counters["ND_dB"] = nd;
    state.counters["ideal_dB"] = MeasureBits(input, rate);
}

void BM_KorvaneD2P(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    if (!bench::CheckLevel(state, level))
        return;
    const std::string input = Input();
    const std::string destination = Folder() + "/korvane_out" + std::to_string(rate);
    if (input.empty())
    {
        state.SkipWithError("cannot write the input");
        return;
    }
    bench::Times times;
    if (!bench::TimeRuns(
            state, [&] { return RunKorvane(input, destination, rate, level); }, "the conversion failed", times))
        return;
    // The target's name comes from the configuration: the only file the run wrote.
    std::string target;
    for (const auto& entry : std::filesystem::directory_iterator(destination))
        target = entry.path().string();
    Report(state, times, MeasurePcm(target), rate, input);
}

void BM_Ffmpeg(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const bool soxr = state.range(1) != 0;
    const std::string input = Input();
    const std::string output = Folder() + "/ffmpeg_out.wav";
    if (input.empty())
    {
        state.SkipWithError("cannot write the input");
        return;
    }
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", input};
    if (soxr)
        args.insert(args.end(), {"-af", "aresample=resampler=soxr:precision=28"});
    args.insert(args.end(), {"-ar", std::to_string(rate), "-c:a", "pcm_f32le", output});
    state.SetLabel(soxr ? "soxr precision 28" : "default resampler");
    bench::Times times;
    if (!bench::TimeRuns(
            state, [&] { return RunFfmpeg(args); },
            "ffmpeg failed or is missing: KORVANE_BENCH_PEERS=1 bash tools/install-deps.sh", times))
        return;
    Report(state, times, MeasurePcm(output), rate, input);
}

} // namespace

// Arguments: target rate, then for Korvane the kernel level (-1 the processor's own) and for
// ffmpeg whether it resamples through soxr.
void KorvaneCases(benchmark::internal::Benchmark* b)
{
    for (const int level : {-1, (int)QDSP_CPU_AVX512, (int)QDSP_CPU_AVX2, (int)QDSP_CPU_BASELINE})
        b->Args({88200, level})->Args({44100, level});
}

BENCHMARK(BM_KorvaneD2P)->Apply(KorvaneCases)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg)
    ->Args({88200, 0})
    ->Args({44100, 0})
    ->Args({88200, 1})
    ->Args({44100, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::Main(argc, argv, Folder);
}
