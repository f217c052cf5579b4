/*
 * Converts file names between bytes and wxString so that bytes that are no UTF-8 survive the round
 * trip. FileNameBytes does the work in both directions, with Sequence deciding which bytes form a
 * character and which are carried singly as byte codes. Convert, ToText and, after
 * UseForFileNames, the toolkit share one stateless instance of it. Convert screens the path first,
 * then runs the conversion twice, once to measure and once to fill the buffer the object owns.
 */
#include "SrcMultiBytePath.h"

#include <cstring>

#include "SrcLogMessage.h"

namespace
{
const char kEmpty[] = "";

// Where a byte outside a well-formed sequence lives in a text. Only 0x80 to 0xFF occur: ASCII
// is always well-formed, and mapping back below 0x80 would let a text make "/" or NUL.
const wchar_t kByteBase = 0x100000;

bool IsByteCode(wchar_t c)
{
    return c >= kByteBase + 0x80 && c <= kByteBase + 0xFF;
}

// Length of the well-formed UTF-8 sequence at s (at most n bytes), 0 when none starts there;
// its code point in cp.
size_t Sequence(const unsigned char* s, size_t n, wchar_t& cp)
{
    const unsigned char b = s[0];
    size_t len = 0;
    // Bounds of the second byte, narrowed for four lead bytes: E0 and F0 raise the low end to shut
    // out overlong forms, ED lowers the high end to shut out surrogates, F4 to stay within
    // U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        len = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        len = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    }
    if (len == 0 || n < len || s[1] < low || s[1] > high)
        return 0;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC, len is 3, the mask 0x0F
    // leaves 2, and the loop makes 0x82 and then 0x20AC.
    unsigned long c = b & (0xFF >> (len + 1));
    for (size_t i = 1; i < len; ++i)
    {
        if (i > 1 && (s[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    cp = static_cast<wchar_t>(c);
    // A well-formed encoding of a byte's own code point would read back as that byte.
    return cp >= kByteBase && cp <= kByteBase + 0xFF ? 0 : len;
}

class FileNameBytes : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        const bool terminated = srcLen == wxNO_LEN;
        // The terminator counts as input here, so it is converted and included in the result; with
        // an explicit length none is added.
        if (terminated)
            srcLen = std::strlen(src) + 1;
        const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
        size_t out = 0;
        for (size_t i = 0; i < srcLen;)
        {
            wchar_t c = s[i];
            size_t len = 1;
            if (s[i] >= 0x80)
            {
                len = Sequence(s + i, srcLen - i, c);
                if (len == 0)
                {
                    // Consumes this one byte only, and the next is tried as a new start: 61 FF 62
                    // becomes U+0061, U+1000FF, U+0062.
                    c = kByteBase + s[i];
                    len = 1;
                }
            }
            // Without dst the loop only counts, so a caller can ask for the size first.
            if (dst)
            {
                if (out >= dstLen)
                    return wxCONV_FAILED;
                dst[out] = c;
            }
            ++out;
            i += len;
        }
        return out;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        size_t out = 0;
        for (size_t i = 0; i < srcLen; ++i)
        {
            const unsigned long c = static_cast<unsigned long>(src[i]);
            unsigned char bytes[4];
            size_t len = 0;
            // Tested before the ranges below, which would write U+100080 to U+1000FF as four bytes
            // instead of the one they stand for. U+100000 to U+10007F are refused: their four-byte
            // form would read back as four byte codes, not as the same text.
            if (IsByteCode(src[i]))
                bytes[len++] = static_cast<unsigned char>(c - kByteBase);
            else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || (c >= 0x100000 && c <= 0x10007F))
                return wxCONV_FAILED;
            else if (c < 0x80)
                bytes[len++] = static_cast<unsigned char>(c);
            else if (c < 0x800)
            {
                bytes[len++] = static_cast<unsigned char>(0xC0 | (c >> 6));
                bytes[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                bytes[len++] = static_cast<unsigned char>(0xE0 | (c >> 12));
                bytes[len++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                bytes[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
            else
            {
                bytes[len++] = static_cast<unsigned char>(0xF0 | (c >> 18));
                bytes[len++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                bytes[len++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                bytes[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
            if (dst)
            {
                // Checked for the whole sequence, so a character is never written in part.
                if (out + len > dstLen)
                    return wxCONV_FAILED;
                std::memcpy(dst + out, bytes, len);
            }
            out += len;
        }
        return out;
    }

    size_t GetMBNulLen() const override { return 1; }
    // Not plain UTF-8: the toolkit must not take a shortcut past this conversion.
    bool IsUTF8() const override { return false; }
    wxMBConv* Clone() const override { return new FileNameBytes; }
};

// NUL would cut the path short and name another file; surrogates and code points beyond U+10FFFF
// have no well-formed UTF-8 form (the toolkit would write ill-formed bytes or assert).
bool Representable(const wxString& path)
{
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it)
    {
        const unsigned long c = static_cast<unsigned long>((*it).GetValue());
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
    }
    return true;
}

const char* Failed(const wxString& path)
{
    SrcLogMessage("Path \"" + path + "\" can not be converted to multi byte representation.", SRC_LOG_ERROR);
    return kEmpty;
}
} // namespace

const wxMBConv& SrcMultiBytePath::FileNameConv()
{
    // Built at the first call, so static objects of other sources can use it whatever the order of
    // initialization.
    static const FileNameBytes conv;
    return conv;
}

void SrcMultiBytePath::UseForFileNames()
{
    wxConvFileName = const_cast<wxMBConv*>(&FileNameConv());
}

wxString SrcMultiBytePath::ToText(const char* bytes)
{
    return bytes ? ToText(bytes, std::strlen(bytes)) : wxString();
}

wxString SrcMultiBytePath::ToText(const char* bytes, size_t length)
{
    // A length of zero never touches bytes, which may then be null.
    return length == 0 ? wxString() : wxString(bytes, FileNameConv(), length);
}

const char* SrcMultiBytePath::Convert(const wxString& path)
{
    // Must come before the conversion: FromWChar gets no length below and would stop at an
    // embedded NUL without failing.
    if (!Representable(path))
        return Failed(path);
    const wxWCharBuffer wide = path.wc_str();
    const wxMBConv& conv = FileNameConv();
    const size_t needed = conv.FromWChar(nullptr, 0, wide.data());
    if (needed == wxCONV_FAILED)
        return Failed(path);
    // Frees the text of the previous Convert. needed already counts the terminator, as no length
    // was given.
    m_buffer.reset(new char[needed + 1]());
    if (conv.FromWChar(m_buffer.get(), needed + 1, wide.data()) == wxCONV_FAILED)
        return Failed(path);
    return m_buffer.get();
}
