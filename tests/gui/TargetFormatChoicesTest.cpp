// What the container, encoding and dither choices offer and store, against this libsndfile.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <set>

#include "QDspQuantizer.h"
#include "SrcFormatText.h"
#include "SrcPcmTargetFormat.h"
#include "SrcTargetFormatChoices.h"

namespace
{
// Compares the choices offered for a target format with a table of containers and with
// libsndfile's own answer. A format word joins a container's major format with an encoding's
// subtype, and the tests build such words, turn them into list items and turn items back into
// words. Containers gives the expected lists, LibsndfileWrites narrows them to what the library
// accepts, and Offered reduces the program's choices to a set that can be compared. The dither
// test does the same round trip between items and requantiser codes.
struct Container
{
    const char* name;
    int major;
    std::set<int> listed; // the encodings a container lists, before libsndfile has its say
};

const int k16 = SF_FORMAT_PCM_16, k24 = SF_FORMAT_PCM_24, k32 = SF_FORMAT_PCM_32, kFloat = SF_FORMAT_FLOAT,
          kDouble = SF_FORMAT_DOUBLE, kVorbis = SF_FORMAT_VORBIS;

// The index in this table is the item number, so the rows must stand in the order of the program's
// container list. The table is static, so references to its rows stay valid.
const std::vector<Container>& Containers()
{
    static const std::set<int> all = {k16, k24, k32, kFloat, kDouble};
    static const std::set<int> mat = {k16, k32, kFloat, kDouble};
    static const std::vector<Container> table = {
        {"WAV", 0x010000, all},
        {"AIFF", 0x020000, all},
        {"AU", 0x030000, all},
        {"RAW", 0x040000, all},
        {"W64", 0x0B0000, all},
        {"SD2", 0x160000, {k16, k24}},
        {"CAF", 0x180000, all},
        {"MAT4", 0x0C0000, mat},
        {"MAT5", 0x0D0000, mat},
        {"WAVEX", 0x130000, all},
        {"PAF", 0x050000, {k16, k24, k32}},
        {"RF64", 0x220000, all},
        {"FLAC", 0x170000, {k16, k24}},
        {"OGG", 0x200000, {kVorbis}},
    };
    return table;
}

// The answer depends on rate and channels as well as on the word, so a format accepted in stereo
// still has to be asked for at other settings.
bool LibsndfileWrites(int word, int rate, int channels)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = word;
    return sf_format_check(&info) != 0;
}

// Subtype 0 marks the entry for an encoding that is not available, so it is left out. As a set,
// the result says nothing about order or duplicates.
std::set<int> Offered(const std::vector<SrcEncodingChoice>& choices)
{
    std::set<int> out;
    for (const SrcEncodingChoice& c : choices)
        if (c.subtype != 0)
            out.insert(c.subtype);
    return out;
}
} // namespace

TEST(TargetFormatChoices, ContainerItems)
{
    ASSERT_EQ(SrcContainerItemCount(), (int)Containers().size());
    for (int item = 0; item < SrcContainerItemCount(); ++item)
    {
        const Container& c = Containers()[(size_t)item];
        EXPECT_EQ(SrcContainerMajorFormat(item), c.major) << c.name;
        // The encoding must not matter for finding the container: 24 bit is used even with OGG,
        // which lists only Vorbis.
        EXPECT_EQ(SrcContainerItemForFormat(c.major | k24), item) << c.name;
        // The encoding and the top bits stay when the container changes.
        EXPECT_EQ(SrcFormatWordForContainerItem((int)0x10000000 | SF_FORMAT_AIFF | k24, item),
                  (int)0x10000000 | c.major | k24);
    }
    EXPECT_EQ(SrcContainerItemForFormat(0x0FF10000 | 0xFFF1), -1); // DSDIFF
    EXPECT_EQ(SrcContainerItemForFormat(0x0FF20000), -1);          // MP3
    // An item outside the list, here -1 and 14, one past the last, falls back to WAV and keeps the
    // encoding, even Vorbis.
    EXPECT_EQ(SrcFormatWordForContainerItem(0x0FF10000 | k16, -1), SF_FORMAT_WAV | k16);
    EXPECT_EQ(SrcFormatWordForContainerItem(SF_FORMAT_OGG | kVorbis, 14), SF_FORMAT_WAV | kVorbis);
}

