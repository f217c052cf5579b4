#pragma once
#include <cstddef>
#include <string>

// The text of libsndfile's string tags (types 1 to 8) on its way to a target. Inputs carry text
// in whatever encoding their writer chose: what is not valid UTF-8 is taken as Latin-1. FLAC and
// Ogg targets need UTF-8; every other container keeps the bytes as they came.
class QDspTagText
{
public:
    // The largest tag a container's readers take back, in bytes: libsndfile refuses to open an
    // AIFF file whose text chunk reaches 8190 bytes, and a FLAC comment block holds at most
    // 16 MiB for all tags together, so no container gets more than 1 MiB per tag.
    static const size_t kMaxAiffBytes = 8188;
    static const size_t kMaxBytes = 1u << 20;

    // True for UTF-8 as libFLAC accepts it: no overlong forms, no surrogates, nothing past
    // U+10FFFF and neither U+FFFE nor U+FFFF (libsndfile frees memory twice when libFLAC
    // refuses a comment).
    static bool IsUtf8(const std::string& text);
    // Every byte as the Latin-1 character of its value.
    static std::string Latin1ToUtf8(const std::string& text);
    // The text as it is when it is UTF-8, else converted from Latin-1.
    static std::string ToUtf8(const std::string& text);

    // True for the containers whose files libsndfile writes tags into (WAV, WAVEX, RF64, AIFF,
    // CAF, FLAC, Ogg); the others get none.
    static bool CanCarry(int format);
    // The text a target of the libsndfile format word receives.
    static std::string ForFormat(const std::string& text, int format);
    // kMaxAiffBytes for AIFF, kMaxBytes for every other container.
    static size_t MaxBytesForFormat(int format);
    // "Title", "Copyright", ... for types 1 to 8; "Unknown" for any other.
    static const char* Name(int type);
};
