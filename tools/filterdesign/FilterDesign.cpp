// Designs the sample-rate converter's filters and writes korvane.arch and the
// coefficient files into the folder given as the only argument.
//
// Every chain is: wide decimating stages from the input rate down, one sharp
// stage that holds the only narrow transition (from the passband edge to the
// lower Nyquist frequency), then wide interpolating stages up to the output
// rate. The intermediate rates are chosen by a search for the least
// multiply-adds per second, under the converter's block rules. Prototypes are
// Kaiser-windowed sincs, symmetric and of odd length.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "QDspRateIndex.h"
#include "QDspSrcBlocks.h"
#include "QDspSrcCoefficientFile.h"

namespace
{

// Stopband attenuations the chains must reach, and the margin designed on top:
// the stages of a chain add their leakage and Kaiser's length estimate is approximate.
const double kPcmAttenuation = 180.0;
const double kDsdAttenuation = 160.0;
const double kMargin = 14.0;
const uint64_t kMaxTable = 1u << 23;
const int kMaxStages = 6;
const uint64_t kMaxSmallBlock = 1u << 19;

enum Kind
{
    KIND_WIDE_DOWN,
    KIND_SHARP,
    KIND_WIDE_UP
};

struct Stage
{
    int64_t inRate = 0;
    int64_t outRate = 0;
    uint32_t up = 1;
    uint32_t down = 1;
    double passEdge = 0;
    double stopEdge = 0;
    double attenuation = 0;
    uint32_t taps = 0;
    double cost = 0;
};

struct Pair
{
    int64_t inRate;
    int64_t outRate;
    double passEdge;
    double band; // the lower Nyquist frequency: everything above it is stopband
    double attenuation;
    bool dsdIn;
    bool dsdOut;
};

double BesselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 500; ++k)
    {
        term *= q / ((double)k * k);
        sum += term;
        if (term < sum * 1e-22)
            break;
    }
    return sum;
}

// Taps of the Kaiser estimate for a transition of width df at design rate fs.
uint32_t KaiserLength(double attenuation, double df, double fs)
{
    const double n = (attenuation - 7.95) / (14.36 * df / fs) + 1.0;
    uint32_t taps = (uint32_t)std::ceil(n);
    if ((taps & 1) == 0)
        ++taps;
    return taps;
}

// Fills in factors, length and cost; false when the stage is not allowed.
bool PlanStage(Stage& s)
{
    const int64_t g = std::gcd(s.inRate, s.outRate);
    const int64_t up = s.outRate / g;
    const int64_t down = s.inRate / g;
    if (up > QDSP_SRC_MAX_FACTOR || down > QDSP_SRC_MAX_FACTOR || up == down || s.stopEdge <= s.passEdge)
        return false;
    s.up = (uint32_t)up;
    s.down = (uint32_t)down;
    const double fs = (double)s.inRate * up;
    s.taps = KaiserLength(s.attenuation, s.stopEdge - s.passEdge, fs);
    const uint64_t perPhase = (s.taps + up - 1) / up;
    if ((uint64_t)perPhase * up > kMaxTable)
        return false;
    // The fast interpolation kernel wants an even number of taps per phase.
    if (down == 1)
        while (((s.taps + up - 1) / up) & 1)
            s.taps += 2;
    const double k = (double)((s.taps + up - 1) / up);
    // Multiply-adds per second, plus the per-sample overhead of ring and buffers;
    // the decimation kernel's split lanes cost about half again as much per tap.
    if (down == 1)
        s.cost = k * (double)s.outRate;
    else if (up == 1)
        s.cost = 1.5 * s.taps * (double)s.outRate;
    else
        s.cost = k * (double)s.outRate;
    s.cost += 4.0 * (double)(s.inRate + s.outRate);
    return true;
}

bool MakeStage(const Pair& p, Kind kind, int64_t r1, int64_t r2, Stage& s)
{
    s = Stage();
    s.inRate = r1;
    s.outRate = r2;
    s.passEdge = p.passEdge;
    s.attenuation = p.attenuation + kMargin;
    const double B = p.band;
    const double fp = p.passEdge;
    if (kind == KIND_SHARP)
        s.stopEdge = B;
    else if (kind == KIND_WIDE_DOWN)
        // What folds onto the kept band; below 2 B (DSD inputs only) what folds onto the passband.
        s.stopEdge = (double)r2 >= 2 * B ? (double)r2 - B : std::min(B, (double)r2 - fp);
    else
        s.stopEdge = (double)r1 - std::min(B, 0.5 * (double)r1); // the first image of the kept band
    // A DSD input may pass rates below twice the kept band: there the input holds
    // less than the band, its images start at half the rate, and folding must
    // spare the passband.
    if (p.dsdIn && (double)r1 < 2 * B && r2 > r1)
        s.stopEdge = std::min(s.stopEdge, 0.5 * (double)r1);
    if (p.dsdIn && (double)r2 < 2 * B)
        s.stopEdge = std::min(s.stopEdge, (double)r2 - fp);
    return PlanStage(s);
}

