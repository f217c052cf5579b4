/*
 * Finds an ID3 tag in a block of bytes and appends one to a closed sound file. Find tries a tag at
 * the very start, then lets Container name the file type and steps from chunk to chunk;
 * ReadFromFile runs it over an open descriptor through FileBytes and copies out what it located.
 * AttachToFile uses the same Container result to demand a complete file, then writes the chunk at
 * the end and the new size in the header, in that order. The container kind decides byte order,
 * chunk name and the place of the size field.
 */
#include "QDspId3.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <sndfile.h>

namespace
{
// A walk over a container's chunks stops here: each step advances at least 8 bytes,
// this only bounds the work a hostile file can cause.
const unsigned kMaxChunks = 1u << 16;

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint32_t Be32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[0]) << 24;
}
uint64_t Le64(const unsigned char* p)
{
    return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}
void PutLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutBe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[3 - i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutLe64(unsigned char* p, uint64_t v)
{
    PutLe32(p, static_cast<uint32_t>(v));
    PutLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

bool Is(const unsigned char* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

enum Kind
{
    KIND_NONE,
    KIND_RIFF,
    KIND_RF64,
    KIND_AIFF
};

// The container at the start of the bytes, with the end its header declares (not
// bounded by the bytes there) and, for RF64, the data size from the ds64 chunk.
Kind Container(const QDspId3::Bytes& bytes, uint64_t& declaredEnd, uint64_t& rf64Data)
{
    unsigned char h[12];
    if (!bytes.Read(0, h, sizeof h))
        return KIND_NONE;
    Kind kind = KIND_NONE;
    uint64_t declared = 0;
    if (Is(h, "RIFF") && Is(h + 8, "WAVE"))
    {
        kind = KIND_RIFF;
        declared = Le32(h + 4);
    }
    else if (Is(h, "FORM") && (Is(h + 8, "AIFF") || Is(h + 8, "AIFC")))
    {
        kind = KIND_AIFF;
        declared = Be32(h + 4);
    }
    else if (Is(h, "RF64") && Is(h + 8, "WAVE"))
    {
        unsigned char ds[8 + 16];
        // ds64 must come straight after the 12-byte header; its body opens with the 64-bit RIFF
        // size at file offset 20, followed by the data size at 28.
        if (!bytes.Read(12, ds, sizeof ds) || !Is(ds, "ds64") || Le32(ds + 4) < 16)
            return KIND_NONE;
        kind = KIND_RF64;
        declared = Le64(ds + 8);
        rf64Data = Le64(ds + 16);
    }
    else
        return KIND_NONE;
    // The declared size leaves out the first 8 bytes: 36 means an end at 44. A 64-bit size near
    // the maximum is capped instead of wrapping to a small end.
    declaredEnd = declared <= UINT64_MAX - 8 ? 8 + declared : UINT64_MAX;
    return kind;
}

bool IsTagChunk(Kind kind, const unsigned char* id)
{
    return Is(id, "ID3 ") || (kind != KIND_AIFF && Is(id, "id3 "));
}

// Tells three cases apart: true with the tag's place, false with present set for a valid header
// whose tag does not fit, and false with present clear when there is no tag header. Find goes on
// to the container only in the last case.
bool FindLeading(const QDspId3::Bytes& bytes, uint64_t& offset, uint32_t& size, bool& present)
{
    unsigned char h[10];
    present = false;
    if (!bytes.Read(0, h, sizeof h) || !(h[0] == 'I' && h[1] == 'D' && h[2] == '3'))
        return false;
    // Each size byte carries 7 bits, so a set top bit means this is no tag header.
    if (h[3] < 2 || h[3] > 4 || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
        return false;
    present = true;
    // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257; with the 10-byte header the total is 267, or
    // 277 when a version 4 tag has a footer.
    uint64_t body =
        static_cast<uint64_t>(h[6]) << 21 | static_cast<uint64_t>(h[7]) << 14 | static_cast<uint64_t>(h[8]) << 7 | h[9];
    uint64_t total = 10 + body + (h[3] == 4 && (h[5] & 0x10) ? 10 : 0);
    if (total > bytes.Size() || total > QDspId3::kMaxTagBytes)
        return false;
    offset = 0;
    size = static_cast<uint32_t>(total);
    return true;
}
} // namespace

bool QDspId3::Find(const Bytes& bytes, uint64_t& offset, uint32_t& size)
{
    bool leading = false;
    if (FindLeading(bytes, offset, size, leading))
        return true;
    if (leading)
        return false; // a tag that does not fit: the container behind it is not ours to guess

    uint64_t end = 0, rf64Data = 0;
    const Kind kind = Container(bytes, end, rf64Data);
    if (kind == KIND_NONE)
        return false;
    // Bounded by the bytes there, not by the declared size: a WAVE file past 4 GB
    // declares too little, and chunks behind its data are still top-level.
    end = bytes.Size();
    const bool big = kind == KIND_AIFF;
    uint64_t pos = 12;
    for (unsigned n = 0; n < kMaxChunks && end >= 8 && pos <= end - 8; ++n)
    {
        unsigned char h[8];
        if (!bytes.Read(pos, h, sizeof h))
            return false;
        uint64_t payload = big ? Be32(h + 4) : Le32(h + 4);
        if (kind == KIND_RF64 && payload == 0xFFFFFFFFu)
        {
            if (!Is(h, "data"))
                return false; // sizes in the ds64 table: not walked
            payload = rf64Data;
        }
        const uint64_t room = end - pos - 8;
        if (IsTagChunk(kind, h))
        {
            // An empty or oversized tag chunk ends the search; later chunks are not tried.
            if (payload == 0 || payload > room || payload > kMaxTagBytes)
                return false;
            offset = pos + 8;
            size = static_cast<uint32_t>(payload);
            return true;
        }
        // A chunk that reaches the end leaves nothing to walk to. Stopping here also keeps the sum
        // below from overflowing, since an RF64 data size can be any 64-bit value.
        if (payload >= room)
            return false;
        pos += 8 + payload + (payload & 1);
    }
    return false;
}

namespace
{
// Borrows the descriptor, which the caller closes, and keeps the size measured when it was built.
class FileBytes : public QDspId3::Bytes
{
public:
    FileBytes(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, void* out, size_t n) const override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        unsigned char* p = static_cast<unsigned char*>(out);
        while (n > 0)
        {
            // pread may deliver fewer bytes than asked, hence the loop; it leaves the descriptor's
            // own position alone.
            ssize_t got = pread(m_fd, p, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file has become shorter since its size was taken.
            if (got <= 0)
                return false;
            p += got;
            n -= static_cast<size_t>(got);
            offset += static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size;
};

// Counterpart of FileBytes::Read: goes on after short or interrupted writes until all n bytes are
// out. On false some of them may already be in the file.
bool WriteAll(int fd, const unsigned char* p, size_t n, uint64_t offset)
{
    while (n > 0)
    {
        ssize_t put = pwrite(fd, p, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= static_cast<size_t>(put);
        offset += static_cast<uint64_t>(put);
    }
    return true;
}
} // namespace

bool QDspId3::ReadFromFile(const std::string& path, std::vector<unsigned char>& tag)
{
    tag.clear();
    // Never blocks: a pipe put in place of the file is no file to read a tag from.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool found = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    {
        FileBytes bytes(fd, static_cast<uint64_t>(st.st_size));
        uint64_t offset = 0;
        uint32_t size = 0;
        if (Find(bytes, offset, size))
        {
            // Find has capped size at kMaxTagBytes, so a file cannot make this allocate more than
            // 32 MiB.
            tag.resize(size);
            found = bytes.Read(offset, tag.data(), size);
            if (!found)
                tag.clear();
        }
    }
    close(fd);
    return found;
}

bool QDspId3::CanCarry(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    // The endian flag is not looked at for AIFF: it concerns the samples, while the chunk sizes
    // stay big-endian.
    if (major == SF_FORMAT_AIFF)
        return true;
    // Big-endian WAVE files are RIFX, which the reader does not walk.
    const bool bigEndian = (format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
    return !bigEndian && (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64);
}

bool QDspId3::AttachToFile(const std::string& path, const void* data, uint32_t size, std::string& why)
{
    if (!data || size == 0 || size > kMaxTagBytes)
    {
        why = "no tag or a tag of an impossible size";
        return false;
    }
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
    {
        why = std::string("cannot open the file: ") + strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        why = "not a regular file";
        close(fd);
        return false;
    }
    const uint64_t length = static_cast<uint64_t>(st.st_size);
    FileBytes bytes(fd, length);
    uint64_t end = 0, rf64Data = 0;
    const Kind kind = Container(bytes, end, rf64Data);
    // The container must cover the file exactly (give or take the final pad byte), or
    // appending would put the tag where no reader looks.
    if (kind == KIND_NONE || !(end == length || end + 1 == length || end == length + 1))
    {
        why = "not a finished WAV, RF64 or AIFF file";
        close(fd);
        return false;
    }
    // For a file of 101 bytes and a tag of 5: one pad byte, 8 of chunk header, 5 of tag and one
    // more pad byte, so newLength is 116.
    const uint64_t pad = length & 1;
    const uint64_t newLength = length + pad + 8 + size + (size & 1);
    if (kind != KIND_RF64 && newLength - 8 > 0xFFFFFFFFu)
    {
        why = "the file would outgrow its 32-bit container size";
        close(fd);
        return false;
    }
    std::vector<unsigned char> chunk(static_cast<size_t>(newLength - length), 0);
    unsigned char* h = chunk.data() + pad;
    std::memcpy(h, kind == KIND_AIFF ? "ID3 " : "id3 ", 4);
    if (kind == KIND_AIFF)
        PutBe32(h + 4, size);
    else
        PutLe32(h + 4, size);
    std::memcpy(h + 8, data, size);

    unsigned char header[8];
    uint64_t headerAt = 4;
    size_t headerBytes = 4;
    if (kind == KIND_AIFF)
        PutBe32(header, static_cast<uint32_t>(newLength - 8));
    else if (kind == KIND_RIFF)
        PutLe32(header, static_cast<uint32_t>(newLength - 8));
    else
    {
        PutLe64(header, newLength - 8); // the riff size in ds64
        headerAt = 20;
        headerBytes = 8;
    }
    // The chunk goes first: until the header is rewritten, the old container size still ends
    // before the new bytes. If the chunk fails, the header is not touched.
    bool ok = WriteAll(fd, chunk.data(), chunk.size(), length) && WriteAll(fd, header, headerBytes, headerAt);
    if (!ok)
    {
        // Taken before ftruncate, which may overwrite errno.
        why = std::string("writing the tag failed: ") + strerror(errno);
        if (ftruncate(fd, static_cast<off_t>(length)) == 0)
        {
            // Undo a header word that may already carry the new size.
            unsigned char old[8];
            // end - 8 is the size as read from the header, which may differ from length - 8 by one
            // for the pad byte.
            if (kind == KIND_AIFF)
                PutBe32(old, static_cast<uint32_t>(end - 8));
            else if (kind == KIND_RIFF)
                PutLe32(old, static_cast<uint32_t>(end - 8));
            else
                PutLe64(old, end - 8);
            WriteAll(fd, old, headerBytes, headerAt);
        }
    }
    // close can report a write error late, so its result counts; after an earlier failure the
    // first reason stays in why.
    if (close(fd) != 0 && ok)
    {
        why = std::string("closing the file failed: ") + strerror(errno);
        ok = false;
    }
    return ok;
}
