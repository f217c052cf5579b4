/*
 * Reads a file's chunk headers in order until one yields the frame count. GetClaimedFrames admits
 * only encodings with whole bytes per sample, then hands the open file and its first 12 bytes to
 * Riff or Aiff. Riff divides the data size by the block align, so it must meet the format chunk
 * before the data; Aiff takes the count straight from COMM. The frame count is set only on
 * success.
 */
#include "QDspHeaderLength.h"

#include <sndfile.h>

#include <cstring>

#include "QDspPosixFile.h"

namespace
{
// Runs from the last byte down, so 10 27 gives 0x2710, which is 10000.
uint64_t Little(const unsigned char* b, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = v << 8 | b[i];
    return v;
}

uint64_t Big(const unsigned char* b, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[i];
    return v;
}

// The walk ends at the sound data; files with more chunks before it than this are not walked.
const int kMaxChunks = 256;

bool Riff(QDspPosixFile& file, uint64_t size, const unsigned char* head, uint64_t& frames)
{
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
    if ((!rf64 && std::memcmp(head, "RIFF", 4) != 0) || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    uint64_t at = 12, dataBytes64 = 0, blockAlign = 0;
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n)
    {
        unsigned char chunk[8 + 24];
        if (file.SeekTo(at) != 0 || file.ReadExact(chunk, 8) != 0)
            return false;
        const uint64_t length = Little(chunk + 4, 4);
        const uint64_t body = at + 8;
        // Handled before the length test below, because the data of a file cut short runs past its
        // end and the claimed length is the very answer wanted.
        if (std::memcmp(chunk, "data", 4) == 0)
        {
            // An RF64 file marks a data size too big for 32 bits with all ones; the real one comes
            // from the ds64 chunk met earlier.
            const uint64_t bytes = rf64 && length == 0xFFFFFFFFu ? dataBytes64 : length;
            if (blockAlign == 0)
                return false;
            // 400000 bytes at 4 bytes a frame give 100000 frames; an incomplete last frame is
            // dropped.
            frames = bytes / blockAlign;
            return true;
        }
        // Every chunk before the data is in the file whole.
        if (length > size - body)
            return false;
        if (std::memcmp(chunk, "ds64", 4) == 0 && length >= 16)
        {
            if (file.ReadExact(chunk + 8, 16) != 0)
                return false;
            dataBytes64 = Little(chunk + 16, 8);
        }
        else if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 14)
        {
            if (file.ReadExact(chunk + 8, 14) != 0)
                return false;
            blockAlign = Little(chunk + 8 + 12, 2);
        }
        // Chunks start at even offsets and length leaves out the pad byte: 5 bytes at body 20 put
        // the next chunk at 26.
        at = body + length + (length & 1);
    }
    return false;
}

bool Aiff(QDspPosixFile& file, uint64_t size, const unsigned char* head, uint64_t& frames)
{
    if (std::memcmp(head, "FORM", 4) != 0 ||
        (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
        return false;
    uint64_t at = 12;
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n)
    {
        unsigned char chunk[8 + 6];
        if (file.SeekTo(at) != 0 || file.ReadExact(chunk, 8) != 0)
            return false;
        const uint64_t length = Big(chunk + 4, 4);
        if (std::memcmp(chunk, "COMM", 4) == 0)
        {
            if (length < 6 || length > size - (at + 8) || file.ReadExact(chunk + 8, 6) != 0)
                return false;
            // COMM opens with a 16-bit channel count, so the frame count starts two bytes into the
            // body.
            frames = Big(chunk + 10, 4);
            return true;
        }
        if (length > size - (at + 8))
            return false;
        at += 8 + length + (length & 1);
    }
    return false;
}
} // namespace

bool QDspHeaderLength::GetClaimedFrames(const std::string& path, int format, uint64_t& frames)
{
    // Frames of other encodings are not a whole number of bytes each.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: break;
    default: return false;
    }
    const int major = format & SF_FORMAT_TYPEMASK;
    const bool riff = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    if (!riff && major != SF_FORMAT_AIFF)
        return false;
    QDspPosixFile file;
    uint64_t size = 0;
    unsigned char head[12];
    if (file.OpenRead(path.c_str()) != 0 || file.GetSize(&size) != 0 || size < 12 || file.ReadExact(head, 12) != 0)
        return false;
    return riff ? Riff(file, size, head, frames) : Aiff(file, size, head, frames);
}
