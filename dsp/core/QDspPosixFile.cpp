/*
 * Wraps a POSIX descriptor so that callers see whole transfers and errno values instead of partial
 * counts and -1. OpenRead or Create must succeed before anything else works; until then, and after
 * Close, the calls that need a descriptor return EBADF. Both open calls close the earlier file
 * first, even if the new open then fails. Read, Write and Seek keep m_position in step with the
 * kernel's offset, which holds only while nothing else moves that offset.
 */
#include "QDspPosixFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// read and write move at most this much per call on Linux anyway.
const size_t kMaxTransfer = 1u << 30;

int LastError()
{
    // A failure with errno 0 would otherwise be returned as 0, which callers take for success.
    return errno ? errno : EIO;
}
} // namespace

QDspPosixFile::~QDspPosixFile()
{
    Close();
}

int QDspPosixFile::OpenRead(const char* path)
{
    Close();
    if (!path)
        return EINVAL;
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a FIFO must not block the open
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    // The check runs on the open descriptor, not the path, so it judges the very file that will be
    // read, even if the name is replaced meanwhile.
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = LastError();
    else if (!S_ISREG(st.st_mode))
        err = ENODEV;
    else
    {
        // O_NONBLOCK was wanted only for the open; the other status flags are kept.
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            err = LastError();
    }
    if (err)
    {
        close(fd);
        return err;
    }
    // The members are set only after every check has passed, so a failed call leaves the object
    // closed.
    m_fd = fd;
    m_position = 0;
    return 0;
}

int QDspPosixFile::Create(const char* path)
{
    Close();
    if (!path)
        return EINVAL;
    int fd;
    do
        fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    m_fd = fd;
    m_position = 0;
    return 0;
}

int QDspPosixFile::Close()
{
    if (m_fd < 0)
        return 0;
    int fd = m_fd;
    // Cleared before the close, so that a failed close cannot lead the destructor to close the
    // same number again, which another thread may have been given by then.
    m_fd = -1;
    m_position = 0;
    // Never retried after EINTR: on Linux the descriptor is gone either way.
    return close(fd) == 0 ? 0 : LastError();
}

int QDspPosixFile::Read(void* data, size_t bytes, size_t* got)
{
    size_t done = 0;
    int result = 0;
    if (m_fd < 0)
        result = EBADF;
    char* p = static_cast<char*>(data);
    while (!result && done < bytes)
    {
        // A request for 2.5 GiB goes out as 1 GiB, 1 GiB and 0.5 GiB if each call is filled; a
        // short read just makes the next round start at the new done.
        size_t chunk = bytes - done < kMaxTransfer ? bytes - done : kMaxTransfer;
        ssize_t n = read(m_fd, p + done, chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            result = LastError();
        }
        else if (n == 0)
            break;
        else
        {
            done += static_cast<size_t>(n);
            m_position += static_cast<uint64_t>(n);
        }
    }
    // Set on failure too: bytes that arrived before an error are counted and m_position includes
    // them. The end of the file is no error here, so only this count shows it.
    if (got)
        *got = done;
    return result;
}

int QDspPosixFile::ReadExact(void* data, size_t bytes)
{
    size_t got = 0;
    int result = Read(data, bytes, &got);
    if (result)
        return result;
    return got == bytes ? 0 : EIO;
}

int QDspPosixFile::Write(const void* data, size_t bytes)
{
    if (m_fd < 0)
        return EBADF;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < bytes)
    {
        size_t chunk = bytes - done < kMaxTransfer ? bytes - done : kMaxTransfer;
        ssize_t n = write(m_fd, p + done, chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        // Without this exit, a write that keeps returning 0 would loop for ever.
        if (n == 0)
            return ENOSPC;
        done += static_cast<size_t>(n);
        m_position += static_cast<uint64_t>(n);
    }
    return 0;
}

int QDspPosixFile::Seek(int64_t offset, int origin, uint64_t* newPosition)
{
    if (m_fd < 0)
        return EBADF;
    int whence = origin == SEEK_FROM_START ? SEEK_SET : origin == SEEK_FROM_END ? SEEK_END : SEEK_CUR;
    off_t at = lseek(m_fd, static_cast<off_t>(offset), whence);
    if (at < 0)
        return LastError();
    // Taken from lseek's result, not computed, since only the kernel knows where an offset from
    // the end lands.
    m_position = static_cast<uint64_t>(at);
    if (newPosition)
        *newPosition = m_position;
    return 0;
}

int QDspPosixFile::SeekTo(uint64_t position)
{
    // A larger value would turn negative in the cast to int64_t.
    if (position > static_cast<uint64_t>(INT64_MAX))
        return EOVERFLOW;
    return Seek(static_cast<int64_t>(position), SEEK_FROM_START);
}

int QDspPosixFile::GetSize(uint64_t* size) const
{
    if (m_fd < 0)
        return EBADF;
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return LastError();
    *size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return 0;
}

int QDspPosixFile::TruncateAt(uint64_t length)
{
    if (m_fd < 0)
        return EBADF;
    if (length > static_cast<uint64_t>(INT64_MAX))
        return EOVERFLOW;
    int r;
    do
        r = ftruncate(m_fd, static_cast<off_t>(length));
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : LastError();
}
