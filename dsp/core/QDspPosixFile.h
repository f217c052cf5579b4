#pragma once
#include <cstddef>
#include <cstdint>

// One file descriptor with 64-bit offsets. Every call reports 0 on success or
// the errno of the failure; short transfers are looped until done, and a write
// that makes no progress counts as ENOSPC. The object caches its offset, so
// Tell never fails. Not copyable: exactly one object closes a descriptor.
class QDspPosixFile
{
public:
    enum
    {
        SEEK_FROM_START = 0,
        SEEK_FROM_CURRENT = 1,
        SEEK_FROM_END = 2
    };

    QDspPosixFile() = default;
    ~QDspPosixFile();
    QDspPosixFile(const QDspPosixFile&) = delete;
    QDspPosixFile& operator=(const QDspPosixFile&) = delete;

    // An existing regular file, read only. A directory, FIFO or device gives ENODEV.
    int OpenRead(const char* path);
    // Created or emptied, read and write.
    int Create(const char* path);
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor is released whatever the result.
    int Close();

    // Up to bytes; *got tells how many arrived (fewer only at the end of the file or on failure).
    int Read(void* data, size_t bytes, size_t* got);
    // All bytes or a failure; the end of the file before them gives EIO.
    int ReadExact(void* data, size_t bytes);
    int Write(const void* data, size_t bytes);
    // Any origin other than start and end counts as the current position.
    int Seek(int64_t offset, int origin, uint64_t* newPosition = nullptr);
    int SeekTo(uint64_t position);
    uint64_t Tell() const { return m_position; }
    int GetSize(uint64_t* size) const;
    // Sets the end of the file; the offset stays where it was.
    int TruncateAt(uint64_t length);

private:
    int m_fd = -1;
    uint64_t m_position = 0;
};
