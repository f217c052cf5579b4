/*
 * Builds the display texts for rates, durations, lists and audio formats. Number formatting goes
 * through SrcFormatC, which switches the calling thread to the C locale for the length of one
 * call, so decimal points don't depend on the user's settings.
 */
#include "SrcFormatText.h"

#include <clocale>
#include <cstdarg>
#include <locale.h>
#include <string>

#include "QDspLogMessage.h"

wxString SrcFormatC(const char* format, ...)
{
    // Switching the calling thread's locale only: other threads keep theirs.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // When the C locale could not be created, previous stays null and the text is formatted in the
    // thread's current locale.
    locale_t previous = cLocale ? uselocale(cLocale) : nullptr;
    std::string text;
    va_list args;
    va_start(args, format);
    QDspFormatStringV(text, format, args);
    va_end(args);
    // The thread must get its own locale back, or later formatting by its other code would change.
    if (previous)
        uselocale(previous);
    return wxString::FromUTF8(text.c_str());
}

wxString SrcFormatRate(int rate)
{
    return SrcFormatC("%.1fkHz", static_cast<double>(rate) / 1000.0);
}

wxString SrcFormatDuration(uint64_t frames, int rate)
{
    // Also keeps the divisions below from dividing by zero.
    if (rate <= 0)
        return wxString("0h:0m:0s.0ms");
    const uint64_t r = static_cast<uint64_t>(rate);
    // For 164206350 frames at 44100 Hz this gives 1 hour, 62 % 60 = 2 minutes and 3723 % 60 = 3
    // seconds; the 22050 frames left over make 500 ms. Every division rounds down, so the
    // milliseconds never reach 1000.
    const uint64_t hours = frames / (3600 * r);
    const uint64_t minutes = (frames / (60 * r)) % 60;
    const uint64_t seconds = (frames / r) % 60;
    const uint64_t ms = (frames - (hours * 3600 + minutes * 60 + seconds) * r) * 1000 / r;
    return SrcFormatC("%lluh:%llum:%llus.%llums", static_cast<unsigned long long>(hours),
                      static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(seconds),
                      static_cast<unsigned long long>(ms));
}

wxString SrcJoinStrings(const wxArrayString& items, const wxString& separator, const wxString& tail)
{
    wxString out;
    for (size_t i = 0; i < items.GetCount(); ++i)
    {
        // Putting the separator before every item but the first leaves none to cut off at the end.
        // "a" and "b" with ", " and the tail "." give "a, b."; an empty list gives just the tail.
        if (i)
            out += separator;
        out += items[i];
    }
    return out + tail;
}

const char* SrcGetEncodingName(int format, bool shortName)
{
    // The major format in the upper bits is masked off, so 0x010002 is looked up as 0x0002,
    // "16bit".
    switch (format & 0xFFFF)
    {
    case 0x0000: return shortName ? "no enc" : "No encoding";
    case 0x0002: return shortName ? "16bit" : "16 bit fixed point";
    case 0x0003: return shortName ? "24bit" : "24 bit fixed point";
    case 0x0004: return shortName ? "32bit" : "32 bit fixed point";
    case 0x0006: return shortName ? "float" : "32 bit floating point";
    case 0x0007: return shortName ? "double" : "64 bit floating point";
    case 0x0060: return shortName ? "vorbis" : "Vorbis lossy";
    case 0xFFF1: return shortName ? "dsd" : "Digital Direct Stream";
    default: return shortName ? "invalid" : "Invalid encoding";
    }
}

wxString SrcGetFormatName(int format)
{
    // The counterpart of the mask in SrcGetEncodingName: 0x010002 becomes 0x010000, "Microsoft
    // Wave (wav)", whatever its encoding.
    switch (format & 0x0FFF0000)
    {
    case 0x010000: return "Microsoft Wave (wav)";
    case 0x020000: return "Audio Interchange File Format (aiff)";
    case 0x030000: return "Sun/Next (au)";
    case 0x040000: return "Raw Audio Data (raw)";
    case 0x050000: return "Ensoniq PARIS file format (paf)";
    case 0x0B0000: return "Sonic Foundry 64bit RIFF/WAV (wav)";
    case 0x0C0000: return "Matlab 4.0 (mat)";
    case 0x0D0000: return "Matlab 5.0 (mat)";
    case 0x130000: return "Microsoft WaveEx (wav)";
    case 0x160000: return "Sound Designer 2 (sd2)";
    case 0x170000: return "Free Lossless Audio Codec (flac)";
    case 0x180000: return "Core Audio File Format (caf)";
    case 0x200000: return "Ogg (ogg)";
    case 0x220000: return "RF64 Wave format (raw)";
    case 0x0FF10000: return "DSDIFF (dff)";
    case 0x0FF20000: return "MPEG Layer 3 (mp3)";
    default: return "Invalid File Format";
    }
}