// The converter's block rules, for one requested block size.
bool BlocksFit(const std::vector<Stage>& chain, const Pair& p, uint32_t request, uint64_t maxInput)
{
    std::vector<uint32_t> ups;
    std::vector<uint32_t> downs;
    for (const Stage& s : chain)
    {
        ups.push_back(s.up);
        downs.push_back(s.down);
    }
    std::vector<uint32_t> lengths;
    const uint32_t block = QDspSrcPlanBlocks(request, ups, downs, p.dsdOut, lengths);
    return block != 0 && block <= maxInput;
}

bool ChainAllowed(const std::vector<Stage>& chain, const Pair& p)
{
    if (chain.empty() || chain.size() > 20)
        return false;
    uint64_t up = 1;
    uint64_t down = 1;
    for (const Stage& s : chain)
    {
        up *= s.up;
        down *= s.down;
    }
    if (up * (uint64_t)p.inRate != down * (uint64_t)p.outRate)
        return false;
    // Whole DSD bytes enter every block.
    if (p.dsdIn && down % 8 != 0)
        return false;
    for (uint32_t request : {QDSP_SRC_MIN_BLOCK, QDSP_SRC_DEFAULT_BLOCK, QDSP_SRC_MAX_BLOCK})
        if (!BlocksFit(chain, p, request, UINT64_MAX))
            return false;
    // Small requests keep small blocks, so short jobs and tests need not convert seconds at once.
    if (!BlocksFit(chain, p, QDSP_SRC_MIN_BLOCK, kMaxSmallBlock))
        return false;
    return true;
}

struct Search
{
    const Pair* pair;
    std::vector<int64_t> rates; // candidate rates, ascending
    std::vector<Stage> best;
    double bestCost = INFINITY;

    // Rates that may carry the signal: twice the kept band and up. DSD inputs,
    // whose whole-byte blocks rule out some direct ratios, may pass 176400 Hz on
    // the way to the highest targets, which keeps the band to 88200 Hz.
    bool Allowed(int64_t r) const
    {
        if (pair->dsdIn)
            return (double)r >= std::min(2.0 * pair->band, 176400.0);
        return (double)r >= 2.0 * pair->band;
    }

    void Consider(const std::vector<Stage>& chain)
    {
        // Each further stage must earn its keep: near-equal chains go to the shorter one.
        double cost = 0;
        for (const Stage& s : chain)
            cost += s.cost;
        cost *= 1.0 + 0.1 * (double)(chain.size() - 1);
        if (cost < bestCost && ChainAllowed(chain, *pair))
        {
            bestCost = cost;
            best = chain;
        }
    }

    // Wide interpolating stages from rate r up to the output rate.
    void Up(std::vector<Stage>& chain, int64_t r)
    {
        if (r == pair->outRate)
        {
            Consider(chain);
            return;
        }
        if ((int)chain.size() >= kMaxStages)
            return;
        for (int64_t next : rates)
        {
            if (next <= r || next > pair->outRate)
                continue;
            Stage s;
            if (!MakeStage(*pair, KIND_WIDE_UP, r, next, s))
                continue;
            chain.push_back(s);
            Up(chain, next);
            chain.pop_back();
        }
    }

    // The sharp stage from rate r, then the way up.
    void Sharp(std::vector<Stage>& chain, int64_t r)
    {
        for (int64_t next : rates)
        {
            if (next == r || !Allowed(next) || next > pair->outRate)
                continue;
            Stage s;
            if (!MakeStage(*pair, KIND_SHARP, r, next, s))
                continue;
            chain.push_back(s);
            Up(chain, next);
            chain.pop_back();
        }
    }

    // Wide decimating stages from rate r down, each followed by the choice of going sharp.
    void Down(std::vector<Stage>& chain, int64_t r)
    {
        Sharp(chain, r);
        if ((int)chain.size() >= kMaxStages - 1)
            return;
        for (int64_t next : rates)
        {
            if (next >= r || !Allowed(next))
                continue;
            Stage s;
            if (!MakeStage(*pair, KIND_WIDE_DOWN, r, next, s))
                continue;
            chain.push_back(s);
            Down(chain, next);
            chain.pop_back();
        }
    }
};

