#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include <wx/string.h>

// Hash of a path's characters, for sets of paths compared exactly.
struct SrcPathHash
{
    size_t operator()(const wxString& path) const
    {
        return std::hash<std::wstring_view>()(std::wstring_view(path.wc_str(), path.length()));
    }
};

// Device and inode of an existing file (links followed); false when it cannot be read.
bool SrcGetFileIdentity(const wxString& path, std::pair<uint64_t, uint64_t>& identity);

struct SrcFileIdentityHash
{
    size_t operator()(const std::pair<uint64_t, uint64_t>& id) const
    {
        return std::hash<uint64_t>()(id.first * 0x9E3779B97F4A7C15ull ^ id.second);
    }
};

// True when both paths exist and name the same file (device and inode), links included.
bool SrcIsSameExistingFile(const wxString& a, const wxString& b);
