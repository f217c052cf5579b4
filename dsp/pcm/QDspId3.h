#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// ID3 tags, which libsndfile does not carry, as opaque blocks of bytes.
//
// Found in: a leading ID3v2 tag ("ID3", versions 2 to 4, syncsafe size, footer flag),
// else a top-level "id3 " or "ID3 " chunk of a RIFF/RF64 WAVE file, else an "ID3 "
// chunk of an AIFF/AIFC file. Every size is checked against the bytes really there
// and against kMaxTagBytes before anything is read.
// Attached to: finished WAV, WAVEX, RF64 and AIFF files, as a chunk appended after
// libsndfile has closed them, with the container size corrected.
class QDspId3
{
public:
    static const uint32_t kMaxTagBytes = 32u << 20;

    // Random access to the bytes of a file or a memory block.
    class Bytes
    {
    public:
        virtual ~Bytes() {}
        virtual uint64_t Size() const = 0;
        // false unless all n bytes at offset were there.
        virtual bool Read(uint64_t offset, void* out, size_t n) const = 0;
    };

    class MemoryBytes : public Bytes
    {
    public:
        MemoryBytes(const void* data, size_t size) : m_data(static_cast<const unsigned char*>(data)), m_size(size) {}
        uint64_t Size() const override { return m_size; }
        bool Read(uint64_t offset, void* out, size_t n) const override
        {
            if (offset > m_size || n > m_size - offset)
                return false;
            if (n > 0)
                std::memcpy(out, m_data + offset, n);
            return true;
        }

    private:
        const unsigned char* m_data;
        size_t m_size;
    };

    // Where the tag lies; false when there is none or it does not fit the bytes.
    static bool Find(const Bytes& bytes, uint64_t& offset, uint32_t& size);

    // The tag of a file; false, with tag empty, when it has none or cannot be read.
    static bool ReadFromFile(const std::string& path, std::vector<unsigned char>& tag);

    // Whether files of this libsndfile format word can carry a tag.
    static bool CanCarry(int format);

    // Appends the tag to a finished WAV/WAVEX/RF64/AIFF file. On failure the file is
    // left at its old length and why says what went wrong.
    static bool AttachToFile(const std::string& path, const void* data, uint32_t size, std::string& why);
};
