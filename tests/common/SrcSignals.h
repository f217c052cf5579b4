#pragma once
// Test signals and measurements for the sample-rate converter: tones with
// exact phases, least-squares tone fits, and Blackman-Harris spectra of what
// the fits leave.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "QDspSrcChecksum.h"
#include "ToneAnalysis.h"

namespace srctest
{

// Integer frequencies at integer rates: the phase (f n mod fs) / fs is exact,
// so the tones are clean far below -300 dB.
inline double TonePhase(int64_t f, int64_t n, int64_t fs)
{
    return 2.0 * M_PI * (double)((f * n) % fs) / (double)fs;
}

// Pseudo-random samples below 0.9 in size, exactly representable as float, so that a float
// file gives them back bit for bit.
inline std::vector<double> Noise(size_t n, uint32_t seed)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        x[i] = static_cast<double>(static_cast<float>((static_cast<int32_t>(seed) >> 8) / 8388608.0 * 0.9));
    }
    return x;
}

inline std::vector<double> Tones(const std::vector<int64_t>& freqs, double amp, int64_t fs, size_t n)
{
    std::vector<double> x(n, 0.0);
    for (int64_t f : freqs)
        for (size_t i = 0; i < n; ++i)
            x[i] += amp * std::sin(TonePhase(f, (int64_t)i, fs));
    return x;
}

// Least-squares fit of cos and sin at each frequency over y[start, start + len);
// returns the amplitudes and leaves y minus the fit in residual.
inline std::vector<double> FitTones(const std::vector<double>& y, size_t start, size_t len,
                                    const std::vector<int64_t>& freqs, int64_t fs, std::vector<double>& residual)
{
    const size_t m = 2 * freqs.size();
    std::vector<double> g(m * m, 0.0), r(m, 0.0), b(m);
    for (size_t i = 0; i < len; ++i)
    {
        const int64_t n = (int64_t)(start + i);
        for (size_t k = 0; k < freqs.size(); ++k)
        {
            const double ph = TonePhase(freqs[k], n, fs);
            b[2 * k] = std::cos(ph);
            b[2 * k + 1] = std::sin(ph);
        }
        for (size_t p = 0; p < m; ++p)
        {
            r[p] += b[p] * y[start + i];
            for (size_t q = p; q < m; ++q)
                g[p * m + q] += b[p] * b[q];
        }
    }
    for (size_t p = 0; p < m; ++p)
        for (size_t q = 0; q < p; ++q)
            g[p * m + q] = g[q * m + p];
    // Gaussian elimination with partial pivoting on the small normal equations.
    std::vector<double> c = r;
    for (size_t col = 0; col < m; ++col)
    {
        size_t piv = col;
        for (size_t row = col + 1; row < m; ++row)
            if (std::fabs(g[row * m + col]) > std::fabs(g[piv * m + col]))
                piv = row;
        for (size_t q = 0; q < m; ++q)
            std::swap(g[col * m + q], g[piv * m + q]);
        std::swap(c[col], c[piv]);
        for (size_t row = col + 1; row < m; ++row)
        {
            const double f = g[row * m + col] / g[col * m + col];
            for (size_t q = col; q < m; ++q)
                g[row * m + q] -= f * g[col * m + q];
            c[row] -= f * c[col];
        }
    }
    for (size_t col = m; col-- > 0;)
    {
        double v = c[col];
        for (size_t q = col + 1; q < m; ++q)
            v -= g[col * m + q] * c[q];
        c[col] = v / g[col * m + col];
    }
    residual.assign(len, 0.0);
    for (size_t i = 0; i < len; ++i)
    {
        const int64_t n = (int64_t)(start + i);
        double v = y[start + i];
        for (size_t k = 0; k < freqs.size(); ++k)
        {
            const double ph = TonePhase(freqs[k], n, fs);
            v -= c[2 * k] * std::cos(ph) + c[2 * k + 1] * std::sin(ph);
        }
        residual[i] = v;
    }
    std::vector<double> amps(freqs.size());
    for (size_t k = 0; k < freqs.size(); ++k)
        amps[k] = std::hypot(c[2 * k], c[2 * k + 1]);
    return amps;
}

using tones::Fft;

// Windowed power spectrum of x (length a power of two) with the 7-term
// Blackman-Harris window, whose sidelobes lie near -180 dB. Returns |X_k|^2
// for k up to n / 2 and the window's sum of squares.
inline std::vector<double> PowerSpectrum(const std::vector<double>& x, double& windowPower)
{
    static const double a[7] = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                0.01081174209837, 0.00077658482522, 0.00001388721735};
    const size_t n = x.size();
    std::vector<std::complex<double>> buf(n);
    windowPower = 0;
    for (size_t i = 0; i < n; ++i)
    {
        double w = 0;
        for (int k = 0; k < 7; ++k)
            w += (k & 1 ? -1.0 : 1.0) * a[k] * std::cos(2.0 * M_PI * k * (double)i / (double)n);
        windowPower += w * w;
        buf[i] = x[i] * w;
    }
    Fft(buf);
    std::vector<double> p(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        p[k] = std::norm(buf[k]);
    return p;
}

// Amplitude of the strongest sinusoid in x between lo and hi Hz: the power of
// the window's main lobe around the highest bin, so a tone between bins is not
// underrated.
inline double PeakAmplitude(const std::vector<double>& x, int64_t fs, double lo, double hi)
{
    double wp;
    const std::vector<double> p = PowerSpectrum(x, wp);
    const size_t n = x.size();
    const double bin = (double)fs / (double)n;
    size_t kLo = (size_t)std::max(0.0, std::floor(lo / bin));
    size_t kHi = std::min(p.size() - 1, (size_t)std::ceil(hi / bin));
    double best = 0;
    for (size_t k = kLo; k <= kHi; ++k)
    {
        double s = 0;
        for (size_t j = (k >= 8 ? k - 8 : 0); j <= std::min(p.size() - 1, k + 8); ++j)
            s += p[j];
        best = std::max(best, s);
    }
    return std::sqrt(4.0 * best / ((double)n * wp));
}

// Mean power of x between lo and hi Hz.
inline double BandPower(const std::vector<double>& x, int64_t fs, double lo, double hi)
{
    double wp;
    const std::vector<double> p = PowerSpectrum(x, wp);
    const size_t n = x.size();
    const double bin = (double)fs / (double)n;
    double s = 0;
    for (size_t k = 1; k < p.size(); ++k)
        if (k * bin >= lo && k * bin <= hi)
            s += p[k];
    return 2.0 * s / ((double)n * wp);
}

using tones::Db;

// A coefficient file in the converter's format, its checksum over the declared
// taps that are there.
inline void WriteCoefficients(const std::string& path, uint32_t up, uint32_t down, const std::vector<double>& taps,
                              uint32_t declaredTaps = UINT32_MAX)
{
    const uint32_t declared = declaredTaps == UINT32_MAX ? (uint32_t)taps.size() : declaredTaps;
    const uint32_t header[4] = {up, down, 0, declared};
    std::vector<unsigned char> file(16 + sizeof(double) * taps.size());
    std::memcpy(file.data(), header, 16);
    if (!taps.empty())
        std::memcpy(file.data() + 16, taps.data(), sizeof(double) * taps.size());
    QDspSrcSealCoefficients(file.data(), sizeof(double) * std::min<size_t>(declared, taps.size()));
    std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), (std::streamsize)file.size());
}

} // namespace srctest
