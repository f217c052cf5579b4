#pragma once
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

// Texts that the configuration summaries, the editors and the conversions share.
// Every function here formats numbers in the C locale, whatever locale the
// process runs in, keeps no shared state and may be called from any thread.

// printf in the C locale; the result is ASCII for ASCII formats.
wxString SrcFormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 44100 -> "44.1kHz", 2822400 -> "2822.4kHz".
wxString SrcFormatRate(int rate);

// "1h:2m:3s.500ms". Computed in 64 bits (DSD lengths overflow 32-bit products);
// a rate of 0 or less gives "0h:0m:0s.0ms".
wxString SrcFormatDuration(uint64_t frames, int rate);

// Every item followed by the separator, the last separator cut off, then the tail.
wxString SrcJoinStrings(const wxArrayString& items, const wxString& separator, const wxString& tail);

// Name of the encoding in the low 16 bits of a format word ("16 bit fixed point"
// or, short, "16bit"); "Invalid encoding"/"invalid" for an unknown one.
const char* SrcGetEncodingName(int format, bool shortName);

// Name of the major format of a format word ("Microsoft Wave (wav)"),
// "Invalid File Format" for an unknown one.
wxString SrcGetFormatName(int format);
