#pragma once
#include <vector>

#include <wx/string.h>

// What the container, encoding and dither choices of the P2P and D2P editors
// offer and store. Format word: libsndfile major format (the container) in
// bits 16 to 27, subtype (the encoding) in bits 0 to 15.

// Container items 0 to 13: WAV, AIFF, AU, RAW, W64, SD2, CAF, MAT4, MAT5,
// WAVEX, PAF, RF64, FLAC, OGG (the item order of the layouts).
int SrcContainerItemCount();
// The major format of item, WAV for any other item or no selection.
int SrcContainerMajorFormat(int item);
// The item of the word's container; -1 for a container that is not offered
// (the DSDIFF and MP3 pseudo formats among them).
int SrcContainerItemForFormat(int formatWord);
// The word with its container replaced; encoding and top bits stay.
int SrcFormatWordForContainerItem(int formatWord, int item);

// True when this libsndfile can write the encoding in the container and the
// configuration keeps it there (it is the encoding the configuration's check
// leaves unchanged). Writability does not hang on the PCM target rates or on
// 1 to 8 channels, so one stereo 44.1 kHz probe stands for them all.
bool SrcIsOfferedEncoding(int major, int subtype);

// One item of the encoding choice: its label and its item data, the subtype
// it stores; item data 0 stores nothing.
struct SrcEncodingChoice
{
    wxString label;
    int subtype;

    bool operator==(const SrcEncodingChoice& other) const { return label == other.label && subtype == other.subtype; }
};

// The encodings the word's container offers, in the order 16, 24, 32 bit,
// float, double, Vorbis, labelled with their long names. When the word's own
// encoding is not among them (a stored configuration this libsndfile can no
// longer write, or a container just changed), one more item names it,
// "<name> (not available)", with item data 0, so it is shown for what it is
// and never silently changed. A container that is not offered gives no items.
std::vector<SrcEncodingChoice> SrcEncodingChoicesForFormat(int formatWord);
// The item that shows the word's encoding in those choices; -1 when none does.
int SrcEncodingItemForFormat(const std::vector<SrcEncodingChoice>& choices, int formatWord);
// The word with the encoding of an item's data; data 0 leaves it unchanged.
int SrcFormatWordForEncoding(int formatWord, int subtype);

// Dither items 0 to 4 are the quantizer codes 4 (Truncate), 0 (TPDF), 1, 2, 3
// (POWr1 to POWr3), the requantiser types that the QUANTIZER key stores.
// A code the requantiser does not know (5 and above, negative) shows no item,
// and no item ever stores one; any other selection keeps the code.
int SrcDitherItemForQuantizer(int code);
int SrcQuantizerForDitherItem(int item, int code);
// Floating-point and Vorbis targets are not requantised: no dither choice.
bool SrcDitherAppliesToFormat(int formatWord);
