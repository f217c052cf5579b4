#pragma once
// The sample-rate converter's fuzz bodies, shared by the libFuzzer targets and
// the corpus test. Coefficient files: the bytes become a file (a memfd) that a
// stage reads; a stage that accepts it runs a short signal on its fast paths,
// split in two calls and through a copy, against one reference-kernel call.
// Architecture files: the bytes become korvane.arch in a folder that also holds
// a few small coefficient files; the reader and the converter take it for a
// handful of rate pairs. Each returns 0, or the number of the invariant that broke.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzMemFile.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "QDspSrcArchitecture.h"
#include "QDspSrcChecksum.h"
#include "QDspSrcStage.h"

namespace korvane_fuzz
{
inline bool WriteSrcCoefficients(const std::string& path, uint32_t up, uint32_t down, const std::vector<double>& taps)
{
    const uint32_t header[4] = {up, down, 0, (uint32_t)taps.size()};
    std::vector<unsigned char> file(16 + sizeof(double) * taps.size());
    std::memcpy(file.data(), header, 16);
    if (!taps.empty())
        std::memcpy(file.data() + 16, taps.data(), sizeof(double) * taps.size());
    QDspSrcSealCoefficients(file.data(), sizeof(double) * taps.size());
    std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), (std::streamsize)file.size());
    return (bool)f;
}

// The bytes with their checksum word made right when they hold a whole header
// and its taps, so that mutations reach the stage behind the checksum; other
// bytes as they are.
inline std::vector<uint8_t> SealedSrcCoefficients(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> sealed(data, data + size);
    if (size < 16)
        return sealed;
    uint32_t taps;
    std::memcpy(&taps, data + 12, 4);
    if (16 + 8 * (uint64_t)taps <= size)
        QDspSrcSealCoefficients(sealed.data(), 8 * (size_t)taps);
    return sealed;
}

// Finite inputs in [-1, 1), the same for every run.
inline void FillSignal(double* x, size_t n, uint32_t seed)
{
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        x[i] = (double)(int32_t)seed / 2147483648.0;
    }
}

// Outputs start as NaN and a tail of guard values follows them: a kernel that
// leaves an output unwritten or writes past its count shows.
const size_t kGuard = 64;
const double kGuardValue = -12345.678;

inline std::vector<double> GuardedOutput(size_t n)
{
    std::vector<double> y(n + kGuard, NAN);
    for (size_t i = n; i < y.size(); ++i)
        y[i] = kGuardValue;
    return y;
}

inline bool GuardIntact(const std::vector<double>& y, size_t n)
{
    for (size_t i = n; i < y.size(); ++i)
        if (y[i] != kGuardValue)
            return false;
    return true;
}

inline bool AllFinite(const double* y, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(y[i]))
            return false;
    return true;
}

inline uint64_t StageOutputs(const QDspSrcStage& s, uint64_t inFrames)
{
    return inFrames * s.GetUpFactor() / s.GetDownFactor();
}

// True when every tap in the bytes is finite and small enough that no sum of
// products with inputs in [-1, 1] can overflow, whatever L and N are.
inline bool TapsBounded(const uint8_t* data, size_t size, uint32_t taps)
{
    for (uint32_t i = 0; i < taps; ++i)
    {
        double h;
        if (16 + 8 * (uint64_t)i + 8 > size)
            return false;
        std::memcpy(&h, data + 16 + 8 * (size_t)i, 8);
        if (!(std::fabs(h) <= 1e150))
            return false;
    }
    return true;
}

