#include "SrcPcmTargetFormat.h"

#include <cmath>

#include <sndfile.h>

namespace
{
const int kMajorMask = 0x0FFF0000;
const int kEncodingMask = 0xFFFF;
const int kDsdiffFormat = 0x0FF10000;
const int kMp3Format = 0x0FF20000;
}

bool NormalizePcmTargetFormat(int& format)
{
    const int major = format & kMajorMask;
    const int encoding = format & kEncodingMask;
    const bool fixed16 = encoding == SF_FORMAT_PCM_16, fixed24 = encoding == SF_FORMAT_PCM_24,
               fixed32 = encoding == SF_FORMAT_PCM_32, floating = encoding == SF_FORMAT_FLOAT,
               dbl = encoding == SF_FORMAT_DOUBLE;
    bool keep;
    switch (major)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_RAW:
    case SF_FORMAT_W64:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_CAF:
    case SF_FORMAT_RF64: keep = fixed16 || fixed24 || fixed32 || floating || dbl; break;
    case SF_FORMAT_MAT4:
    case SF_FORMAT_MAT5: keep = fixed16 || fixed32 || floating || dbl; break;
    case SF_FORMAT_SD2:
    case SF_FORMAT_PAF:
    case SF_FORMAT_FLAC: keep = fixed16 || fixed24; break;
    case SF_FORMAT_OGG: format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; return true;
    default: return false;
    }
    format = major | (keep ? encoding : SF_FORMAT_PCM_16);
    return true;
}

float EstimateBytesPerSample(int format, float vorbisQuality)
{
    // 64 to 400 kbit/s of Vorbis per quality step, over 705600 bit/s of 16-bit 44.1 kHz.
    static const float kVorbis[11] = {0.09070295f, 0.1133787f, 0.1360544f, 0.1558957f, 0.1927438f, 0.2267574f,
                                      0.2976190f,  0.3628118f, 0.4336735f, 0.4988662f, 0.5668934f};
    const int major = format & kMajorMask;
    const int encoding = format & kEncodingMask;
    if (major == SF_FORMAT_FLAC)
        return encoding == SF_FORMAT_PCM_16 ? 1.1f : encoding == SF_FORMAT_PCM_24 ? 1.65f : 2.2f;
    if (major == SF_FORMAT_OGG)
    {
        if (encoding != SF_FORMAT_VORBIS)
            return 8.0f;
        // The quality step rounded up; NaN and steps outside 0..10 take the top entry.
        const float step = std::ceil(vorbisQuality * 10.0f);
        if (!(step >= 0.0f && step <= 10.0f))
            return kVorbis[10];
        return kVorbis[static_cast<int>(step)];
    }
    switch (encoding)
    {
    case SF_FORMAT_PCM_16: return 2.0f;
    case SF_FORMAT_PCM_24: return 3.0f;
    case SF_FORMAT_PCM_32: return 4.0f;
    case SF_FORMAT_FLOAT: return 4.0f;
    default: return 8.0f;  // PCM_U8 and DOUBLE included
    }
}

wxString GetTargetExtension(int format)
{
    switch (format & kMajorMask)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_W64:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64: return "wav";
    case SF_FORMAT_AIFF: return "aiff";
    case SF_FORMAT_AU: return "au";
    case SF_FORMAT_RAW: return "raw";
    case SF_FORMAT_PAF: return "paf";
    case SF_FORMAT_MAT4:
    case SF_FORMAT_MAT5: return "mat";
    case SF_FORMAT_SD2: return "sd2";
    case SF_FORMAT_FLAC: return "flac";
    case SF_FORMAT_CAF: return "caf";
    case SF_FORMAT_OGG: return "ogg";
    case kDsdiffFormat: return "dff";
    case kMp3Format: return "mp3";
    default: return "invalid";
    }
}

uint64_t GetMaxPcmTargetFileSize(int format)
{
    switch (format & kMajorMask)
    {
    case SF_FORMAT_W64:
    case SF_FORMAT_CAF:
    case SF_FORMAT_RAW:
    case SF_FORMAT_RF64: return UINT64_MAX;
    default: return 0xFFFFFFFFull;
    }
}

bool IsPcmTargetRate(int rate)
{
    switch (rate)
    {
    case 44100:
    case 48000:
    case 88200:
    case 96000:
    case 176400:
    case 192000:
    case 352800:
    case 384000: return true;
    default: return false;
    }
}
