/*
 * Decides which bytes of a tag reach a target file and how many are allowed. ForFormat sends text
 * for FLAC and Ogg through ToUtf8, which keeps valid UTF-8 and converts the rest from Latin-1; for
 * other containers it returns the bytes unchanged. The functions are static and share no state.
 */
#include "QDspTagText.h"

#include <sndfile.h>

// Decodes one sequence per round and checks its value at the end. Empty text is valid.
bool QDspTagText::IsUtf8(const std::string& text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t length;
        unsigned long code;
        // The smallest code that needs this length. C0 80 decodes to 0, below 0x80, and is refused
        // as overlong.
        unsigned long least;
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            code = lead & 0x1Fu;
            least = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            code = lead & 0x0Fu;
            least = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            code = lead & 0x07u;
            least = 0x10000;
        }
        else
            return false;
        // The text ends inside a sequence. i is below n here, so the subtraction can not wrap.
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

std::string QDspTagText::Latin1ToUtf8(const std::string& text)
{
    std::string out;
    // No byte becomes more than two, so the string never has to grow.
    out.reserve(text.size() * 2);
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
        {
            // The top two bits go into the first byte and the low six into the second: E9 becomes
            // C3 A9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string QDspTagText::ToUtf8(const std::string& text)
{
    return IsUtf8(text) ? text : Latin1ToUtf8(text);
}

bool QDspTagText::CanCarry(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG: return true;
    default: return false;
    }
}

std::string QDspTagText::ForFormat(const std::string& text, int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG: return ToUtf8(text);
    default: return text;
    }
}

size_t QDspTagText::MaxBytesForFormat(int format)
{
    return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? kMaxAiffBytes : kMaxBytes;
}

const char* QDspTagText::Name(int type)
{
    // Indexed by type - SF_STR_TITLE, so the order must follow libsndfile's numbering.
    static const char* const kNames[] = {"Title",   "Copyright", "Software", "Artist",
                                         "Comment", "Date",      "Album",    "License"};
    return type >= SF_STR_TITLE && type <= SF_STR_LICENSE ? kNames[type - SF_STR_TITLE] : "Unknown";
}
