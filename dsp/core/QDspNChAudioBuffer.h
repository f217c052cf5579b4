#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

#include "QDspAlignedAlloc.h"

// Several channels of equal length, each its own 16-byte aligned, zero-filled array.
//
// Resize always starts afresh (contents never survive), in the memory it has when the shape
// is unchanged. A failed allocation leaves the buffer empty (0 channels, 0 frames) and Resize
// returns false.
template <typename T> class QDspNChAudioBuffer
{
public:
    QDspNChAudioBuffer() {}
    QDspNChAudioBuffer(const QDspNChAudioBuffer& other) { CopyFrom(other); }
    QDspNChAudioBuffer& operator=(const QDspNChAudioBuffer& other)
    {
        if (this == &other)
            return *this;
        if (!other.m_channels)
            Release();
        else
            CopyFrom(other);
        return *this;
    }
    virtual ~QDspNChAudioBuffer() { Release(); }

    bool Resize(int32_t channels, uint64_t frames)
    {
        // The same shape again (the next job of a batch) keeps the memory: no fresh pages to fault in.
        if (m_channels && channels == m_channelCount && frames == m_frames && channels > 0)
        {
            for (int32_t c = 0; c < channels; ++c)
                std::memset(static_cast<void*>(m_channels[c]), 0, sizeof(T) * (size_t)frames);
            return true;
        }
        Release();
        if (channels < 0 || frames > SIZE_MAX / sizeof(T))
            return false;
        void* table = QDspAlignedAlloc(sizeof(T*) * (size_t)(channels > 0 ? channels : 1), 16);
        if (!table)
            return false;
        m_channels = static_cast<T**>(table);
        std::memset(m_channels, 0, sizeof(T*) * (size_t)channels);
        m_channelCount = channels;
        size_t bytes = sizeof(T) * (size_t)frames;
        for (int32_t c = 0; c < channels; ++c)
        {
            m_channels[c] = static_cast<T*>(QDspAlignedAlloc(bytes > 0 ? bytes : 1, 16));
            if (!m_channels[c])
            {
                Release();
                return false;
            }
            std::memset(static_cast<void*>(m_channels[c]), 0, bytes);
        }
        m_frames = frames;
        return true;
    }

    T* Channel(int32_t c) { return m_channels[c]; }
    const T* Channel(int32_t c) const { return m_channels[c]; }
    T** Channels() { return m_channels; }
    int32_t ChannelCount() const { return m_channelCount; }
    uint64_t Frames() const { return m_frames; }
    bool IsEmpty() const { return m_channels == nullptr; }

    // Exchanges the two buffers' contents and shapes, without copying.
    void Swap(QDspNChAudioBuffer& other)
    {
        std::swap(m_channels, other.m_channels);
        std::swap(m_channelCount, other.m_channelCount);
        std::swap(m_frames, other.m_frames);
    }

    void Clear()
    {
        for (int32_t c = 0; c < m_channelCount; ++c)
            std::memset(static_cast<void*>(m_channels[c]), 0, sizeof(T) * (size_t)m_frames);
    }

private:
    void CopyFrom(const QDspNChAudioBuffer& other)
    {
        if (!other.m_channels || !Resize(other.m_channelCount, other.m_frames))
            return;
        for (int32_t c = 0; c < m_channelCount; ++c)
            std::memcpy(static_cast<void*>(m_channels[c]), other.m_channels[c], sizeof(T) * (size_t)m_frames);
    }
    void Release()
    {
        if (m_channels)
        {
            for (int32_t c = 0; c < m_channelCount; ++c)
                if (m_channels[c])
                    QDspAlignedFree(m_channels[c]);
            QDspAlignedFree(m_channels);
        }
        m_channels = nullptr;
        m_channelCount = 0;
        m_frames = 0;
    }

    T** m_channels = nullptr;
    int32_t m_channelCount = 0;
    uint64_t m_frames = 0;
};