inline int ExerciseSrcStage(const std::string& path, const uint8_t* data, size_t size)
{
    QDspSrcStage fast;
    const int r = fast.Init(path);
    if (r != 0)
    {
        if (r < 1 || r > QDSP_STAGE_LAST_RESULT || r == 5 || r == 11 || fast.GetTapCount() != 0)
            return 1;
        fast.Process(nullptr, nullptr, 64); // a stage without a kernel does nothing
        return 0;
    }
    const uint32_t L = fast.GetUpFactor();
    const uint32_t M = fast.GetDownFactor();
    const uint32_t N = fast.GetTapCount();
    if (L == 0 || M == 0 || L > QDSP_SRC_MAX_FACTOR || M > QDSP_SRC_MAX_FACTOR || (L == M && L > 1))
        return 2;
    if (N == 0 || size < 16 || N > (size - 16) / 8)
        return 3;
    if (fast.GetLatency() != (N - 1.0) / (2.0 * M))
        return 4;

    // Whole periods of M inputs, enough to cross the fast paths' chunks and
    // lane groups where that is cheap, and few where L, M or N are large.
    const uint64_t widest = L > M ? L : M;
    uint64_t periods = 600;
    if (periods > 16384 / widest)
        periods = 16384 / widest;
    if (periods > (1u << 21) / ((uint64_t)N + L))
        periods = (1u << 21) / ((uint64_t)N + L);
    if (periods < 2)
        periods = 2;
    const uint32_t firstPeriods = (uint32_t)(periods / 3 + 1);
    const uint32_t inFrames = (uint32_t)(periods * M);
    const uint32_t firstIn = firstPeriods * M;
    const uint64_t outFrames = StageOutputs(fast, inFrames);
    const uint64_t firstOut = StageOutputs(fast, firstIn);
    if (outFrames != periods * L || firstOut != (uint64_t)firstPeriods * L)
        return 5;

    std::vector<double> x(inFrames);
    FillSignal(x.data(), x.size(), N ^ (L << 8) ^ (M << 20));

    QDspSrcStage reference;
    if (reference.Init(path) != 0)
        return 6;
    reference.SetReferenceKernels(true);
    std::vector<double> want = GuardedOutput(outFrames);
    reference.Process(want.data(), x.data(), inFrames);

    std::vector<double> got = GuardedOutput(outFrames);
    fast.Process(got.data(), x.data(), firstIn);
    QDspSrcStage copy(fast);
    fast.Process(got.data() + firstOut, x.data() + firstIn, inFrames - firstIn);
    std::vector<double> fromCopy = GuardedOutput(outFrames - firstOut);
    copy.Process(fromCopy.data(), x.data() + firstIn, inFrames - firstIn);

    if (!GuardIntact(want, outFrames) || !GuardIntact(got, outFrames) || !GuardIntact(fromCopy, outFrames - firstOut))
        return 7;
    if (!TapsBounded(data, size, N))
        return 0;
    if (!AllFinite(want.data(), outFrames))
        return 8;
    if (std::memcmp(want.data(), got.data(), sizeof(double) * outFrames) != 0)
        return 9;
    if (std::memcmp(want.data() + firstOut, fromCopy.data(), sizeof(double) * (outFrames - firstOut)) != 0)
        return 10;
    return 0;
}

// The bytes as they come, which the checksum mostly refuses, and sealed.
inline int FuzzSrcCoefficientsBytes(const uint8_t* data, size_t size)
{
    const int raw = WithMemFile("korvane-coef", data, size,
                                [&](const std::string& path) { return ExerciseSrcStage(path, data, size); });
    if (raw != 0)
        return raw;
    const std::vector<uint8_t> sealed = SealedSrcCoefficients(data, size);
    return WithMemFile("korvane-coef", sealed.data(), sealed.size(),
                       [&](const std::string& path) { return ExerciseSrcStage(path, sealed.data(), sealed.size()); });
}

// The coefficient files beside the fuzzed architecture file, by the names the
// seeds use: small working stages and one the stage refuses.
struct SrcFuzzCoefficient
{
    const char* name;
    uint32_t up, down, taps;
};
const SrcFuzzCoefficient kSrcFuzzCoefficients[] = {
    {"up2.coef", 2, 1, 8},   {"up2odd.coef", 2, 1, 7},         {"down2.coef", 1, 2, 9},
    {"down4.coef", 1, 4, 3}, {"r160_147.coef", 160, 147, 321}, {"r147_160.coef", 147, 160, 295},
    {"bad.coef", 0, 0, 3},
};

// A low-pass-like triangle with unit sum, so chains keep the signal's level.
inline std::vector<double> TriangleTaps(uint32_t n)
{
    std::vector<double> h(n);
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        sum += h[i] = 1.0 + (i < n - 1 - i ? i : n - 1 - i);
    for (double& v : h)
        v /= sum;
    return h;
}

