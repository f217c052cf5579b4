#pragma once
#include <wx/filename.h>

// The channel part of a file name, which makes files partners of one multi-mono set.
enum class FileGroupKind
{
    Single = 0,                 // take.wav
    ChannelLetterInName = 1,    // take.L.wav, take.r.aif
    ChannelNumberInName = 2,    // take.3.wav ("1" to "8" only)
    ChannelLetterExtension = 3, // take.L
    ChannelNumberExtension = 4  // take.1 ... take.8
};

// Kind of the full path's channel part; letters in either case.
FileGroupKind ClassifyFileGroup(const wxFileName& file);
// Same kind (not Single) and the same full path once the channel part (and,
// for a channel in the name, the extension) is cut: the comparison is exact.
bool IsSameFileGroup(const wxFileName& a, const wxFileName& b);
