#pragma once
// Fuzz inputs reach the readers as real files: an anonymous in-memory file, named by its
// /proc/self/fd path, so the readers' own open, size and read paths are exercised.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Writes the bytes to a memory file, calls use(path) and returns what it returns.
template <typename Use> int WithMemFile(const char* name, const uint8_t* data, size_t size, Use use)
{
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        abort();
    for (size_t done = 0; done < size;)
    {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            abort();
        done += static_cast<size_t>(n);
    }
    const int result = use("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    return result;
}
