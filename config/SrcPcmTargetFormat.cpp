/*
 * Holds the rules for a PCM target: which encodings a container takes, how large its output gets,
 * and how the target is checked, stored, described and compared. A target read by SrcLoadPcmTarget
 * has only its keys and quality range tested; rate, container and quantizer are judged later by
 * SrcCheckPcmTarget, which also rewrites the format word through SrcNormalizePcmTargetFormat. The
 * functions share no state and report failures as numbers, of which SrcPcmTargetErrorText turns 27
 * to 33 into text.
 */
#include "SrcPcmTargetFormat.h"

#include <cmath>

#include <sndfile.h>

#include "QDspQuantizer.h"
#include "SrcConfigurationFile.h"
#include "SrcFormatText.h"
#include "SrcLogMessage.h"

namespace
{
// The top four bits are left out on purpose: libsndfile keeps the endianness there, and a word
// rebuilt from these two masks loses it.
const int kMajorMask = 0x0FFF0000;
const int kEncodingMask = 0xFFFF;
} // namespace

// An encoding the container cannot hold falls back to 16 bit, not to the nearest one: MAT5 with
// PCM_24 becomes MAT5 with PCM_16, and so does FLAC with FLOAT.
bool SrcNormalizePcmTargetFormat(int& format)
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
    // Ogg has one encoding here, so whatever was asked for is replaced without looking at keep.
    case SF_FORMAT_OGG: format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; return true;
    default: return false;
    }
    format = major | (keep ? encoding : SF_FORMAT_PCM_16);
    return true;
}

// Expects a normalised word: Ogg still carrying PCM_16 would be estimated at 8 bytes instead of a
// Vorbis figure. Quality 0.41 gives 4.1, rounded up to step 5, thus 0.2267574 byte per sample,
// which is 160000 / 705600.
float SrcEstimateBytesPerSample(int format, float vorbisQuality)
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
        // Written as a negated range so that NaN, which fails both comparisons, lands here too;
        // the cast below then sees 0 to 10 only. A quality of -0.05 still passes, as -0.5 rounds
        // up to zero.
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
    default: return 8.0f; // PCM_U8 and DOUBLE included
    }
}

// Only the major format counts. FLAC and Ogg share the 4294967295 byte limit of WAV through the
// default case.
uint64_t SrcGetMaxPcmTargetFileSize(int format)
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

// An exact list, not a range: 50000 lies between the ends and is still refused.
bool SrcIsPcmTargetRate(int rate)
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

QDspSinkFormat SrcDefaultPcmTarget()
{
    QDspSinkFormat format;
    // Each field that SrcSamePcmTarget compares is set here, so two default targets compare equal.
    format.frames = 0;
    format.samplerate = 44100;
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    format.sections = 0;
    format.seekable = 0;
    format.vbrQuality = 0.5f;
    return format;
}

// The first failure decides the code, in the order rate, container, libsndfile, quantizer. The
// normalised word stays in format even when 33 or 29 is returned, while a bad rate returns before
// the word is touched. The quantizer is compared as unsigned, so -1 turns into a huge number and
// one comparison refuses both ends.
int SrcCheckPcmTarget(QDspSinkFormat& format, int quantizer)
{
    if (!SrcIsPcmTargetRate(format.samplerate))
        return 27;
    // Taken before the call below overwrites the word; without it the change of encoding could not
    // be noticed.
    const int requested = format.format & kEncodingMask;
    if (!SrcNormalizePcmTargetFormat(format.format))
        return 28;
    const int kept = format.format & kEncodingMask;
    // Every configuration starts at 16 bit, which an Ogg target takes as Vorbis as a matter of
    // course; any other change is a request the container cannot meet, so it is told.
    const bool oggDefault = (format.format & kMajorMask) == SF_FORMAT_OGG && requested == SF_FORMAT_PCM_16;
    if (kept != requested && !oggDefault)
        SrcLogMessage("The target format " + SrcGetFormatName(format.format) + " cannot hold " +
                          SrcGetEncodingName(requested, false) + "; " + SrcGetEncodingName(kept, false) +
                          " is written instead.",
                      SRC_LOG_WARNING);
    // Runs on the normalised word, so an encoding that was just replaced cannot cause a 33 itself.
    if (!sf_format_check(&format))
        return 33;
    // The requantiser knows types 0 to 4; a 5 would only fail once the job has started.
    if ((unsigned)quantizer >= (unsigned)QDSP_QUANTIZER_COUNT)
        return 29;
    return 0;
}

// The 22 of SrcLoadPcmTarget has no text here and gives null, so the result must be tested before
// use.
const char* SrcPcmTargetErrorText(int code)
{
    // 30 to 32 are returned by nothing; their numbers and texts stay reserved for the callers
    // that know them.
    switch (code)
    {
    case 27: return "Illegal output rate.";
    case 28: return "Illegal output file type.";
    case 29: return "Illegal quantizer.";
    case 30: return "Invalid batch mode.";
    case 31: return "Invalid destination directory.";
    case 32:
        return "For the amount of output data generated at the current settings a 64 capable file type is required.";
    case 33:
        return "Libsndfile format check failed. The target format doesn't seem to support sample rate or number "
               "format.";
    default: return nullptr;
    }
}

int SrcLoadPcmTarget(wxConfigBase& config, QDspSinkFormat& format, int& quantizer)
{
    // All four values are read into locals first, so a failure at the last key leaves format and
    // quantizer as they were.
    int q = 0, word = 0, rate = 0;
    double quality = 0.0;
    if (!SrcConfigurationFile::ReadInt(config, "QUANTIZER", q) ||
        !SrcConfigurationFile::ReadInt(config, "FORMAT", word) ||
        !SrcConfigurationFile::ReadInt(config, "SAMPLERATE", rate) ||
        !SrcConfigurationFile::ReadDouble(config, "VORBIS_QUALITY", quality))
        return 22;
    if (quality < 0.0 || quality > 1.0)
    {
        SrcConfigurationFile::Refuse(config, "VORBIS_QUALITY", "lies outside 0 to 1");
        return 22;
    }
    quantizer = q;
    format.format = word;
    format.samplerate = rate;
    format.vbrQuality = (float)quality;
    return 0;
}

// Stops at the first write that fails; the keys before it have been written by then.
bool SrcSavePcmTarget(wxConfigBase& config, const QDspSinkFormat& format, int quantizer)
{
    return SrcConfigurationFile::WriteLong(config, "QUANTIZER", quantizer) &&
           SrcConfigurationFile::WriteLong(config, "FORMAT", format.format) &&
           SrcConfigurationFile::WriteLong(config, "SAMPLERATE", format.samplerate) &&
           SrcConfigurationFile::WriteFloat(config, "VORBIS_QUALITY", format.vbrQuality);
}

void SrcDescribePcmTarget(wxString& out, const QDspSinkFormat& format, int quantizer)
{
    out += "  Target format:          " + SrcGetFormatName(format.format);
    out += "\n  Target sub-format:      " + wxString(SrcGetEncodingName(format.format, false));
    out += "\n  Target dither:          " + wxString(QDspQuantizerName((unsigned)quantizer));
    out += "\n";
}

// The quality is compared exactly and whatever the container, so changing it makes even two WAV
// targets differ.
bool SrcSamePcmTarget(const QDspSinkFormat& a, const QDspSinkFormat& b)
{
    return a.frames == b.frames && a.samplerate == b.samplerate && a.channels == b.channels && a.format == b.format &&
           a.sections == b.sections && a.seekable == b.seekable && a.vbrQuality == b.vbrQuality;
}
