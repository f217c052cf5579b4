#pragma once
#include <cstdint>

#include "QDspScalarAudioBuffer.h"

// The level history points of one modulator that its caller has not collected
// yet: point i holds the input level (dB), the modulation level (dB) and the
// stabiliser resets of one 65536-sample stretch. The caller reads the first
// m_pointCount entries after a block and then clears the count.
class QDspDsStatus
{
public:
    enum
    {
        GROWTH = 128
    };

    QDspDsStatus();
    virtual ~QDspDsStatus() {}

    // Stores a point at m_pointCount; when the arrays are full they first grow
    // by GROWTH entries, keeping their contents. False when that growth failed:
    // the point is dropped and the stored points are unchanged.
    bool AddPoint(float inputLevel, float modulationLevel, int resets);

    uint32_t m_capacity;
    QDspScalarAudioBuffer<float> m_inputLevels;
    QDspScalarAudioBuffer<float> m_modulationLevels;
    QDspScalarAudioBuffer<int> m_resets;
    uint32_t m_pointCount;
};
