#include "QDspQuantizer.h"

#include <cmath>
#include <cstring>

#include "QDspRandomSeed.h"

namespace
{
// Low rates are 44100 and 48000 Hz, high rates 88200 to 384000 Hz.
const double kPowr1LowA[2] = {1.564645, 0.7301};
const double kPowr1LowB[2] = {-0.411287, -0.25};
const double kPowr1HighA[2] = {2.234, 0.553};
const double kPowr1HighB[2] = {0.528, -0.273};
const double kPowr1C[1] = {0.0233};
const double kPowr2Low[5] = {1.45, -1.25, 0.67, -0.2, 0.06};
const double kPowr2High[3] = {2.065, -1.597, 0.445};
const double kPowr3Low[9] = {2.202739, -3.209792, 3.970114,  -4.403745, 3.667517,
                             -2.65633, 1.644083,  -0.767123, 0.117737};
const double kPowr3High[5] = {2.84847, -3.81317, 2.86369, -1.17808, 0.20538};

const double kTwoPow31 = 2147483648.0;
const double kTwoPowMinus31 = 1.0 / 2147483648.0;
const double kTwoPowMinus32 = 1.0 / 4294967296.0;

const uint32_t kLcgMul = 1664525u;
const uint32_t kLcgAdd = 1013904223u;

inline uint32_t Advance(uint32_t state)
{
    return kLcgMul * state + kLcgAdd;
}

// Advance applied count times, by squaring the affine step (all arithmetic modulo 2^32).
inline uint32_t AdvanceBy(uint32_t state, uint64_t count)
{
    uint32_t mul = kLcgMul, add = kLcgAdd;
    for (; count > 0; count >>= 1)
    {
        if (count & 1)
            state = mul * state + add;
        add = (mul + 1u) * add;
        mul = mul * mul;
    }
    return state;
}

// Round to nearest, ties to even, for |q| < 2^51 (the code range is far inside).
inline double RoundEven(double q)
{
    const double magic = 6755399441055744.0; // 1.5 * 2^52
    return (q + magic) - magic;
}

// The kernels may run in place over the caller's double buffer (int or short results
// written over doubles), so every access goes through memcpy, which aliases anything.
inline double LoadScaled(const double* in, unsigned i, double gain)
{
    double x;
    std::memcpy(&x, in + i, sizeof x);
    double gx = gain * x;
    return gx == gx ? gx : 0.0; // a NaN sample (or infinite gain on silence) is silence
}
inline void StoreInt(int* out, unsigned i, uint32_t word)
{
    std::memcpy(out + i, &word, sizeof word);
}
inline void StoreShort(short* out, unsigned i, int value)
{
    short s = static_cast<short>(value);
    std::memcpy(out + i, &s, sizeof s);
}

inline bool IsLowRate(int rate)
{
    return rate == 44100 || rate == 48000;
}
inline bool IsHighRate(int rate)
{
    return rate == 88200 || rate == 96000 || rate == 176400 || rate == 192000 || rate == 352800 || rate == 384000;
}

// Code range of a width, as doubles.
template <int Bits> struct Range
{
    static constexpr double kScale = static_cast<double>(1ull << (Bits - 1));
    static constexpr double kMax = kScale - 1.0;
    static constexpr double kMin = -kScale;
};

// The integer result of a width as it stands in the 32-bit word.
template <int Bits> inline uint32_t ToWord(int32_t q)
{
    return static_cast<uint32_t>(q) << (32 - Bits);
}

// A code of the width: left-justified in an int, or a short as it is.
template <int Bits> inline void StoreCode(int* out, unsigned i, int32_t code)
{
    StoreInt(out, i, ToWord<Bits>(code));
}
template <int Bits> inline void StoreCode(short* out, unsigned i, int32_t code)
{
    StoreShort(out, i, code);
}
} // namespace

const char* QDspQuantizerName(unsigned type)
{
    switch (type)
    {
    case QDSP_QUANTIZER_TPDF: return "TPDF";
    case QDSP_QUANTIZER_POWR1: return "POWr1";
    case QDSP_QUANTIZER_POWR2: return "POWr2";
    case QDSP_QUANTIZER_POWR3: return "POWr3";
    case QDSP_QUANTIZER_TRUNCATE: return "Truncate";
    default: return "Invalid Quantizer";
    }
}

