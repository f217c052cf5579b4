#pragma once
// Measurement helpers of the DSD conversion tests: a Kaiser-windowed DFT that fits a
// tone and sums the in-band power around it, DSD bit decoding, and small file writers.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dsdtest
{
typedef std::complex<double> Complex;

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

struct Analysis
{
    double amplitude;  // of the tone, in the signal's units
    double bandPower;  // mean square from 20 Hz to 20 kHz without the tone
};

// Measures a tone in x (a power-of-two count of samples at rate). Kaiser beta 20: its
// sidelobes lie far below every noise floor measured here, and its main lobe is about
// 6.4 bins wide on each side, so 10 bins around the tone are left out of the band sum.
inline Analysis Analyse(const std::vector<double>& x, double frequency, double rate)
{
    const size_t n = x.size();
    const double beta = 20.0, norm = BesselI0(beta);
    std::vector<Complex> z(n);
    double sumW = 0.0, sumW2 = 0.0;
    Complex tone = 0.0;
    const double omega = 2.0 * M_PI * frequency / rate;
    for (size_t i = 0; i < n; ++i)
    {
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        const double w = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        sumW += w;
        sumW2 += w * w;
        z[i] = w * x[i];
        tone += z[i] * std::polar(1.0, -omega * static_cast<double>(i));
    }
    Fft(z);
    const double binWidth = rate / static_cast<double>(n);
    const size_t toneBin = static_cast<size_t>(std::llround(frequency / binWidth));
    double power = 0.0;
    for (size_t k = static_cast<size_t>(std::ceil(20.0 / binWidth)); k <= static_cast<size_t>(20000.0 / binWidth); ++k)
        if (k + 10 < toneBin || k > toneBin + 10)
            power += std::norm(z[k]);
    return Analysis{2.0 * std::abs(tone) / sumW, 2.0 * power / (sumW2 * static_cast<double>(n))};
}

// count DSD samples from sample first of one channel of interleaved byte frames, as +1 / -1.
inline std::vector<double> DecodeBits(const std::vector<unsigned char>& frames, int channels, int channel,
                                      size_t first, size_t count)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t k = first + i;
        const unsigned char byte = frames[(k / 8) * channels + channel];
        x[i] = (byte >> (7 - k % 8)) & 1 ? 1.0 : -1.0;
    }
    return x;
}

inline std::vector<double> Sine(size_t count, double amplitude, double frequency, double rate)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
    return x;
}

inline double Db(double ratio) { return 20.0 * std::log10(ratio); }
inline double PowerDb(double ratio) { return 10.0 * std::log10(ratio); }

// Writes interleaved frames as a float WAV file; with timeReference >= 0 a bext chunk too.
inline bool WriteWav(const std::string& path, int rate, int channels, const std::vector<double>& interleaved,
                     int64_t timeReference = -1, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    if (timeReference >= 0)
    {
        SF_BROADCAST_INFO bext = {};
        std::snprintf(bext.description, sizeof bext.description, "test");
        bext.time_reference_low = static_cast<uint32_t>(timeReference & 0xFFFFFFFF);
        bext.time_reference_high = static_cast<uint32_t>(static_cast<uint64_t>(timeReference) >> 32);
        bext.version = 1;
        if (sf_command(f, SFC_SET_BROADCAST_INFO, &bext, sizeof bext) != SF_TRUE)
        {
            sf_close(f);
            return false;
        }
    }
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / channels);
    const bool ok = sf_writef_double(f, interleaved.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

// Reads a whole PCM file as interleaved doubles.
inline bool ReadPcm(const std::string& path, SF_INFO& info, std::vector<double>& interleaved)
{
    info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return false;
    interleaved.assign(static_cast<size_t>(info.frames) * info.channels, 0.0);
    const bool ok = sf_readf_double(f, interleaved.data(), info.frames) == info.frames;
    sf_close(f);
    return ok;
}

inline std::vector<double> Column(const std::vector<double>& interleaved, int channels, int channel, size_t first,
                                  size_t count)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = interleaved[(first + i) * channels + channel];
    return x;
}
}  // namespace dsdtest