class SrcFuzzFolder
{
public:
    SrcFuzzFolder()
    {
        const char* tmp = getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-srcfuzz-XXXXXX";
        if (!mkdtemp(&t[0]))
            abort();
        m_dir = t;
        for (const SrcFuzzCoefficient& c : kSrcFuzzCoefficients)
            if (!WriteSrcCoefficients(m_dir + "/" + c.name, c.up, c.down, TriangleTaps(c.taps)))
                abort();
        if (mkdir((m_dir + "/folder.coef").c_str(), 0755) != 0)
            abort();
    }
    ~SrcFuzzFolder()
    {
        for (const SrcFuzzCoefficient& c : kSrcFuzzCoefficients)
            unlink((m_dir + "/" + c.name).c_str());
        rmdir((m_dir + "/folder.coef").c_str());
        unlink((m_dir + "/korvane.arch").c_str());
        rmdir(m_dir.c_str());
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

struct SrcFuzzPair
{
    int in, out;
    uint32_t request;
};
const SrcFuzzPair kSrcFuzzPairs[] = {
    {44100, 48000, 4096},  {48000, 44100, 256},   {44100, 88200, 0},
    {176400, 44100, 1000}, {44100, 2822400, 256}, {44100, 44100, 300},
};

inline int ExerciseSrcChain(const std::string& dir, const SrcFuzzPair& pair, const std::vector<std::string>& paths)
{
    QDspSrc src;
    const int r = src.Init(QDspIndexFromRate(pair.in), QDspIndexFromRate(pair.out), dir, pair.request);
    if (r != 0)
    {
        if (r < 7 || r > QDSP_SRC_LAST_RESULT || src.GetFailure().empty() != (r == 11 || r == 17) ||
            src.GetStageCount() != 0 || src.GetInputBlockSize() != 0 || src.GetOutputBlockSize() != 0 ||
            src.GetRatio() != 0.0)
            return 20;
        return 0;
    }
    if (src.GetStageCount() != paths.size())
        return 21;
    uint64_t up = 1;
    uint64_t down = 1;
    for (size_t i = 0; i < src.GetStageCount(); ++i)
    {
        up *= src.GetStage(i).GetUpFactor();
        down *= src.GetStage(i).GetDownFactor();
    }
    const uint64_t in = src.GetInputBlockSize();
    const uint64_t out = src.GetOutputBlockSize();
    if (in == 0 || out == 0 || in % down != 0 || in * up / down != out || up * pair.in != down * pair.out)
        return 22;
    if (std::fabs(src.GetRatio() * pair.in / pair.out - 1.0) > 1e-12 || !(src.GetLatency() >= 0.0))
        return 23;

    // Small blocks only, so the corpus test stays quick: two of them, fast
    // paths against a reference copy. The stages' taps are small, so outputs
    // stay finite.
    if (in > 4096 || out > (1u << 17))
        return 0;
    QDspSrc reference(src);
    reference.SetReferenceKernels(true);
    std::vector<double> x(2 * in);
    FillSignal(x.data(), x.size(), (uint32_t)(pair.in ^ pair.out));
    std::vector<double> got = GuardedOutput(2 * out);
    std::vector<double> want = GuardedOutput(2 * out);
    for (int b = 0; b < 2; ++b)
    {
        src.Process(got.data() + b * out, x.data() + b * in);
        reference.Process(want.data() + b * out, x.data() + b * in);
    }
    if (!GuardIntact(got, 2 * out) || !GuardIntact(want, 2 * out))
        return 24;
    if (!AllFinite(want.data(), 2 * out) || std::memcmp(want.data(), got.data(), sizeof(double) * 2 * out) != 0)
        return 25;
    return 0;
}

inline int FuzzSrcArchitectureBytes(const uint8_t* data, size_t size)
{
    static SrcFuzzFolder folder;
    const std::string& dir = folder.Dir();
    {
        std::ofstream f((dir + "/korvane.arch").c_str(), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), (std::streamsize)size);
        if (!f)
            abort();
    }
    for (const SrcFuzzPair& pair : kSrcFuzzPairs)
    {
        QDspSrcArchitecture arch;
        const int r = arch.Read(pair.in, pair.out, dir);
        if (r < 0 || r > 6)
            return 11;
        if (r != 0)
            continue;
        if (arch.Paths().size() > 20)
            return 12;
        for (const std::string& p : arch.Paths())
            if (p.compare(0, dir.size() + 1, dir + "/") != 0 || !QDspIsReadableFile(p))
                return 13;
        const int c = ExerciseSrcChain(dir, pair, arch.Paths());
        if (c != 0)
            return c;
    }
    return 0;
}
} // namespace korvane_fuzz
