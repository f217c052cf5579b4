#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSrcKernels.h"

// The decimation kernel of a stage (L = 1, M > 1): M inputs in, one output
// out. The ring of N + 1 (a zero spare slot last) runs forwards; after an
// output's M inputs the ring position holds the oldest of its N samples, and
// h[0] meets it, h[N - 1] the newest.
//
// Summation order: output = lane 0 + lane 1 of QDspPairDot over the ring,
// lane 0 the even ring positions and lane 1 the odd ones, each from the
// oldest sample on. For N odd the parity of a term flips where the ring wraps,
// so outputs split differently; outputs a period of N / gcd(N, M) apart split
// alike. The fast path therefore runs tiles whose lanes lie a multiple of that
// period apart, with no masks, and the few outputs after the last whole tile
// with a mask per output.
class QDspSrcDecimator
{
public:
    virtual ~QDspSrcDecimator() {}

    static uint64_t TableSize(uint32_t L, uint32_t M, uint32_t N);

    // h: the N taps. The tile layout is sized for the kernels' level. A QDspSrcStageResult.
    int Init(const double* h, uint32_t M, uint32_t N, const QDspSrcKernels& kernels);

    void Reference(double* out, const double* in, uint32_t inFrames);
    // False when it cannot run (N <= M); the reference runs then.
    bool Fast(double* out, const double* in, uint32_t inFrames, const QDspSrcKernels& kernels);

private:
    // Sample n of the call's sequence: the N - M older samples, then the input.
    // Writes m_headLanes for the first tile, which one thread alone fills.
    void FillTile(double* z, uint64_t first, const double* in, const QDspSrcKernels& kernels);
    void Masked(double* out, const double* in, uint32_t from, uint32_t to, const QDspSrcKernels& kernels);

    uint32_t m_down = 0;
    uint32_t m_taps = 0;
    uint32_t m_ringPos = 0;
    std::shared_ptr<QDspNChAudioBuffer<double>> m_coefPair; // made by Init, then shared by copies
    QDspScalarAudioBuffer<double> m_ring;
    uint32_t m_tileOutputs = 0;                // S, outputs per tile lane; 0 for no tiles
    uint32_t m_tileLanes = 0;                  // lanes the tile was sized for
    QDspScalarAudioBuffer<double> m_history;   // the N - M older samples of the call
    QDspScalarAudioBuffer<double> m_headLanes; // the first tile's lanes that reach into them
    uint64_t m_tileDoubles = 0;                // scratch a tile's interleaved rows take
    QDspScalarAudioBuffer<double> m_streams;   // the masked outputs' samples, split by n mod M
    std::vector<double*> m_streamPointers;     // filled per call, so copies never share them
};