QDspQuantizer::QDspQuantizer()
    : m_type(QDSP_QUANTIZER_COUNT), m_state1(0), m_state2(0), m_order(0), m_shaped(0.0), m_feedback(0.0), m_ringPos(0),
      m_coefA(nullptr), m_coefB(nullptr), m_coefC(nullptr), m_gain(1.0f), m_kernel32(nullptr), m_kernel24(nullptr),
      m_kernel20(nullptr), m_kernel16(nullptr)
{
    ClearState();
}

void QDspQuantizer::ClearState()
{
    for (double& e : m_errors)
        e = 0.0;
    m_shaped = 0.0;
    m_feedback = 0.0;
    m_ringPos = 0;
}

int QDspQuantizer::Init(int sampleRate, unsigned type, float gain)
{
    ClearState();
    m_order = 0;
    m_type = QDSP_QUANTIZER_COUNT;
    m_gain = gain;
    m_coefA = m_coefB = m_coefC = nullptr;
    m_kernel32 = m_kernel24 = m_kernel20 = nullptr;
    m_kernel16 = nullptr;
    if (type >= QDSP_QUANTIZER_COUNT)
        return QDSP_QUANTIZER_INIT_BAD_TYPE;

    const bool low = IsLowRate(sampleRate);
    const bool high = IsHighRate(sampleRate);
    if (type != QDSP_QUANTIZER_TPDF && type != QDSP_QUANTIZER_TRUNCATE && !low && !high)
        return QDSP_QUANTIZER_INIT_BAD_RATE;

    switch (type)
    {
    case QDSP_QUANTIZER_TPDF:
        m_kernel32 = &QDspQuantizer::TpdfQuantize32;
        m_kernel24 = &QDspQuantizer::TpdfQuantize24;
        m_kernel20 = &QDspQuantizer::TpdfQuantize20;
        m_kernel16 = &QDspQuantizer::TpdfQuantize16;
        break;
    case QDSP_QUANTIZER_POWR1:
        m_coefA = low ? kPowr1LowA : kPowr1HighA;
        m_coefB = low ? kPowr1LowB : kPowr1HighB;
        m_coefC = kPowr1C;
        m_kernel32 = &QDspQuantizer::Powr1Quantize32;
        m_kernel24 = &QDspQuantizer::Powr1Quantize24;
        m_kernel20 = &QDspQuantizer::Powr1Quantize20;
        m_kernel16 = &QDspQuantizer::Powr1Quantize16;
        break;
    case QDSP_QUANTIZER_POWR2:
    case QDSP_QUANTIZER_POWR3:
        if (type == QDSP_QUANTIZER_POWR2)
        {
            m_coefA = low ? kPowr2Low : kPowr2High;
            m_order = low ? 5 : 3;
        }
        else
        {
            m_coefA = low ? kPowr3Low : kPowr3High;
            m_order = low ? 9 : 5;
        }
        m_kernel32 = &QDspQuantizer::PowrQuantize32;
        m_kernel24 = &QDspQuantizer::PowrQuantize24;
        m_kernel20 = &QDspQuantizer::PowrQuantize20;
        m_kernel16 = &QDspQuantizer::PowrQuantize16;
        break;
    default:
        m_kernel32 = &QDspQuantizer::TruncateQuantize32;
        m_kernel24 = &QDspQuantizer::TruncateQuantize24;
        m_kernel20 = &QDspQuantizer::TruncateQuantize20;
        m_kernel16 = &QDspQuantizer::TruncateQuantize16;
        break;
    }
    m_state1 = QDspRandomSeed();
    m_state2 = QDspRandomSeed();
    ClearState();
    m_type = type;
    return QDSP_QUANTIZER_INIT_OK;
}

bool QDspQuantizer::Skip(uint64_t count)
{
    if (m_type == QDSP_QUANTIZER_TRUNCATE)
        return true;
    if (m_type != QDSP_QUANTIZER_TPDF)
        return false;
    m_state1 = AdvanceBy(m_state1, count);
    m_state2 = AdvanceBy(m_state2, count);
    return true;
}

void QDspQuantizer::Quantize32(int* out, const double* in, unsigned count)
{
    if (m_kernel32 && count > 0)
        (this->*m_kernel32)(out, in, count);
}

void QDspQuantizer::Quantize24(int* out, const double* in, unsigned count)
{
    if (m_kernel24 && count > 0)
        (this->*m_kernel24)(out, in, count);
}

void QDspQuantizer::Quantize20(int* out, const double* in, unsigned count)
{
    if (m_kernel20 && count > 0)
        (this->*m_kernel20)(out, in, count);
}

