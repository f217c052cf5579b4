#pragma once
#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QDspBwfInfo.h"
#include "QDspNChAudioBuffer.h"
#include "QDspQuantizer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspTempTarget.h"

class QDspSinkWriteback;

// One PCM output file's format: libsndfile's SF_INFO, handed to sf_open as it is, then
// the Vorbis encoding quality from 0.0 to 1.0 (used for the Vorbis subtype only).
struct QDspSinkFormat : public SF_INFO
{
    QDspSinkFormat() : SF_INFO(), vbrQuality(0.0f) {}
    float vbrQuality;
};

// The PCM output of one job through libsndfile: the job's channels go to one file or
// are split over several (each file takes the next run of channels, in file order).
// Blocks of doubles are converted to each file's format (integers through one
// requantiser per channel) and written; at the end the caller cuts the files to their
// exact length. Files close on Close or on the next Open; a sink destroyed unclosed discards
// them. Every file is written under a temporary name beside its own (QDspTempTarget) and
// appears under its name only when closing finishes all of them well; a failed sink, Discard
// and a failed Open leave no file and any earlier one of the name as it was.
//
// Length: a file never grows beyond the frames really written. FLAC and Ogg files
// cannot be cut afterwards, so callers that know the final length set it with
// SetFrameLimit before the first Write; every container then ends exactly there.
// Failure: a short write (disk full) marks the sink failed; it writes nothing more and
// Write, Close and HasFailed report it.
//
// One thread drives a sink.
class QDspSink
{
public:
    // Open results; GetErrorText gives their texts.
    enum OpenResult
    {
        OPEN_OK = 0,
        OPEN_QUANTIZER_RATE = 1, // the quantizer's own code: its type has no filter for the rate
        OPEN_QUANTIZER_TYPE = 2, // the quantizer's own code: no such type
        OPEN_COUNT_MISMATCH = 3, // number of paths differs from the number of formats
        OPEN_CREATE_FAILED = 4,  // libsndfile could not create a file, or no file given
        OPEN_NO_WRITER = 5,      // the first file's subtype has no writer
        OPEN_BAD_BLOCK_SIZE = 6, // block frames below 1
        OPEN_NO_MEMORY = 7       // the conversion buffer could not be allocated
    };
    // The text of an OpenResult; "Unknown error (%i)." for any other code.
    static std::string GetErrorText(int code);

    // The software tag SetTags writes.
    static const char* const kSoftwareTag;

    QDspSink();
    QDspSink(const QDspSink&) = delete;
    QDspSink& operator=(const QDspSink&) = delete;
    virtual ~QDspSink();

    // Closes the files of an earlier Open (unless the counts mismatch or the block
    // size is refused), then creates every file. A failure removes what it created.
    int Open(const std::vector<std::string>& paths, const std::vector<QDspSinkFormat>& formats, int quantizerType,
             int blockFrames, float gain);

    // No file receives more than this many frames (the default is no limit).
    void SetFrameLimit(uint64_t frames);

    // Writes block frames frames (fewer at the frame limit) of the first channels of
    // block to every file. Integer formats are converted in place, so the caller
    // refills the block before the next call. false when the sink has failed.
    bool Write(QDspNChAudioBuffer<double>& block);

    // Cuts one file (or with -1 every file, last first) to frames, clamped to the frames
    // written. true when every cut file is at that length; false past the last file,
    // on a libsndfile failure, or for a FLAC or Ogg file that would need a cut. Any
    // other negative index does nothing and returns true.
    bool Truncate(int file, uint64_t frames);

    // Closes every file, last first, appends the ID3 tags and moves the files to their
    // names. false, and no file moved, when the sink failed or closing, tagging or moving
    // a file failed (each logged).
    bool Close();
    // Closes every file and removes it: for a job that was stopped or failed.
    void Discard();

    bool HasFailed() const { return m_failed; }
    int GetFileCount() const { return static_cast<int>(m_paths.size()); }
    int GetChannelCount() const { return m_totalChannels; }
    uint64_t GetFramesWritten(int file) const;

    // Metadata, set after Open and before the first Write. All return false for an
    // index outside the files, without touching libsndfile.
    // The bext record goes to WAV and RF64 files only.
    bool SetBroadcastInfo(int file, const QDspBwfInfo& info);
    // Entry i is string type i + 1 (up to 8 entries); with more than two entries the
    // software tag (entry 2) becomes kSoftwareTag. FLAC and Ogg files get the text as UTF-8
    // (QDspTagText); containers without tags get none. false, with a line naming the tag, for
    // a tag too long for the container or one libsndfile refuses; the tags before it are set.
    bool SetTags(int file, const std::vector<std::string>& tags);
    // Kept until Close attaches it; WAV, WAVEX, RF64 and AIFF files only.
    bool SetId3Tag(int file, const void* data, int size);
    // The layout of the job's channels (see QDspChannelLayout), block channel by block channel:
    // each file of more than two channels that can hold one takes the run of it its channels
    // have, or the usual one for its count where the run cannot be known. WAV files of more
    // than two channels are written as WAVE_FORMAT_EXTENSIBLE, with the usual layout unless
    // this gives another; Ogg files hold their channels in Vorbis order.
    void SetChannelMap(const std::vector<int>& job);

private:
    typedef bool (QDspSink::*Writer)(QDspNChAudioBuffer<double>& block, unsigned frames);

    bool WriteShort(QDspNChAudioBuffer<double>& block, unsigned frames);
    bool WriteInt24(QDspNChAudioBuffer<double>& block, unsigned frames);
    bool WriteInt32(QDspNChAudioBuffer<double>& block, unsigned frames);
    bool WriteFloat(QDspNChAudioBuffer<double>& block, unsigned frames);
    bool WriteDouble(QDspNChAudioBuffer<double>& block, unsigned frames);
    template <typename Sample, int Bits> bool WriteInteger(QDspNChAudioBuffer<double>& block, unsigned frames);
    template <typename Sample> bool WriteScaled(QDspNChAudioBuffer<double>& block, unsigned frames);
    int OpenFiles(const std::vector<std::string>& paths, int quantizerType);
    bool Written(size_t file, sf_count_t put, unsigned frames);
    bool TruncateOne(size_t file, uint64_t frames);
    bool IsOpenFile(int file) const;
    bool SetLayout(size_t file, std::vector<int> map);

    int m_totalChannels;
    int m_maxChannels;
    int m_blockFrames;
    float m_gain;
    uint64_t m_frameLimit;
    bool m_failed;
    QDspScalarAudioBuffer<char> m_scratch;
    Writer m_writer;
    std::vector<QDspSinkFormat> m_formats;
    std::vector<SNDFILE*> m_files;
    std::vector<std::string> m_paths; // the final names, for the log
    std::vector<std::unique_ptr<QDspTempTarget>> m_temps;
    std::vector<uint64_t> m_framesWritten;
    std::vector<std::vector<unsigned char>> m_id3;
    std::vector<int> m_channelOf; // per file channel, counted through the files: its block channel
    std::vector<QDspQuantizer> m_quantizers;
    std::unique_ptr<QDspSinkWriteback> m_writeback;
};
