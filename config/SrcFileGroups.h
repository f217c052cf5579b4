#pragma once
#include <wx/filename.h>

// The channel part of a file name, which makes files partners of one multi-mono set.
enum SrcFileGroupKind
{
    SRC_FILE_GROUP_SINGLE = 0,                   // take.wav
    SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME = 1,   // take.L.wav, take.r.aif
    SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME = 2,   // take.3.wav ("1" to "8" only)
    SRC_FILE_GROUP_CHANNEL_LETTER_EXTENSION = 3, // take.L
    SRC_FILE_GROUP_CHANNEL_NUMBER_EXTENSION = 4  // take.1 ... take.8
};

// Kind of the full path's channel part; letters in either case.
SrcFileGroupKind SrcClassifyFileGroup(const wxFileName& file);
// Same kind (not Single) and the same full path once the channel part (and,
// for a channel in the name, the extension) is cut: the comparison is exact.
bool SrcIsSameFileGroup(const wxFileName& a, const wxFileName& b);
