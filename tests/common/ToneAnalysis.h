#pragma once
// Spectral measurement of tones in generated signals: decibels, a radix-2 FFT, a
// Kaiser-windowed tone fit with the in-band power around it, and DSD bit decoding to +1 / -1.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace tones
{
typedef std::complex<double> Complex;

// Decibels of an amplitude ratio and of a power ratio; a ratio of 0 gives -600 dB, not -inf.
inline double Db(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1e-30));
}
inline double PowerDb(double ratio)
{
    return 10.0 * std::log10(std::max(ratio, 1e-60));
}

// In place; the size is a power of two.
inline void Fft(std::vector<Complex>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    std::vector<Complex> twiddle(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        twiddle[k] = std::polar(1.0, -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n));
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const size_t step = n / len;
        for (size_t i = 0; i < n; i += len)
            for (size_t j = 0; j < len / 2; ++j)
            {
                Complex u = a[i + j], v = a[i + j + len / 2] * twiddle[j * step];
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
            }
    }
}

// Spectrum bins 0 .. n/2 - 1 of a real signal of even length n, through one complex FFT of n/2.
inline std::vector<Complex> RealSpectrum(const std::vector<double>& x)
{
    const size_t n = x.size(), h = n / 2;
    std::vector<Complex> z(h);
    for (size_t k = 0; k < h; ++k)
        z[k] = Complex(x[2 * k], x[2 * k + 1]);
    Fft(z);
    std::vector<Complex> spectrum(h);
    for (size_t k = 0; k < h; ++k)
    {
        Complex zk = z[k], zc = std::conj(z[(h - k) % h]);
        Complex even = 0.5 * (zk + zc), odd = Complex(0.0, -0.5) * (zk - zc);
        spectrum[k] = even + std::polar(1.0, -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n)) * odd;
    }
    return spectrum;
}

inline double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 500; ++k)
    {
        term *= (x / 2.0) / k;
        sum += term * term;
        if (term * term < 1e-18 * sum)
            break;
    }
    return sum;
}

struct KaiserTone
{
    double amplitude = 0.0; // of the tone, in the signal's units
    double bandPower = 0.0; // mean square from 20 Hz to 20 kHz without the tone
    size_t bins = 0;        // bins in that band sum
    double sumW2 = 0.0;     // the window's sum of squares
};

// Measures a tone in the n samples sample(i) (n a power of two) at rate; visit(i, w) sees every
// window value. Kaiser beta 20: its sidelobes lie far below every noise floor measured here, and
// its main lobe is about 6.4 bins wide on each side, so 10 bins around the tone are left out of
// the band sum.
template <class Sample, class Visit>
KaiserTone MeasureKaiserTone(size_t n, Sample sample, double frequency, double rate, Visit visit)
{
    const double beta = 20.0, norm = BesselI0(beta);
    std::vector<double> windowed(n);
    double sumW = 0.0;
    KaiserTone t;
    Complex tone = 0.0;
    const double omega = 2.0 * M_PI * frequency / rate;
    for (size_t i = 0; i < n; ++i)
    {
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        const double w = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        sumW += w;
        t.sumW2 += w * w;
        windowed[i] = w * sample(i);
        tone += windowed[i] * std::polar(1.0, -omega * static_cast<double>(i));
        visit(i, w);
    }
    const std::vector<Complex> spectrum = RealSpectrum(windowed);
    const double binWidth = rate / static_cast<double>(n);
    const size_t toneBin = static_cast<size_t>(std::llround(frequency / binWidth));
    double power = 0.0;
    for (size_t k = static_cast<size_t>(std::ceil(20.0 / binWidth)); k <= static_cast<size_t>(20000.0 / binWidth); ++k)
        if (k + 10 < toneBin || k > toneBin + 10)
        {
            power += std::norm(spectrum[k]);
            ++t.bins;
        }
    t.amplitude = 2.0 * std::abs(tone) / sumW;
    t.bandPower = 2.0 * power / (t.sumW2 * static_cast<double>(n));
    return t;
}

template <class Sample> KaiserTone MeasureKaiserTone(size_t n, Sample sample, double frequency, double rate)
{
    return MeasureKaiserTone(n, sample, frequency, rate, [](size_t, double) {});
}

// DSD sample k of one channel of interleaved byte frames (most significant bit first), as +1 / -1.
inline double DsdBit(const unsigned char* frames, int channels, int channel, size_t k)
{
    return (frames[(k / 8) * static_cast<size_t>(channels) + static_cast<size_t>(channel)] >> (7 - k % 8)) & 1 ? 1.0
                                                                                                               : -1.0;
}

inline std::vector<double> Sine(size_t count, double amplitude, double frequency, double rate)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
    return x;
}
} // namespace tones
