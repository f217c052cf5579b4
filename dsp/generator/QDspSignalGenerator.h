#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QDspDffFile.h"
#include "QDspInterpolDs.h"
#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSink.h"

// Writes a test file that holds the same sine on every channel: a PCM file through the sink, or
// a DSDIFF file of the sine run through one delta-sigma modulator per channel. Init opens the
// target under a temporary name beside its own; the caller then calls Step block after block,
// showing GetBlocksDone() / GetBlockCount() as progress, and finally Close, which finishes the
// file and gives it its name, or Discard, which removes it: a run cut short leaves whatever the
// name held before. Destroying a generator that is not closed discards its file.
//
// Lengths: the PCM file holds the length rounded up to whole blocks, the DSD file the length
// rounded down to whole blocks; neither is cut. A negative or non-finite length gives no blocks.
// A write that fails stops the generation: Step returns false and HasFailed tells why.
// Runs on its caller's thread and holds no lock.
class QDspSignalGenerator
{
public:
    enum
    {
        SIGGEN_OK = 0,
        SIGGEN_NO_SINK = 1,
        SIGGEN_NO_DFF = 2,
        SIGGEN_NO_MODULATOR = 3,
        SIGGEN_BLOCK_TOO_SMALL = 4
    };
    // The most channels a DSD target takes: the standard channel IDs end there.
    enum
    {
        MAX_DSD_CHANNELS = 1000
    };

    QDspSignalGenerator();
    QDspSignalGenerator(const QDspSignalGenerator&) = delete;
    QDspSignalGenerator& operator=(const QDspSignalGenerator&) = delete;
    virtual ~QDspSignalGenerator();

    // Sine of amplitude (linear, 1.0 full scale) on every channel of format, through a sink with
    // TPDF requantisation and gain 1.0. 0, 1 (the sink could not be opened) or 4 (blockFrames < 1).
    int InitPcm(const char* path, const QDspSinkFormat& format, double frequency, double lengthSeconds,
                double amplitude, int blockFrames);
    // blockFrames is rounded down to a multiple of 8. 0, 2 (the DSDIFF file could not be created,
    // or channels outside 1 to MAX_DSD_CHANNELS), 3 (a modulator refused its settings; no file is
    // created) or 4 (fewer than 8 block frames).
    int InitDsd(int modulatorType, const char* path, int dsdRate, double frequency, double lengthSeconds, int channels,
                double amplitude, int blockFrames);

    // The block steps. False, writing nothing, once every block is written or after a failure.
    bool GeneratePcmBlock();
    bool GenerateDsdBlock();
    // The step the last successful Init chose; false without one.
    bool HasStep() const { return m_step != nullptr; }
    bool Step() { return m_step ? (this->*m_step)() : false; }

    uint64_t GetBlocksDone() const { return m_blocksDone; }
    uint64_t GetBlockCount() const { return m_blockCount; }
    // A block that could not be written, or a file that could not be finished.
    bool HasFailed() const { return m_failed; }

    // Finishes and closes the target. False when it failed, or when a write had failed before.
    bool Close();
    // Removes the unfinished target; an earlier file of its name stays as it was.
    void Discard();
    // Every block is written and none failed: what Close should finish.
    bool IsComplete() const { return !m_failed && m_blocksDone >= m_blockCount; }

    // One static text that the next call overwrites.
    static const std::string& GetErrorText(int code);

private:
    typedef bool (QDspSignalGenerator::*BlockStep)();

    BlockStep m_step = nullptr;
    QDspNChAudioBuffer<double> m_samples;
    uint64_t m_blockCount = 0;
    uint64_t m_blocksDone = 0;
    uint32_t m_blockFrames = 0;
    double m_amplitude = 0.0;
    double m_frequency = 0.0;
    bool m_failed = false;
    bool m_closed = true;
    QDspSinkFormat m_format;
    QDspSink m_sink;
    QDspDffFile m_dff;
    std::vector<QDspInterpolDs> m_modulators;
    QDspNChAudioBuffer<char> m_dsdBytes;
    QDspScalarAudioBuffer<char> m_interleaved;
};