void QDspQuantizer::Quantize16(short* out, const double* in, unsigned count)
{
    if (m_kernel16 && count > 0)
        (this->*m_kernel16)(out, in, count);
}

// TPDF: v = g*x + (f1 + f2 - 3) * D with f1, f2 in [1, 2) from the generators' low 23 bits
// and D = 1 / (2^(w-1) - 1); the code is v * 2^(w-1) rounded to nearest, so that the error
// has zero mean, and clipped to the code range.
namespace
{
template <int Bits> inline int32_t TpdfCode(double gx, uint32_t s1, uint32_t s2, double d)
{
    uint32_t b1 = (s1 & 0x7FFFFFu) | 0x3F800000u;
    uint32_t b2 = (s2 & 0x7FFFFFu) | 0x3F800000u;
    float f1, f2;
    std::memcpy(&f1, &b1, sizeof f1);
    std::memcpy(&f2, &b2, sizeof f2);
    const double v = gx + ((static_cast<double>(f1) + static_cast<double>(f2)) - 3.0) * d;
    const double q = v * Range<Bits>::kScale;
    if (q >= Range<Bits>::kMax)
        return static_cast<int32_t>(Range<Bits>::kMax);
    if (q <= Range<Bits>::kMin)
        return static_cast<int32_t>(Range<Bits>::kMin);
    return static_cast<int32_t>(RoundEven(q));
}
} // namespace

template <int Bits, typename Out> void QDspQuantizer::Tpdf(Out* out, const double* in, unsigned count)
{
    const double d = 1.0 / Range<Bits>::kMax;
    const double g = m_gain;
    uint32_t s1 = m_state1, s2 = m_state2;
    for (unsigned i = 0; i < count; ++i)
    {
        double gx = LoadScaled(in, i, g);
        s1 = Advance(s1);
        s2 = Advance(s2);
        StoreCode<Bits>(out, i, TpdfCode<Bits>(gx, s1, s2, d));
    }
    m_state1 = s1;
    m_state2 = s2;
}

void QDspQuantizer::TpdfQuantize32(int* out, const double* in, unsigned count)
{
    Tpdf<32>(out, in, count);
}
void QDspQuantizer::TpdfQuantize24(int* out, const double* in, unsigned count)
{
    Tpdf<24>(out, in, count);
}
void QDspQuantizer::TpdfQuantize20(int* out, const double* in, unsigned count)
{
    Tpdf<20>(out, in, count);
}
void QDspQuantizer::TpdfQuantize16(short* out, const double* in, unsigned count)
{
    Tpdf<16>(out, in, count);
}

// POWr1: dither from the first generator, shaped by a second-order recursion with a soft
// limiter (states h1, h2 in m_errors[0], m_errors[1]); the sample plus the dither is
// clipped to the code range and rounded to nearest.
namespace
{
struct Powr1State
{
    double h1, h2, s;
    uint32_t state;
    double a0, a1, b0, b1, c0;

    // The shaped dither e for the next sample, in LSB.
    inline double Next()
    {
        state = Advance(state);
        double r = (static_cast<double>(state) - kTwoPow31) * kTwoPowMinus32;
        double e = r - s;
        double y = b0 * h1 + b1 * h2 + e;
        double t = a0 * y + a1 * h1;
        s = t - c0 * t * std::fabs(t);
        h2 = h1;
        h1 = y;
        return e;
    }
};
} // namespace

template <int Bits, typename Out> void QDspQuantizer::Powr1(Out* out, const double* in, unsigned count)
{
    Powr1State st{m_errors[0], m_errors[1], m_shaped,   m_state1,  m_coefA[0],
                  m_coefA[1],  m_coefB[0],  m_coefB[1], m_coefC[0]};
    const double g = m_gain;
    for (unsigned i = 0; i < count; ++i)
    {
        double gx = LoadScaled(in, i, g);
        double e = st.Next();
        double q = gx * Range<Bits>::kScale + e;
        if (q > Range<Bits>::kMax)
            q = Range<Bits>::kMax;
        else if (q < Range<Bits>::kMin)
            q = Range<Bits>::kMin;
        StoreCode<Bits>(out, i, static_cast<int32_t>(RoundEven(q)));
    }
    m_errors[0] = st.h1;
    m_errors[1] = st.h2;
    m_shaped = st.s;
    m_state1 = st.state;
}

