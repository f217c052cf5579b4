#pragma once
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QDspBwfInfo.h"
#include "QDspNChAudioBuffer.h"
#include "QDspRoutingTable.h"
#include "QDspScalarAudioBuffer.h"

// The PCM input of one job through libsndfile: one file, or several whose channels
// together form the job's channel set. Delivers one block of doubles per call with
// input channel j (counted through the files in file order) at output channel
// routing[j]. Files shorter than others continue as silence, and so does the job after its
// longest file (padding lets a resampler flush its latency).
//
// A read error inside a file, and a file that ends before the frames its header gives
// have arrived, are logged and fail the source. Samples that are not finite numbers (NaN,
// infinities) read as 0; each file's count is logged as one warning when it has been read.
// Ogg files are read in Vorbis channel order and delivered in WAV order.
//
// One thread uses a source.
class QDspSource
{
public:
    // Open results, in the order they are tested; GetErrorText gives their texts.
    enum OpenResult
    {
        OPEN_OK = 0,
        OPEN_BAD_BLOCK_SIZE = 6, // block frames below 1; nothing changed
        OPEN_NO_PATHS = 4,
        OPEN_FAILED = 1, // libsndfile could not open a file (its log is logged)
        OPEN_RATE_MISMATCH = 5,
        OPEN_ROUTING_SIZE = 2,  // channel counts do not add up to the routing table's size
        OPEN_ROUTING_RANGE = 3, // a routing entry is negative or not below the channel count
        OPEN_NO_MEMORY = 7
    };

    QDspSource();
    QDspSource(const QDspSource&) = delete;
    QDspSource& operator=(const QDspSource&) = delete;
    ~QDspSource();

    // The text of an OpenResult; "Unknown error (%i)." for any other code.
    static std::string GetErrorText(int code);

    // An OpenResult.
    int Open(const std::vector<std::string>& paths, const QDspRoutingTable& routing, int blockFrames);

    // Reads the next block into GetBlock() and counts it; every block is full. false
    // once the source has failed.
    bool ReadBlock();
    // Lengthens the job by silent frames.
    void AddPadding(uint64_t frames);

    // Of the first file of the last Open; -1 before any file was opened.
    int GetSampleRate() const;

    // The layout of the block's channels (see QDspChannelLayout), each file's as libsndfile
    // gives it, an Ogg file's the one Vorbis defines; SF_CHANNEL_MAP_INVALID for the channels
    // of files that give none. Empty before a file was opened.
    std::vector<int> GetChannelMap() const;
    // Samples of the file read as 0 so far because they were not finite.
    uint64_t GetNonFiniteCount(int file) const;

    // Hands the block just read over without copying it: other, of the block's shape, takes its
    // place for the next read. False, nothing exchanged, for another shape.
    bool SwapBlock(QDspNChAudioBuffer<double>& other);
    const QDspNChAudioBuffer<double>& GetBlock() const { return m_block; }
    QDspNChAudioBuffer<double>& GetBlock() { return m_block; }
    uint64_t GetBlocksRead() const { return m_blocksRead; }
    uint64_t GetBlockCount() const { return m_blockCount; }
    uint64_t GetTotalFrames() const { return m_totalFrames; }
    int GetChannelCount() const { return m_totalChannels; }
    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    bool HasFailed() const { return m_failed; }

    // Metadata of an open file; false (or 0) for an index outside the files.
    bool GetBroadcastInfo(int file, QDspBwfInfo& info);
    // Appends eight entries (string types 1 to 8, "" where missing); true when any was there.
    bool GetTags(int file, std::vector<std::string>& tags);
    // Size of the file's ID3 tag in bytes, 0 when it has none.
    int GetId3TagSize(int file);
    // Copies the tag; size must hold all of it.
    bool GetId3Tag(int file, void* buffer, int size);

private:
    void CloseFiles();
    bool IsFile(int file) const { return file >= 0 && static_cast<size_t>(file) < m_files.size(); }
    const std::vector<unsigned char>& Id3(size_t file);
    void NoteFileRead(size_t file);

    static const uint64_t kReadPiece = 4096;    // frames read at once
    QDspScalarAudioBuffer<double> m_readBuffer; // interleaved, a piece of one file
    QDspNChAudioBuffer<double> m_block;
    std::vector<SNDFILE*> m_files;
    std::vector<SF_INFO> m_infos;
    std::vector<std::string> m_paths;
    std::vector<uint64_t> m_framesRead;
    std::vector<uint64_t> m_framesThere; // the header's frame count, cut where a file ended early
    std::vector<std::vector<unsigned char>> m_id3;
    std::vector<bool> m_id3Read;
    std::vector<std::vector<int>> m_maps; // per file, in the order it delivers its channels
    std::vector<int> m_destination;       // per file channel, counted through the files: its block channel
    std::vector<bool> m_mayHoldNonFinite; // per file: of a floating-point subtype
    std::vector<uint64_t> m_nonFinite;    // per file
    std::vector<bool> m_nonFiniteLogged;
    int m_totalChannels;
    int m_maxChannels;
    QDspRoutingTable m_routing;
    int m_blockFrames;
    uint64_t m_blocksRead;
    uint64_t m_totalFrames;
    uint64_t m_blockCount;
    bool m_failed;
};