std::vector<double> Design(const Stage& s)
{
    const uint32_t n = s.taps;
    const double fs = (double)s.inRate * s.up;
    const double cutoff = 0.5 * (s.passEdge + s.stopEdge) / fs; // cycles per sample
    const double beta = 0.1102 * (s.attenuation - 8.7);
    const double i0beta = BesselI0(beta);
    const double centre = 0.5 * (n - 1);
    std::vector<double> h(n);
    for (uint32_t i = 0; i <= n / 2; ++i)
    {
        const double t = i - centre;
        const double x = 2.0 * cutoff * t;
        // sin(pi x) with the argument reduced first, for accuracy far from the centre.
        double sinc;
        if (t == 0)
            sinc = 1.0;
        else
        {
            const double whole = std::nearbyint(x);
            const double frac = x - whole;
            double sv = std::sin(M_PI * frac);
            if (std::fmod(std::fabs(whole), 2.0) == 1.0)
                sv = -sv;
            sinc = sv / (M_PI * x);
        }
        const double r = t / centre;
        const double w = BesselI0(beta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / i0beta;
        h[i] = h[n - 1 - i] = 2.0 * cutoff * sinc * w;
    }
    double sum = 0;
    for (uint32_t i = 0; i < n / 2; ++i)
        sum += h[i] + h[n - 1 - i];
    sum += h[n / 2];
    for (double& v : h)
        v /= sum;
    return h;
}

std::string FileName(const Stage& s)
{
    std::ostringstream name;
    name << "src_" << s.inRate << "_" << s.outRate << "_p" << (long long)std::llround(s.passEdge) << "_s"
         << (long long)std::llround(s.stopEdge) << "_a" << (int)s.attenuation << ".coef";
    return name.str();
}

bool WriteCoefficients(const std::string& path, const Stage& s)
{
    return QDspSrcCoefficientFile::Write(path, s.up, s.down, Design(s));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);

    // Every pair of the converter's rates but DSD to DSD.
    std::vector<int64_t> pcmRates;
    std::vector<int64_t> dsdRates;
    for (int i = 0; i < QDSP_RATE_COUNT; ++i)
        (QDspIsDsdRateIndex(i) ? dsdRates : pcmRates).push_back(QDspRateFromIndex(i));
    std::vector<Pair> pairs;
    for (int64_t a : pcmRates)
        for (int64_t b : pcmRates)
            if (a != b)
            {
                const double lower = (double)std::min(a, b);
                pairs.push_back({a, b, std::max(20000.0, 0.4535 * lower), lower / 2, kPcmAttenuation, false, false});
            }
    for (int64_t a : pcmRates)
        for (int64_t d : dsdRates)
        {
            pairs.push_back({a, d, 20000.0, a / 2.0, kDsdAttenuation, false, true});
            pairs.push_back({d, a, 20000.0, a / 2.0, kDsdAttenuation, true, false});
        }

    // Intermediate rates: the two families of the PCM rates, from their base to 128 times it.
    std::vector<int64_t> rates;
    for (int64_t base : {pcmRates[0], pcmRates[1]})
        for (int k = 0; k <= 7; ++k)
            rates.push_back(base << k);
    std::sort(rates.begin(), rates.end());

    std::map<std::string, Stage> files;
    std::map<int64_t, std::vector<std::pair<int64_t, std::vector<std::string>>>> arch;
    for (const Pair& p : pairs)
    {
        Search search;
        search.pair = &p;
        search.rates = rates;
        std::vector<Stage> chain;
        search.Down(chain, p.inRate);
        if (search.best.empty())
        {
            std::fprintf(stderr, "no chain for %lld -> %lld\n", (long long)p.inRate, (long long)p.outRate);
            return 1;
        }
        std::vector<std::string> names;
        std::printf("%7lld -> %7lld:", (long long)p.inRate, (long long)p.outRate);
        for (const Stage& s : search.best)
        {
            const std::string name = FileName(s);
            files[name] = s;
            names.push_back(name);
            std::printf(" %u/%u(%u)", s.up, s.down, s.taps);
        }
        std::printf("  %.0f MMAC/s\n", search.bestCost / 1e6);
        arch[p.inRate].push_back({p.outRate, names});
    }

    // Files of an earlier design would otherwise ship beside the new ones.
    if (DIR* d = opendir(dir.c_str()))
    {
        while (dirent* ent = readdir(d))
        {
            const std::string name = ent->d_name;
            if (name.compare(0, 4, "src_") == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".coef") == 0 &&
                files.count(name) == 0)
                unlink((dir + "/" + name).c_str());
        }
        closedir(d);
    }
    for (const auto& f : files)
        if (!WriteCoefficients(dir + "/" + f.first, f.second))
        {
            std::fprintf(stderr, "cannot write %s\n", f.first.c_str());
            return 1;
        }

    // The architecture file last: the build takes it as the sign the data are complete.
    std::ofstream out((dir + "/korvane.arch").c_str(), std::ios::trunc);
    out << "# Sample-rate converter chains, written by filterdesign; do not edit.\n";
    for (const auto& section : arch)
    {
        out << "<in:" << section.first << ">\n";
        for (const auto& entry : section.second)
        {
            out << "<out:" << entry.first << ">\n" << entry.second.size() << "\n";
            for (const std::string& name : entry.second)
                out << name << "\n";
        }
    }
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "cannot write korvane.arch\n");
        return 1;
    }
    return 0;
}
