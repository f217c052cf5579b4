#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "QDspComment.h"
#include "QDspPosixFile.h"
#include "QDspTempTarget.h"

class QDspAbsoluteStartTimeChunk;
class QDspChannelsChunk;
class QDspCommentsChunk;
class QDspCompressionTypeChunk;
class QDspFormDSDChunk;
class QDspLoudspeakerConfigurationChunk;
class QDspSampleRateChunk;

// Result codes of QDspDffFile; GetErrorText gives their texts.
enum
{
    QDSP_DFF_OK = 0,
    QDSP_DFF_CANNOT_OPEN = 1,
    QDSP_DFF_NOT_WRITE_MODE = 2,
    QDSP_DFF_NOT_READ_MODE = 3,
    QDSP_DFF_NOT_OPEN = 4,
    QDSP_DFF_ALREADY_OPEN = 5,
    QDSP_DFF_ALREADY_CLOSED = 6,
    QDSP_DFF_NO_SOUND_DATA = 7,
    QDSP_DFF_NO_CHANNELS = 8,
    QDSP_DFF_COMPRESSION_UNSUPPORTED = 9,
    QDSP_DFF_COMPRESSION_MISMATCH = 10,
    QDSP_DFF_NO_COMPRESSION = 11,
    QDSP_DFF_MANDATORY_MISSING = 12,
    QDSP_DFF_DST_UNSUPPORTED = 13,
    QDSP_DFF_WRITE_FAILED = 14,
    QDSP_DFF_SEEK_FAILED = 15,
    QDSP_DFF_READ_FAILED = 16,
    QDSP_DFF_INCONSISTENT = 17,
};

// One DSDIFF file, open for reading or for writing, with its chunk tree.
// Sound data are byte frames: one byte per channel in CHNL order, each byte
// eight 1-bit samples, the earliest in the most significant bit.
//
// Copies never share a descriptor: a copy of a file open for reading opens the
// same path anew; a copy of a file open for writing, or of a closed one, is
// closed. So an open writer must stay where it is until it is closed.
class QDspDffFile
{
public:
    enum
    {
        MODE_CLOSED = 0,
        MODE_READ = 1,
        MODE_WRITE = 2
    };
    enum
    {
        COMPRESSION_NONE = 0,
        COMPRESSION_DSD = 1,
        COMPRESSION_DST = 2
    };

    QDspDffFile();
    QDspDffFile(const QDspDffFile& other);
    QDspDffFile& operator=(const QDspDffFile& other);
    // Closes an open file; a writer is finished.
    virtual ~QDspDffFile();

    // 17, with a warning naming the file and the reason, when the CHNL count, its
    // IDs and the sound data size disagree with each other or with the file.
    int OpenRead(const char* path);
    // Takes ownership of every chunk, also on failure. Comments, start time and
    // loudspeaker chunk may be null; the comments are written after the sound data.
    int OpenWrite(const char* path, QDspChannelsChunk* channels, QDspSampleRateChunk* rate,
                  QDspCompressionTypeChunk* compression, QDspCommentsChunk* comments,
                  QDspAbsoluteStartTimeChunk* startTime, QDspLoudspeakerConfigurationChunk* loudspeakers);
    // byteFrames x channel count bytes, already interleaved. After a failed write every
    // later write and Close report the failure too.
    int WriteDsd(const unsigned char* data, uint32_t byteFrames);
    // Fills byteFrames x channel count bytes; after the data, and for bytes the file
    // no longer holds, with DSD silence 0xAA.
    int ReadDsd(unsigned char* data, uint64_t byteFrames);
    // Byte frames of silence to deliver after the data before IsEof: samples / 8, rounded up.
    int SetTrailingSilence(uint32_t samples);
    bool IsEof() const;
    // Cuts the sound data to whole byte frames of samples; never lengthens the file.
    int Truncate(uint64_t samples);
    // Finishes a writer (sizes, comments), closes it and only then gives it its name (it is
    // written under a temporary one beside it); a writer that failed is removed and an
    // earlier file of the name stays as it was. 6 when already closed.
    int Close();
    // Closes a writer and removes it unfinished, for a stopped or failed job; a reader just closes.
    int Discard();

    // A fresh text per call, also for codes outside the table.
    static std::string GetErrorText(int code);

    const std::string& GetFileName() const { return m_fileName; }
    int GetChannelCount() const { return m_channelCount; }
    uint32_t GetSampleRate() const;
    uint64_t GetStartSample() const;
    const std::vector<QDspComment>* GetComments() const;
    const char* GetChannelId(int index) const;
    uint64_t GetByteFrameCount() const;
    void Dump(std::ostream& os) const;
    int GetCompression() const { return m_compression; }
    bool operator==(const QDspDffFile& other) const;

private:
    void Reset();
    void DeleteTree();
    int FailOpen(int code);
    // Reading: why the channel count, the CHNL entries and the sound data size do
    // not fit each other and the file; empty when they do.
    std::string FindInconsistency(const QDspChannelsChunk& channels);

    int m_mode;
    QDspPosixFile m_file;
    QDspTempTarget m_target; // a writer's file until Close names it
    QDspFormDSDChunk* m_root;
    std::string m_fileName;
    uint64_t m_fileSize;
    uint64_t m_dataStart;
    uint64_t m_dataLength;
    uint32_t m_trailingSilenceLimit;
    uint32_t m_trailingSilenceCount;
    int m_compression;
    QDspCommentsChunk* m_keptComments;
    int m_channelCount;
    // Writing: the first write failure, reported again by every later write and by Close.
    int m_writeFailure;
};

// Moves the file position relative to the start (0), the current position (1) or
// the end (2); any other origin counts as 1. UINT64_MAX when the move fails.
uint64_t QDspSeek64(QDspPosixFile& file, int64_t offset, int origin);
