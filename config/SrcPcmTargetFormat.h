#pragma once
#include <cstdint>

#include <wx/string.h>

// Rules for the PCM target format word of the P2P and D2P configurations:
// the libsndfile major format in bits 16 to 27, the encoding in bits 0 to 15.

// The word with its encoding made one that the container can hold (the
// endianness bits cleared). False, and the word unchanged, for a container
// that is no PCM target (the DSDIFF and MP3 pseudo formats included).
bool NormalizePcmTargetFormat(int& format);

// Expected bytes per sample of one channel in a target of that format.
float EstimateBytesPerSample(int format, float vorbisQuality);

// File extension for the major format of the word ("wav", ..., "invalid").
wxString GetTargetExtension(int format);

// Largest file the major format can hold: no limit for W64, CAF, RAW and RF64,
// otherwise 4 GiB - 1.
uint64_t GetMaxPcmTargetFileSize(int format);

// True for a sample rate that the PCM targets and inputs accept (44.1 to 384 kHz).
bool IsPcmTargetRate(int rate);
