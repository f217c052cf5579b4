#pragma once
#include <cstdint>
#include <string>

#include "QDspDeltaSigmaBase.h"
#include "QDspScalarAudioBuffer.h"

// Results of QDspInterpolDs::Init; QDspInterpolDs::GetErrorText gives their texts.
enum QDspDsResult
{
    QDSP_DS_OK = 0,
    QDSP_DS_BAD_RATE = 1,  // neither 2822400 nor 5644800 Hz
    QDSP_DS_BAD_TYPE = 2,  // type above 2
    QDSP_DS_ROW_RATE = 3,  // the coefficient row does not carry the rate
    QDSP_DS_NO_MEMORY = 4, // the loop arrays could not be allocated
};

// Single-bit delta-sigma modulator for one channel at a DSD rate. The loop
// filter has order 6, 8 or 10 (type 0, 1, 2): integrator pairs with resonator
// feedback, the input fed in and the output bit fed back at every integrator.
// Its signal gain is the half gain: an input of 1.0 at gain 1.0 gives 50%
// modulation.
//
// Init resolves the options into one specialised per-sample loop; Process then
// runs it block after block, the loop state, bit history, dither generators,
// partial byte and level window running on across blocks. Process before a
// successful Init does nothing. Copies are complete: a copy continues the same
// stream, dither included.
class QDspInterpolDs : public QDspDeltaSigmaBase
{
public:
    enum
    {
        HISTORY_BITS = 28,
        POINT_SAMPLES = 65536
    };

    QDspInterpolDs();
    ~QDspInterpolDs() override {}

    // Starts the loop from rest for a new stream: type 0 to 2, rate 2822400 or
    // 5644800 Hz, gain a linear factor, new dither seeds from QDspRandomSeed.
    // stabilize switches tracking on, and the level history runs with tracking
    // and stabiliser whatever those two flags say. The stabiliser clears the
    // loop when the imbalance exceeds resetThreshold (28 or more: never).
    // Returns a QDSP_DS_ code. Codes 1 to 3 change nothing (a running modulator
    // runs on); after code 4 Process does nothing until an Init succeeds.
    int Init(int type, int rate, bool track, bool stabilize, bool dither, bool levels, double gain, int resetThreshold);
    // The text of a QDSP_DS_ code; "Unknown error (%i)." for any other code.
    static std::string GetErrorText(int code);

    void Process(char* out, const double* in, uint32_t count, int stride) override;

    // Lowest level a point records (1.25 x 2^-28 as a square, about -77.30 dB).
    static const double PEAK_SQUARE_FLOOR;

protected:
    typedef void (QDspInterpolDs::*Kernel)(char*, const double*, uint32_t, int);
    template <int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
    void Loop(char* out, const double* in, uint32_t count, int stride);
    // Loop compiled for the baseline and for the AVX2 level.
    template <int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
    void Run(char* out, const double* in, uint32_t count, int stride);
    template <int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS>
    void RunAvx2(char* out, const double* in, uint32_t count, int stride);
    template <bool AVX2, int N, bool DITHER, bool TRACK, bool STABILIZE, bool LEVELS> static Kernel KernelOf();
    template <int N, bool AVX2> Kernel ChooseKernel() const;
    void TakeLevelPoint();

    // The loop's fields, open to derived classes (and tests) for inspection.
    float m_halfGain = 0.0f;
    uint32_t m_ditherSeed1 = 0;
    uint32_t m_ditherSeed2 = 0;
    double m_ditherAmplitude = 0.0;
    int32_t m_order = 0;
    uint8_t m_bitHistory[HISTORY_BITS] = {};
    uint32_t m_historyPosition = 0;
    int32_t m_ones = 0;
    int32_t m_resetThreshold = 0;
    QDspScalarAudioBuffer<double> m_state;
    double m_quantiserValue = 0.0;
    uint8_t m_outputByte = 0;
    uint8_t m_bitMask = 128;
    QDspScalarAudioBuffer<double> m_a;
    QDspScalarAudioBuffer<double> m_b;
    QDspScalarAudioBuffer<double> m_g;
    uint32_t m_sampleCounter = 0;
    Kernel m_kernel = nullptr;
};
