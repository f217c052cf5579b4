#pragma once
#include <cstdint>
#include <cstring>

#include "QDspAlignedAlloc.h"

// One channel of elements, 16-byte aligned and zero-filled.
//
// A failed allocation leaves the buffer empty (Data() null, Count() 0) and
// Resize returns false, so callers can fail their job instead of writing
// through null.
// A copy cannot report: the calling thread's count of failed buffer allocations, read before
// and after copies, tells whether every copy is whole.
inline uint64_t& QDspBufferFailuresOnThread()
{
    static thread_local uint64_t failures = 0;
    return failures;
}

template <typename T> class QDspScalarAudioBuffer
{
public:
    QDspScalarAudioBuffer() {}
    explicit QDspScalarAudioBuffer(uint32_t count)
    {
        if (count > 0)
            Allocate(count);
    }
    QDspScalarAudioBuffer(const QDspScalarAudioBuffer& other)
    {
        if (other.m_data && Allocate(other.m_count))
            std::memcpy(static_cast<void*>(m_data), other.m_data, sizeof(T) * m_count);
    }
    QDspScalarAudioBuffer& operator=(const QDspScalarAudioBuffer& other)
    {
        if (this == &other)
            return *this;
        if (!other.m_data)
        {
            Release();
            return *this;
        }
        if (!m_data || m_count != other.m_count)
        {
            Release();
            if (!Allocate(other.m_count))
                return *this;
        }
        std::memcpy(static_cast<void*>(m_data), other.m_data, sizeof(T) * m_count);
        return *this;
    }
    // Moves take no memory: a vector that grows moves its buffers instead of copying them,
    // where a copy could fail and leave a buffer empty that its owner had checked.
    QDspScalarAudioBuffer(QDspScalarAudioBuffer&& other) noexcept : m_data(other.m_data), m_count(other.m_count)
    {
        other.m_data = nullptr;
        other.m_count = 0;
    }
    QDspScalarAudioBuffer& operator=(QDspScalarAudioBuffer&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_data = other.m_data;
            m_count = other.m_count;
            other.m_data = nullptr;
            other.m_count = 0;
        }
        return *this;
    }
    virtual ~QDspScalarAudioBuffer() { Release(); }

    // Keeps the contents when the count is unchanged; otherwise a new zero-filled array.
    bool Resize(uint32_t count)
    {
        if (m_data && count == m_count)
            return true;
        Release();
        return Allocate(count);
    }

    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    uint32_t Count() const { return m_count; }
    bool IsEmpty() const { return m_data == nullptr; }
    T& operator[](uint32_t i) { return m_data[i]; }
    const T& operator[](uint32_t i) const { return m_data[i]; }

    void Clear()
    {
        if (m_data)
            std::memset(static_cast<void*>(m_data), 0, sizeof(T) * m_count);
    }

private:
    bool Allocate(uint32_t count)
    {
        // A count of 0 still yields a valid minimal block.
        size_t bytes = sizeof(T) * (size_t)count;
        m_data = static_cast<T*>(QDspAlignedAlloc(bytes > 0 ? bytes : 1, 16));
        if (!m_data)
        {
            m_count = 0;
            ++QDspBufferFailuresOnThread();
            return false;
        }
        std::memset(static_cast<void*>(m_data), 0, bytes);
        m_count = count;
        return true;
    }
    void Release()
    {
        if (m_data)
            QDspAlignedFree(m_data);
        m_data = nullptr;
        m_count = 0;
    }

    T* m_data = nullptr;
    uint32_t m_count = 0;
};
