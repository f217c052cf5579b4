#pragma once
// Helpers of the DSDIFF tests: the common temporary folder, whole-file I/O and a
// small builder for hand-made chunk bytes (big-endian, padded like the format).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace dfftest
{
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Be(uint64_t v, int bytes)
{
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

inline uint64_t GetBe(const std::string& s, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
    return v;
}

// Header, body and pad byte, with a size field that may lie about the body.
inline std::string SizedChunk(const std::string& id, const std::string& body, uint64_t size)
{
    std::string s = id + Be(size, 8) + body;
    if (body.size() & 1)
        s.push_back('\0');
    return s;
}
inline std::string Chunk(const std::string& id, const std::string& body)
{
    return SizedChunk(id, body, body.size());
}

inline std::string Fs(uint32_t rate = 2822400)
{
    return Chunk("FS  ", Be(rate, 4));
}
inline std::string Chnl(const std::vector<std::string>& ids)
{
    std::string body = Be(ids.size(), 2);
    for (const std::string& id : ids)
        body += id;
    return Chunk("CHNL", body);
}
inline std::string Cmpr(const std::string& type = "DSD ", const std::string& name = "not compressed")
{
    std::string body = type + static_cast<char>(name.size()) + name;
    if ((name.size() & 1) == 0)
        body.push_back('\0');
    return Chunk("CMPR", body);
}
inline std::string Abss(int h, int m, int s, uint32_t samples)
{
    return Chunk("ABSS", Be(h, 2) + Be(m, 1) + Be(s, 1) + Be(samples, 4));
}
inline std::string Prop(const std::string& children)
{
    return Chunk("PROP", "SND " + children);
}
inline std::string Fver()
{
    return Chunk("FVER", Be(0x01050000, 4));
}
inline std::string Form(const std::string& children)
{
    return Chunk("FRM8", "DSD " + children);
}
inline std::string StereoProp()
{
    return Prop(Fs() + Chnl({"SLFT", "SRGT"}) + Cmpr());
}
// A valid stereo file with the given sound data and whatever follows them.
inline std::string StereoFile(const std::string& data, const std::string& after = "")
{
    return Form(Fver() + StereoProp() + Chunk("DSD ", data) + after);
}
} // namespace dfftest
