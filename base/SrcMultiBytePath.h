#pragma once
#include <memory>

#include <wx/strconv.h>
#include <wx/string.h>

// One path in the encoding the C, POSIX and libsndfile file functions take (UTF-8 on Linux,
// whatever the locale). Lives on the caller's stack while the converted text is used.
//
// A file name is bytes: a name that is no valid UTF-8 is carried through wxString with each
// byte outside a well-formed sequence as the private-use code point U+100000 + byte (as the
// toolkit's own file-name conversion under GTK does), and written back as that byte. Valid
// UTF-8 reads as the text it is, so every name the file system holds round-trips exactly.
class SrcMultiBytePath
{
public:
    SrcMultiBytePath() = default;
    virtual ~SrcMultiBytePath() = default;
    SrcMultiBytePath(const SrcMultiBytePath&) = delete;
    SrcMultiBytePath& operator=(const SrcMultiBytePath&) = delete;

    // The converted path, valid until the next Convert or the object's end. A path that holds
    // NUL (which would silently name another file), a lone surrogate or a code point beyond
    // U+10FFFF is logged as an error and gives an empty text, never null, so the caller's
    // open fails.
    const char* Convert(const wxString& path);

    // The path that bytes name, the inverse of Convert. Never fails: no byte is dropped.
    static wxString ToText(const char* bytes);
    static wxString ToText(const char* bytes, size_t length);

    // The conversion above, for texts that hold file names (configuration files).
    static const wxMBConv& FileNameConv();
    // Makes it the toolkit's file-name conversion, so that the toolkit's own file functions
    // name the same files as Convert. Called once at start, before any path is read.
    static void UseForFileNames();

private:
    std::unique_ptr<char[]> m_buffer;
};
