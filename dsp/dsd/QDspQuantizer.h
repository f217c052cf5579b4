#pragma once
#include <cstdint>

// Requantisation methods, by the code that configurations store.
enum
{
    QDSP_QUANTIZER_TPDF = 0,
    QDSP_QUANTIZER_POWR1 = 1,
    QDSP_QUANTIZER_POWR2 = 2,
    QDSP_QUANTIZER_POWR3 = 3,
    QDSP_QUANTIZER_TRUNCATE = 4,
    QDSP_QUANTIZER_COUNT = 5
};

// Results of QDspQuantizer::Init.
enum
{
    QDSP_QUANTIZER_INIT_OK = 0,
    QDSP_QUANTIZER_INIT_BAD_RATE = 1, // a noise-shaping type at a rate it has no filter for
    QDSP_QUANTIZER_INIT_BAD_TYPE = 2  // not a type above
};

// "TPDF", "POWr1", "POWr2", "POWr3", "Truncate"; "Invalid Quantizer" for any other code.
const char* QDspQuantizerName(unsigned type);

// Turns one channel of doubles (full scale +-1.0) into 32, 24, 20 or 16-bit integers,
// with the gain applied and TPDF dither, shaped dither (POWr1), error-feedback noise
// shaping (POWr2, POWr3) or plain truncation.
//
// Output words: 32-bit results fill an int; 24 and 20-bit results stand left-justified
// in an int (the form libsndfile's int writer takes); 16-bit results are shorts.
// out may be the very buffer of in: result i is written after sample i is read and
// never lies beyond it. The state carries over between calls, so consecutive blocks
// of a channel form one stream; only Init resets it. A NaN sample is taken as 0.
//
// Copies are complete (the coefficient pointers refer to constant tables).
class QDspQuantizer
{
public:
    QDspQuantizer();
    virtual ~QDspQuantizer() {}

    // A QDSP_QUANTIZER_INIT_ code: BAD_RATE for a noise-shaping type at a rate that is not
    // one of 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000. Draws two seeds.
    int Init(int sampleRate, unsigned type, float gain);

    // Do nothing before a successful Init.
    void Quantize32(int* out, const double* in, unsigned count);
    void Quantize24(int* out, const double* in, unsigned count);
    void Quantize20(int* out, const double* in, unsigned count);
    void Quantize16(short* out, const double* in, unsigned count);

    // Moves the state on as quantising count samples would, for the methods whose state does
    // not depend on the samples (TPDF, truncation), so that a copy can start mid-stream with
    // the same results; false, and nothing changed, for the others and before a successful Init.
    bool Skip(uint64_t count);

    // Feedback coefficients in use (POWr2, POWr3), 0 for the other methods.
    int GetOrder() const { return m_order; }

private:
    typedef void (QDspQuantizer::*IntKernel)(int*, const double*, unsigned);
    typedef void (QDspQuantizer::*ShortKernel)(short*, const double*, unsigned);

    void ClearState();

    template <int Bits, typename Out> void Tpdf(Out* out, const double* in, unsigned count);
    void TpdfQuantize32(int* out, const double* in, unsigned count);
    void TpdfQuantize24(int* out, const double* in, unsigned count);
    void TpdfQuantize20(int* out, const double* in, unsigned count);
    void TpdfQuantize16(short* out, const double* in, unsigned count);

    template <int Bits, typename Out> void Powr1(Out* out, const double* in, unsigned count);
    void Powr1Quantize32(int* out, const double* in, unsigned count);
    void Powr1Quantize24(int* out, const double* in, unsigned count);
    void Powr1Quantize20(int* out, const double* in, unsigned count);
    void Powr1Quantize16(short* out, const double* in, unsigned count);

    template <int Bits, typename Out> void Powr(Out* out, const double* in, unsigned count);
    void PowrQuantize32(int* out, const double* in, unsigned count);
    void PowrQuantize24(int* out, const double* in, unsigned count);
    void PowrQuantize20(int* out, const double* in, unsigned count);
    void PowrQuantize16(short* out, const double* in, unsigned count);

    void TruncateQuantize32(int* out, const double* in, unsigned count);
    void TruncateQuantize24(int* out, const double* in, unsigned count);
    void TruncateQuantize20(int* out, const double* in, unsigned count);
    void TruncateQuantize16(short* out, const double* in, unsigned count);

    unsigned m_type;
    uint32_t m_state1;
    uint32_t m_state2;
    // Past requantisation errors of POWr2/POWr3; POWr1 keeps its filter states h1, h2 in 0 and 1.
    double m_errors[9];
    int m_order;
    double m_shaped;   // POWr1 shaped-dither state s
    double m_feedback; // POWr2/POWr3: filtered error to subtract from the next sample
    int m_ringPos;
    const double* m_coefA; // POWr1 a; POWr2/POWr3 feedback coefficients
    const double* m_coefB;
    const double* m_coefC;
    float m_gain;
    IntKernel m_kernel32;
    IntKernel m_kernel24;
    IntKernel m_kernel20;
    ShortKernel m_kernel16;
};