// Every container offers exactly what it lists and this libsndfile writes, at
// every target rate and channel count, and the configuration's check keeps it.
TEST(TargetFormatChoices, EncodingsAreWhatLibsndfileWrites)
{
    const int rates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    for (const Container& c : Containers())
    {
        std::set<int> writable;
        for (int encoding : c.listed)
            if (LibsndfileWrites(c.major | encoding, 44100, 2))
                writable.insert(encoding);
        // The word asked about must hold a writable encoding, or the list would gain an extra
        // entry with subtype 0. The set is sorted, so this is the lowest one.
        const int first = writable.empty() ? k16 : *writable.begin();
        const std::vector<SrcEncodingChoice> choices = SrcEncodingChoicesForFormat(c.major | first);
        EXPECT_EQ(Offered(choices), writable) << c.name;
        for (const SrcEncodingChoice& choice : choices)
        {
            ASSERT_NE(choice.subtype, 0) << c.name << ": a writable encoding needs no stand-in";
            EXPECT_EQ(choice.label, SrcGetEncodingName(choice.subtype, false)) << c.name;
            // The set above was found at 44100 Hz in stereo only; this tries each offered encoding
            // at 64 combinations of rate and channels.
            for (int rate : rates)
                for (int channels = 1; channels <= 8; ++channels)
                    EXPECT_TRUE(LibsndfileWrites(c.major | choice.subtype, rate, channels))
                        << c.name << " " << choice.label << " " << rate << " " << channels;
            QDspSinkFormat target = SrcDefaultPcmTarget();
            target.format = c.major | choice.subtype;
            EXPECT_EQ(SrcCheckPcmTarget(target, 0), 0) << c.name << " " << choice.label;
            // A return of 0 is not enough: the check could accept the target and still have
            // replaced its format.
            EXPECT_EQ(target.format, c.major | choice.subtype) << c.name << " " << choice.label;
        }
    }
    // Listed but not written by this libsndfile: PAF's 32-bit is not offered.
    EXPECT_EQ(Offered(SrcEncodingChoicesForFormat(SF_FORMAT_PAF | k16)), (std::set<int>{k16, k24}));
    const std::vector<SrcEncodingChoice> ogg = SrcEncodingChoicesForFormat(SF_FORMAT_OGG | kVorbis);
    ASSERT_EQ(ogg.size(), 1u);
    EXPECT_EQ(ogg[0].label, "Vorbis lossy");
    // For a container outside the table the list is empty, without even a "not available" entry.
    EXPECT_TRUE(SrcEncodingChoicesForFormat(0x0FF10000 | 0xFFF1).empty());
}