void QDspQuantizer::Powr1Quantize32(int* out, const double* in, unsigned count)
{
    Powr1<32>(out, in, count);
}
void QDspQuantizer::Powr1Quantize24(int* out, const double* in, unsigned count)
{
    Powr1<24>(out, in, count);
}
void QDspQuantizer::Powr1Quantize20(int* out, const double* in, unsigned count)
{
    Powr1<20>(out, in, count);
}
void QDspQuantizer::Powr1Quantize16(short* out, const double* in, unsigned count)
{
    Powr1<16>(out, in, count);
}

// POWr2/POWr3: error feedback. The total error added to the signal is shaped by
// 1 - c[0] z^-1 - ... - c[order-1] z^-order; the TPDF dither sits inside the loop.
// The ring holds the last `order` errors; entry m_ringPos receives the newest.
template <int Bits, typename Out> void QDspQuantizer::Powr(Out* out, const double* in, unsigned count)
{
    // The input is clipped one 32-bit (or, for 16 bits, one 16-bit) step below full scale.
    const double vMax = Bits == 16 ? 1.0 - 1.0 / 32768.0 : 1.0 - kTwoPowMinus31;
    const double g = m_gain;
    const double* c = m_coefA;
    const int order = m_order;
    double* ring = m_errors;
    double f = m_feedback;
    int pos = m_ringPos;
    uint32_t s1 = m_state1, s2 = m_state2;
    for (unsigned i = 0; i < count; ++i)
    {
        double v = LoadScaled(in, i, g) - f;
        if (v < -1.0)
            v = -1.0;
        else if (v > vMax)
            v = vMax;
        s1 = Advance(s1);
        s2 = Advance(s2);
        double d = (static_cast<double>(s1) + static_cast<double>(s2)) * kTwoPowMinus32 - 1.0;
        double q = v * Range<Bits>::kScale + d;
        if (q > Range<Bits>::kMax)
            q = Range<Bits>::kMax;
        else if (q < Range<Bits>::kMin)
            q = Range<Bits>::kMin;
        const int32_t code = static_cast<int32_t>(RoundEven(q));
        StoreCode<Bits>(out, i, code);
        // Dividing by a power of two is exact: the error of the code as it is stored.
        ring[pos] = static_cast<double>(code) / Range<Bits>::kScale - v;
        double acc = c[0] * ring[pos];
        for (int j = 1, k = pos; j < order; ++j)
        {
            k = k == 0 ? order - 1 : k - 1;
            acc = acc + c[j] * ring[k];
        }
        f = acc;
        pos = pos + 1 == order ? 0 : pos + 1;
    }
    m_feedback = f;
    m_ringPos = pos;
    m_state1 = s1;
    m_state2 = s2;
}

void QDspQuantizer::PowrQuantize32(int* out, const double* in, unsigned count)
{
    Powr<32>(out, in, count);
}
void QDspQuantizer::PowrQuantize24(int* out, const double* in, unsigned count)
{
    Powr<24>(out, in, count);
}
void QDspQuantizer::PowrQuantize20(int* out, const double* in, unsigned count)
{
    Powr<20>(out, in, count);
}
void QDspQuantizer::PowrQuantize16(short* out, const double* in, unsigned count)
{
    Powr<16>(out, in, count);
}

// Truncate produces the full 32-bit word for 32, 24 and 20 bits alike; libsndfile drops
// the low bits when it stores the narrower format.
void QDspQuantizer::TruncateQuantize32(int* out, const double* in, unsigned count)
{
    const double g = m_gain;
    for (unsigned i = 0; i < count; ++i)
    {
        double v = LoadScaled(in, i, g) * kTwoPow31;
        int32_t r;
        if (v > 2147483647.0)
            r = INT32_MAX;
        else if (v < -kTwoPow31)
            r = INT32_MIN;
        else
            r = static_cast<int32_t>(v);
        StoreInt(out, i, static_cast<uint32_t>(r));
    }
}

void QDspQuantizer::TruncateQuantize24(int* out, const double* in, unsigned count)
{
    TruncateQuantize32(out, in, count);
}
void QDspQuantizer::TruncateQuantize20(int* out, const double* in, unsigned count)
{
    TruncateQuantize32(out, in, count);
}

void QDspQuantizer::TruncateQuantize16(short* out, const double* in, unsigned count)
{
    const double g = m_gain;
    for (unsigned i = 0; i < count; ++i)
    {
        double v = LoadScaled(in, i, g) * 32768.0;
        int r;
        if (v > 32767.0)
            r = 32767;
        else if (v < -32768.0)
            r = -32768;
        else
            r = static_cast<int>(v);
        StoreShort(out, i, r);
    }
}
