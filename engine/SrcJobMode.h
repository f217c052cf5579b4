#pragma once
#include <wx/string.h>

// What sets the jobs of one conversion apart as they begin: their kind (SrcConversionMode), how their
// error lines end, and how their files are collected. One a conversion, picked through Of.
struct SrcJobMode
{
    int kind;
    // Closes the block size's error line, and every other error line of a job that cannot begin.
    const char* blockEnding;
    const char* ending;
    // Logs which group a Smart-interleave job is.
    bool announceGroups;
    // Fails a job whose inputs have no channels.
    bool rejectNoChannels;

    // The mode of the kind's jobs; PCM to PCM for an unknown kind.
    static const SrcJobMode& Of(int kind);
    // ending, for the error lines that add it to their own text.
    wxString Ending() const { return ending; }
};