// A stored encoding the container cannot take is named as not available and
// is never replaced by picking that item.
TEST(TargetFormatChoices, UnwritableEncodingIsShownNotChanged)
{
    struct Case
    {
        int word;
        const char* label;
        // The number of writable encodings, and so also the index of the unavailable entry that
        // follows them. MAT5 with 24 bit has four writable ones, which makes five choices with the
        // stored one at item 4.
        size_t offered;
    };
    for (const Case& c : {Case{SF_FORMAT_PAF | k32, "32 bit fixed point (not available)", 2},
                          Case{SF_FORMAT_FLAC | k32, "32 bit fixed point (not available)", 2},
                          Case{SF_FORMAT_MAT5 | k24, "24 bit fixed point (not available)", 4},
                          Case{SF_FORMAT_WAV | SF_FORMAT_PCM_S8, "Invalid encoding (not available)", 5},
                          Case{SF_FORMAT_OGG | k16, "16 bit fixed point (not available)", 1}})
    {
        const std::vector<SrcEncodingChoice> choices = SrcEncodingChoicesForFormat(c.word);
        ASSERT_EQ(choices.size(), c.offered + 1) << c.label;
        EXPECT_EQ(choices.back().label, c.label);
        EXPECT_EQ(choices.back().subtype, 0);
        const int item = SrcEncodingItemForFormat(choices, c.word);
        EXPECT_EQ(item, (int)c.offered);
        // Subtype 0 leaves the word as it is, so choosing the unavailable entry keeps FLAC with 32
        // bit stored.
        EXPECT_EQ(SrcFormatWordForEncoding(c.word, choices[(size_t)item].subtype), c.word);
    }
    const std::vector<SrcEncodingChoice> wav = SrcEncodingChoicesForFormat(SF_FORMAT_WAV | k24);
    ASSERT_EQ(wav.size(), 5u);
    // Item 1, as only the 16 bit entry comes before it; an empty list, below, gives -1.
    EXPECT_EQ(SrcEncodingItemForFormat(wav, SF_FORMAT_WAV | k24), 1);
    EXPECT_EQ(SrcFormatWordForEncoding(SF_FORMAT_WAV | k24, kFloat), SF_FORMAT_WAV | kFloat);
    EXPECT_EQ(SrcEncodingItemForFormat({}, SF_FORMAT_WAV | k24), -1);
}

// The dither items store requantiser types, the codes of the QUANTIZER key;
// a code the requantiser refuses has no item and is never stored.
TEST(TargetFormatChoices, DitherItemsAreRequantiserTypes)
{
    // Truncate is code 4 but the first item, so codes 0 to 3 each move up by one: TPDF, code 0, is
    // item 1.
    const int items[] = {1, 2, 3, 4, 0}; // item of code 0 to 4
    const char* names[] = {"TPDF", "POWr1", "POWr2", "POWr3", "Truncate"};
    for (int code = 0; code < 5; ++code)
    {
        EXPECT_EQ(SrcDitherItemForQuantizer(code), items[code]);
        // The 99 is the fallback for an unknown item and must not come back for a valid one.
        EXPECT_EQ(SrcQuantizerForDitherItem(items[code], 99), code);
        EXPECT_STREQ(QDspQuantizerName((unsigned)code), names[code]);
        QDspQuantizer quantizer;
        EXPECT_EQ(quantizer.Init(44100, (unsigned)code, 1.0f), 0) << code;
    }
    // Codes just past the end, below zero and far out. As unsigned, -1 becomes a huge value, which
    // Init has to refuse as well.
    for (int code : {5, 6, -1, 1000})
    {
        EXPECT_EQ(SrcDitherItemForQuantizer(code), -1) << code;
        QDspQuantizer quantizer;
        EXPECT_NE(quantizer.Init(44100, (unsigned)code, 1.0f), 0) << code;
        QDspSinkFormat target = SrcDefaultPcmTarget();
        // The target itself is the default one, so the error 29 comes from the dither code alone.
        EXPECT_EQ(SrcCheckPcmTarget(target, code), 29) << code;
    }
    // Items outside 0 to 4 return the second argument, so having nothing selected (-1) keeps the
    // stored code.
    EXPECT_EQ(SrcQuantizerForDitherItem(-1, 3), 3);
    EXPECT_EQ(SrcQuantizerForDitherItem(5, 3), 3);

    // Dither goes with fixed point encodings, 32 bit included, and not with floating point or
    // Vorbis.
    EXPECT_TRUE(SrcDitherAppliesToFormat(SF_FORMAT_WAV | k16));
    EXPECT_TRUE(SrcDitherAppliesToFormat(SF_FORMAT_WAV | k32));
    EXPECT_FALSE(SrcDitherAppliesToFormat(SF_FORMAT_WAV | kFloat));
    EXPECT_FALSE(SrcDitherAppliesToFormat(SF_FORMAT_AIFF | kDouble));
    EXPECT_FALSE(SrcDitherAppliesToFormat(SF_FORMAT_OGG | kVorbis));
}
