#pragma once
#include <memory>

#include <wx/string.h>

// One path in the encoding the C, POSIX and libsndfile file functions take (UTF-8 on Linux,
// whatever the locale). Lives on the caller's stack while the converted text is used.
class SrcMultiBytePath
{
public:
    SrcMultiBytePath() = default;
    virtual ~SrcMultiBytePath() = default;
    SrcMultiBytePath(const SrcMultiBytePath&) = delete;
    SrcMultiBytePath& operator=(const SrcMultiBytePath&) = delete;

    // The converted path, valid until the next Convert or the object's end. A path that well-formed
    // UTF-8 cannot carry (lone surrogates, code points beyond U+10FFFF) or that holds NUL (which
    // would silently name another file) is logged as an error and gives an empty text, never
    // null, so the caller's open fails.
    const char* Convert(const wxString& path);

private:
    std::unique_ptr<char[]> buffer;
};
