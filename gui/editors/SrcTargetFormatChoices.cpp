/*
 * Translates between libsndfile format words and the items of the container, encoding and dither
 * choices. Container and dither items are positions in fixed tables, while the encoding items are
 * built anew for each container by testing every entry of kEncodings. The functions that store a
 * choice replace only their own field of the word, and no state is kept between calls.
 */
#include "SrcTargetFormatChoices.h"

#include <sndfile.h>

#include "QDspQuantizer.h"
#include "SrcFormatText.h"
#include "SrcPcmTargetFormat.h"

namespace
{
// Leaves out the top four bits, where libsndfile keeps the byte order: 0x10010002, little-endian
// 16-bit WAV, gives 0x00010000 and so item 0.
const int kMajorMask = 0x0FFF0000;
const int kSubtypeMask = 0xFFFF;

// The position is the item number, so reordering this table without the layouts would make an item
// store another container.
const int kContainers[] = {SF_FORMAT_WAV, SF_FORMAT_AIFF, SF_FORMAT_AU,   SF_FORMAT_RAW,  SF_FORMAT_W64,
                           SF_FORMAT_SD2, SF_FORMAT_CAF,  SF_FORMAT_MAT4, SF_FORMAT_MAT5, SF_FORMAT_WAVEX,
                           SF_FORMAT_PAF, SF_FORMAT_RF64, SF_FORMAT_FLAC, SF_FORMAT_OGG};
const int kContainerCount = (int)(sizeof(kContainers) / sizeof(kContainers[0]));

// Every encoding a PCM target can have, in item order.
const int kEncodings[] = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32,
                          SF_FORMAT_FLOAT,  SF_FORMAT_DOUBLE, SF_FORMAT_VORBIS};

// Dither item i stores kDitherCodes[i]: no dither first.
const int kDitherCodes[] = {QDSP_QUANTIZER_TRUNCATE, QDSP_QUANTIZER_TPDF, QDSP_QUANTIZER_POWR1, QDSP_QUANTIZER_POWR2,
                            QDSP_QUANTIZER_POWR3};
const int kDitherCount = (int)(sizeof(kDitherCodes) / sizeof(kDitherCodes[0]));
static_assert(sizeof(kDitherCodes) / sizeof(kDitherCodes[0]) == QDSP_QUANTIZER_COUNT,
              "one dither item per requantiser type");
} // namespace

int SrcContainerItemCount()
{
    return kContainerCount;
}

int SrcContainerMajorFormat(int item)
{
    return item >= 0 && item < kContainerCount ? kContainers[item] : SF_FORMAT_WAV;
}

int SrcContainerItemForFormat(int formatWord)
{
    const int major = formatWord & kMajorMask;
    for (int i = 0; i < kContainerCount; ++i)
        if (kContainers[i] == major)
            return i;
    return -1;
}

int SrcFormatWordForContainerItem(int formatWord, int item)
{
    // The encoding is kept even if the new container cannot hold it. Float WAV, 0x00010006, with
    // item 12 becomes 0x00170006; FLAC has no float, so the encoding choices then add their "not
    // available" item.
    return (formatWord & (int)0xF000FFFF) | SrcContainerMajorFormat(item);
}

bool SrcIsOfferedEncoding(int major, int subtype)
{
    // SrcNormalizePcmTargetFormat may rewrite kept, so a combination passes only if it comes back
    // unchanged. The library is asked after that.
    int kept = major | subtype;
    if (!SrcNormalizePcmTargetFormat(kept) || kept != (major | subtype))
        return false;
    SF_INFO probe = {};
    probe.samplerate = 44100;
    probe.channels = 2;
    probe.format = major | subtype;
    return sf_format_check(&probe) != 0;
}

std::vector<SrcEncodingChoice> SrcEncodingChoicesForFormat(int formatWord)
{
    std::vector<SrcEncodingChoice> choices;
    const int major = formatWord & kMajorMask;
    const int subtype = formatWord & kSubtypeMask;
    if (SrcContainerItemForFormat(formatWord) < 0)
        return choices;
    bool shown = false;
    for (int encoding : kEncodings)
    {
        if (!SrcIsOfferedEncoding(major, encoding))
            continue;
        choices.push_back({SrcGetEncodingName(encoding, false), encoding});
        shown = shown || encoding == subtype;
    }
    // No entry of kEncodings is 0, so 0 can mark this item without clashing with a real encoding.
    if (!shown)
        choices.push_back({wxString(SrcGetEncodingName(subtype, false)) + " (not available)", 0});
    return choices;
}

int SrcEncodingItemForFormat(const std::vector<SrcEncodingChoice>& choices, int formatWord)
{
    const int subtype = formatWord & kSubtypeMask;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].subtype != 0 && choices[i].subtype == subtype)
            return (int)i;
    // The item that names an encoding the container does not offer.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].subtype == 0)
            return (int)i;
    return -1;
}

int SrcFormatWordForEncoding(int formatWord, int subtype)
{
    // Choosing the "not available" item must not wipe the stored encoding.
    if (subtype == 0)
        return formatWord;
    return (formatWord & (int)0xFFFF0000) | (subtype & kSubtypeMask);
}

int SrcDitherItemForQuantizer(int code)
{
    for (int i = 0; i < kDitherCount; ++i)
        if (kDitherCodes[i] == code)
            return i;
    return -1;
}

int SrcQuantizerForDitherItem(int item, int code)
{
    // With no selection, item -1, a stored code 7 comes back as 7.
    return item >= 0 && item < kDitherCount ? kDitherCodes[item] : code;
}

bool SrcDitherAppliesToFormat(int formatWord)
{
    switch (formatWord & kSubtypeMask)
    {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS: return false;
    // Any subtype not named above counts as requantised, integer PCM among them.
    default: return true;
    }
}
