#pragma once
#include <cstdint>

#include <wx/confbase.h>
#include <wx/string.h>

#include "QDspSink.h"

// Rules for the PCM target format word of the P2P and D2P configurations:
// the libsndfile major format in bits 16 to 27, the encoding in bits 0 to 15.

// The word with its encoding made one that the container can hold (the
// endianness bits cleared). False, and the word unchanged, for a container
// that is no PCM target (the DSDIFF and MP3 pseudo formats included).
bool SrcNormalizePcmTargetFormat(int& format);

// Expected bytes per sample of one channel in a target of that format.
float SrcEstimateBytesPerSample(int format, float vorbisQuality);

// Largest file the major format can hold: no limit for W64, CAF, RAW and RF64,
// otherwise 4 GiB - 1.
uint64_t SrcGetMaxPcmTargetFileSize(int format);

// True for a sample rate that the PCM targets and inputs accept (44.1 to 384 kHz).
bool SrcIsPcmTargetRate(int rate);

// The PCM target that the P2P and D2P configurations share: a QDspSinkFormat
// and a requantiser code. Channels stay 2 here; the conversions set each
// job's own count.

// 44100 Hz, 2 channels, 16-bit WAV, Vorbis quality 0.5.
QDspSinkFormat SrcDefaultPcmTarget();

// The mode stage of the check: 0; 27 a rate that is no PCM rate; 28 a
// container that is no PCM target; 33 a format libsndfile refuses; 29 a
// quantizer other than 0 to 4. The normalised format word is stored; an encoding
// it changes (other than the 16 bit an Ogg target starts from) is logged as a warning.
int SrcCheckPcmTarget(QDspSinkFormat& format, int quantizer);

// Texts of the codes 27 to 33; null for any other code.
const char* SrcPcmTargetErrorText(int code);

// QUANTIZER, FORMAT, SAMPLERATE and VORBIS_QUALITY. Load gives 0, or 22 when
// a key is missing, not a number, does not fit its field, or the quality is
// outside 0 to 1; nothing is stored then. Save gives false when a write fails.
int SrcLoadPcmTarget(wxConfigBase& config, QDspSinkFormat& format, int& quantizer);
bool SrcSavePcmTarget(wxConfigBase& config, const QDspSinkFormat& format, int quantizer);

// The mode block of the summary: format, sub-format and dither lines.
void SrcDescribePcmTarget(wxString& out, const QDspSinkFormat& format, int quantizer);

// All six stream fields and the Vorbis quality.
bool SrcSamePcmTarget(const QDspSinkFormat& a, const QDspSinkFormat& b);
