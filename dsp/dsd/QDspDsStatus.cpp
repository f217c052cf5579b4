#include "QDspDsStatus.h"

#include <cstring>

QDspDsStatus::QDspDsStatus()
    : m_capacity(GROWTH), m_inputLevels(GROWTH), m_modulationLevels(GROWTH), m_resets(GROWTH), m_pointCount(0)
{
    // A failed allocation leaves an array empty; the capacity must never claim more than every array holds.
    if (m_inputLevels.IsEmpty() || m_modulationLevels.IsEmpty() || m_resets.IsEmpty())
        m_capacity = 0;
}

namespace
{
template <typename T>
bool Grown(QDspScalarAudioBuffer<T>& array, uint32_t count, uint32_t used, QDspScalarAudioBuffer<T>& grown)
{
    if (!grown.Resize(count))
        return false;
    if (used > 0 && array.Data())
        std::memcpy(grown.Data(), array.Data(), sizeof(T) * used);
    return true;
}
} // namespace

bool QDspDsStatus::AddPoint(float inputLevel, float modulationLevel, int resets)
{
    if (m_pointCount >= m_capacity)
    {
        uint32_t count = m_capacity + GROWTH;
        QDspScalarAudioBuffer<float> inputs, modulations;
        QDspScalarAudioBuffer<int> counts;
        // All three new arrays exist before any old one is replaced.
        if (!Grown(m_inputLevels, count, m_pointCount, inputs) ||
            !Grown(m_modulationLevels, count, m_pointCount, modulations) ||
            !Grown(m_resets, count, m_pointCount, counts))
            return false;
        m_inputLevels = inputs;
        m_modulationLevels = modulations;
        m_resets = counts;
        // Assignment reallocates; should that fail, an array is left empty and holds nothing.
        uint32_t held = m_inputLevels.Count();
        if (m_modulationLevels.Count() < held)
            held = m_modulationLevels.Count();
        if (m_resets.Count() < held)
            held = m_resets.Count();
        m_capacity = held;
        if (m_pointCount > m_capacity)
            m_pointCount = m_capacity;
        if (m_pointCount >= m_capacity)
            return false;
    }
    m_inputLevels[m_pointCount] = inputLevel;
    m_modulationLevels[m_pointCount] = modulationLevel;
    m_resets[m_pointCount] = resets;
    ++m_pointCount;
    return true;
}
