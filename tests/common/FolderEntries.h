#pragma once
// What a folder holds and what a file holds, for tests of what a run leaves behind.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The names in folder, sorted, hidden ones included; empty when it does not exist.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A DSDIFF file's bytes with the date and time of its comments blanked (year to minute): two
// runs compared need not fall in one minute. Comments are walked as written, texts padded to
// even lengths.
inline std::string FileBytesWithoutComments(const std::string& path)
{
    std::string bytes = FileBytes(path);
    const size_t chunk = bytes.find("COMT");
    if (chunk == std::string::npos || chunk + 14 > bytes.size())
        return bytes;
    auto be = [&](size_t at, int n)
    {
        uint64_t v = 0;
        for (int k = 0; k < n; ++k)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
        return v;
    };
    const uint64_t count = be(chunk + 12, 2);
    size_t at = chunk + 14;
    for (uint64_t c = 0; c < count && at + 14 <= bytes.size(); ++c)
    {
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 6),
                  '\0');
        const uint64_t length = be(at + 10, 4);
        at += 14 + static_cast<size_t>(length + (length & 1));
    }
    return bytes;
}

// Creates the folders on the way.
inline bool PutFileBytes(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}
