/*
 * Reads and writes DSDIFF files as a chunk tree in m_root plus one stretch of interleaved sound
 * bytes. m_mode gates the calls: OpenRead parses and checks the headers for ReadDsd, while
 * OpenWrite puts out provisional headers that Close completes once the sound length is known.
 * Neither ReadDsd nor WriteDsd seeks, so both continue from the file offset left by the call
 * before. A writer fills a temporary file held by m_target; Close gives it the real name after
 * full success, and Discard or the destructor drops it.
 */
#include "QDspDffFile.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDSDSoundDataChunk.h"
#include "QDspFormDSDChunk.h"
#include "QDspFormatVersionChunk.h"
#include "QDspLogMessage.h"
#include "QDspLoudspeakerConfigurationChunk.h"
#include "QDspPropertyChunk.h"
#include "QDspSampleRateChunk.h"

namespace
{
// The bits 10101010 hold as many ones as zeros, so the 1-bit signal averages to zero. A zero byte
// would instead mean a full-scale negative level.
const unsigned char kDsdSilence = 0xAA;

// Narrows a chunk result to the two failures a writer reports: a failed positioning keeps its own
// code, and any other failure counts as a failed write.
int FromChunkResult(int r)
{
    if (r == QDSP_CHUNK_OK)
        return QDSP_DFF_OK;
    return r == QDSP_CHUNK_SEEK_FAILED ? QDSP_DFF_SEEK_FAILED : QDSP_DFF_WRITE_FAILED;
}

// Gives the first chunk with this ID, or null when there is no tree, no match, or the match is of
// another class than T. The upcast selects the base's const Find, and the const_cast lets const
// getters share this helper with OpenRead and Close. The pointer belongs to the tree and dies with
// DeleteTree.
template <class T> T* FindChunk(const QDspFormDSDChunk* root, const char* id)
{
    if (!root)
        return nullptr;
    return dynamic_cast<T*>(const_cast<QDspDffChunk*>(static_cast<const QDspDffChunk*>(root)->Find(id)));
}
} // namespace

// Both pointers must be null before Reset runs, because Reset deletes what they point to.
QDspDffFile::QDspDffFile() : m_root(nullptr), m_keptComments(nullptr)
{
    Reset();
}

// The copy parses the file again and starts at its first sound byte, whatever the other's offset,
// and with no trailing silence set. If the reopening fails, the copy simply stays closed.
QDspDffFile::QDspDffFile(const QDspDffFile& other) : QDspDffFile()
{
    if (other.m_mode == MODE_READ)
        OpenRead(other.m_fileName.c_str());
}

QDspDffFile& QDspDffFile::operator=(const QDspDffFile& other)
{
    // Closing first would lose the very file to be reopened.
    if (this == &other)
        return *this;
    // A writer replaced by assignment is finished and takes its name here, unlike one that is
    // destroyed while open. The result of Close is not passed on.
    if (m_mode != MODE_CLOSED)
        Close();
    if (other.m_mode == MODE_READ)
        OpenRead(other.m_fileName.c_str());
    return *this;
}

QDspDffFile::~QDspDffFile()
{
    // A writer nobody closed belongs to a job that did not end well: it never takes its name.
    if (m_mode == MODE_WRITE)
        Discard();
    else if (m_mode != MODE_CLOSED)
        Close();
    DeleteTree();
    // The comments of a writer are held outside the tree, and neither Close nor Discard frees
    // them, so they need their own delete.
    delete m_keptComments;
}

void QDspDffFile::Reset()
{
    m_mode = MODE_CLOSED;
    DeleteTree();
    m_fileName.clear();
    m_fileSize = 0;
    m_dataStart = 0;
    m_dataLength = 0;
    m_trailingSilenceLimit = 0;
    m_trailingSilenceCount = 0;
    m_compression = COMPRESSION_NONE;
    delete m_keptComments;
    m_keptComments = nullptr;
    m_channelCount = 0;
    m_writeFailure = QDSP_DFF_OK;
}

void QDspDffFile::DeleteTree()
{
    delete m_root;
    m_root = nullptr;
}

// Undoes a half-done OpenRead and hands the code back, so that a caller can fail in one statement.
// Chunk pointers taken from the tree are dangling afterwards; the file name is kept.
int QDspDffFile::FailOpen(int code)
{
    m_file.Close();
    DeleteTree();
    m_compression = COMPRESSION_NONE;
    m_channelCount = 0;
    m_mode = MODE_CLOSED;
    return code;
}

int QDspDffFile::OpenRead(const char* path)
{
    if (m_mode != MODE_CLOSED)
        return QDSP_DFF_ALREADY_OPEN;
    m_fileName = path ? path : "";
    if (m_file.OpenRead(path))
        return QDSP_DFF_CANNOT_OPEN;
    if (m_file.GetSize(&m_fileSize))
        return FailOpen(QDSP_DFF_CANNOT_OPEN);
    if (m_file.SeekTo(0))
        return FailOpen(QDSP_DFF_SEEK_FAILED);

    DeleteTree();
    m_root = new QDspFormDSDChunk();
    // A file that is not DSDIFF leaves an empty tree and fails below; damage was logged.
    m_root->Read(m_file, m_fileSize);

    QDspCompressionTypeChunk* compression = FindChunk<QDspCompressionTypeChunk>(m_root, "CMPR");
    if (!compression)
        return FailOpen(QDSP_DFF_NO_COMPRESSION);
    // This test precedes the one for the compression type, so a file without a "DSD " chunk
    // reports 7 whatever its CMPR says. Code 10 is left for files that have the chunk but name
    // another compression.
    QDspDffChunk* sound = FindChunk<QDspDffChunk>(m_root, "DSD ");
    if (!sound)
        return FailOpen(QDSP_DFF_NO_SOUND_DATA);
    if (!compression->IsDsd())
        return FailOpen(QDSP_DFF_COMPRESSION_MISMATCH);

    m_compression = COMPRESSION_DSD;
    // The header was read whole, so the data start lies inside the file; tested without overflow anyway.
    m_dataStart = sound->GetPosition() + QDspDffChunk::HEADER_BYTES;
    m_dataLength = sound->GetSize();

    QDspChannelsChunk* channels = FindChunk<QDspChannelsChunk>(m_root, "CHNL");
    // Without channels no byte frame could ever be read.
    if (!channels || channels->GetChannelCount() == 0)
        return FailOpen(QDSP_DFF_NO_CHANNELS);
    // Must be set, and be non-zero, before FindInconsistency, which divides by it.
    m_channelCount = channels->GetChannelCount();

    // Frames cut to the wrong width would play one channel's bytes as another's, so a
    // header that disagrees with itself or with the file is refused, not guessed at.
    const std::string why = FindInconsistency(*channels);
    if (!why.empty())
    {
        // A warning, as every finding of the parser: the caller reports the failed open itself.
        QDspLogMessage("DSDIFF file \"" + QDspEscapeText(m_fileName) + "\" refused: " + why, QDSP_LOG_WARNING);
        return FailOpen(QDSP_DFF_INCONSISTENT);
    }
    for (int c = 0; c < m_channelCount; ++c)
        if (!QDspIsPrintableId(channels->GetIds()[static_cast<size_t>(c)]))
            // The IDs only label the channels, so an odd one is shown, not fatal.
            QDspLogMessage("Channel ID (" + QDspEscapeText(channels->GetIds()[static_cast<size_t>(c)]) + ") of \"" +
                               QDspEscapeText(m_fileName) + "\" is not printable ASCII.",
                           QDSP_LOG_WARNING);

    // Parsing and the check for an empty sound chunk both move the offset, and ReadDsd takes it as
    // it stands.
    if (m_file.SeekTo(m_dataStart))
        return FailOpen(QDSP_DFF_SEEK_FAILED);
    // Set last, so a failed open leaves the object closed.
    m_mode = MODE_READ;
    return QDSP_DFF_OK;
}

// Returns the first disagreement found. The order matters: the duplicate checks come first because
// FindChunk looked at just the first match, and the length is compared with the file before its
// frames are judged.
std::string QDspDffFile::FindInconsistency(const QDspChannelsChunk& channels)
{
    const unsigned long long count = static_cast<unsigned long long>(m_channelCount);
    if (m_root->Count("CHNL") != 1)
        return "it holds more than one CHNL chunk.";
    if (m_root->Count("DSD ") != 1)
        return "it holds more than one DSD chunk.";
    if (channels.GetSpareBytes() != 0)
        return QDspFormatString("the channel count %llu of its CHNL chunk leaves %llu bytes of it unused.", count,
                                static_cast<unsigned long long>(channels.GetSpareBytes()));
    // With data starting at 100 in a file of 1000 bytes, 900 are present, so a claim of 901 is
    // refused. A start beyond the file gives 0 instead of wrapping around.
    const uint64_t present = m_dataStart <= m_fileSize ? m_fileSize - m_dataStart : 0;
    if (m_dataLength > present)
        return QDspFormatString("its DSD chunk claims %llu bytes, but only %llu follow in the file.",
                                static_cast<unsigned long long>(m_dataLength),
                                static_cast<unsigned long long>(present));
    // For example, 10 bytes for 4 channels leave 2 over, so the last frame would lack two
    // channels.
    if (m_dataLength % static_cast<uint64_t>(m_channelCount) != 0)
        return QDspFormatString("its DSD chunk of %llu bytes is no whole number of %llu-channel frames.",
                                static_cast<unsigned long long>(m_dataLength), count);
    if (m_dataLength == 0 && present > 0)
    {
        // An empty sound chunk may only be followed by whole chunks; bytes that are
        // none are sound data whose size was never written.
        char id[5] = {0, 0, 0, 0, 0};
        uint64_t position = 0, size = 0;
        // Reading here moves the offset, which OpenRead sets again afterwards. With fewer than 12
        // bytes left the header is incomplete and the file is refused.
        const bool header = m_file.SeekTo(m_dataStart) == 0 &&
                            QDspDffChunk::ReadHeader(m_file, id, position, size) == QDspDffChunk::HEADER_BYTES;
        // The size test stands last because a header read whole shows that 12 bytes were there,
        // which keeps the subtraction from wrapping.
        if (!header || !QDspIsPrintableId(std::string(id, 4)) || size > present - QDspDffChunk::HEADER_BYTES)
            return QDspFormatString("its DSD chunk is empty, but %llu bytes follow it that are no chunk.",
                                    static_cast<unsigned long long>(present));
    }
    return std::string();
}

int QDspDffFile::OpenWrite(const char* path, QDspChannelsChunk* channels, QDspSampleRateChunk* rate,
                           QDspCompressionTypeChunk* compression, QDspCommentsChunk* comments,
                           QDspAbsoluteStartTimeChunk* startTime, QDspLoudspeakerConfigurationChunk* loudspeakers)
{
    // Ownership has passed already, so a refused call must delete all six chunks; deleting a null
    // one does nothing.
    if (m_mode != MODE_CLOSED || !channels || !rate || !compression)
    {
        delete channels;
        delete rate;
        delete compression;
        delete comments;
        delete startTime;
        delete loudspeakers;
        return m_mode != MODE_CLOSED ? QDSP_DFF_ALREADY_OPEN : QDSP_DFF_MANDATORY_MISSING;
    }

    DeleteTree();
    m_root = new QDspFormDSDChunk();
    m_root->AddChild(new QDspFormatVersionChunk());
    QDspPropertyChunk* property = new QDspPropertyChunk();
    property->AddChild(rate);
    property->AddChild(channels);
    property->AddChild(compression);
    property->AddChild(startTime);
    property->AddChild(loudspeakers);
    m_root->AddChild(property);
    // Stays null for any compression other than DSD. Such a file gets headers but no sound chunk,
    // and WriteDsd and Truncate refuse to work on it.
    QDspDffChunk* sound = nullptr;
    if (compression->IsDsd())
    {
        sound = new QDspDSDSoundDataChunk();
        m_root->AddChild(sound);
    }
    delete m_keptComments;
    // Kept out of the tree, since writing the tree now would put the comments ahead of the sound
    // data. Close writes them behind it, and GetComments, which searches the tree, does not see
    // them.
    m_keptComments = comments;

    // CHNL holds at most 65535 IDs; the frames must match what it says.
    m_channelCount = channels->GetChannelCount() > 0xFFFF ? 0xFFFF : channels->GetChannelCount();
    m_compression = compression->IsDsd() ? COMPRESSION_DSD : compression->IsDst() ? COMPRESSION_DST : COMPRESSION_NONE;
    m_fileName = path ? path : "";
    m_writeFailure = QDSP_DFF_OK;
    m_dataStart = 0;
    m_dataLength = 0;

    // The chunks go into a temporary file beside the target, so an existing file of that name is
    // untouched until Close commits.
    int err = m_target.Create(m_fileName);
    if (!err)
        err = m_file.Create(m_target.GetPath().c_str());
    if (err)
    {
        QDspLogMessage(QDspFormatString("Can not create a file beside %s: %s", QDspEscapeText(m_fileName).c_str(),
                                        std::strerror(err)),
                       QDSP_LOG_ERROR);
        m_target.Discard();
        return QDSP_DFF_CANNOT_OPEN;
    }
    // The sizes written here cover an empty sound chunk; Close rewrites those of the sound chunk
    // and the root.
    int r = FromChunkResult(m_root->Write(m_file));
    if (!r && sound)
    {
        m_dataStart = sound->GetPosition() + QDspDffChunk::HEADER_BYTES;
        // Sound bytes must directly follow the 12-byte header of their chunk, wherever writing the
        // tree left the offset.
        if (m_file.SeekTo(m_dataStart))
            r = QDSP_DFF_SEEK_FAILED;
    }
    if (r)
    {
        QDspLogMessage("Writing DSDIFF header of \"" + QDspEscapeText(m_fileName) + "\" failed.", QDSP_LOG_ERROR);
        m_file.Close();
        m_target.Discard();
        return r;
    }
    m_mode = MODE_WRITE;
    m_trailingSilenceCount = 0;
    return QDSP_DFF_OK;
}

int QDspDffFile::WriteDsd(const unsigned char* data, uint32_t byteFrames)
{
    if (m_mode != MODE_WRITE)
        return QDSP_DFF_NOT_WRITE_MODE;
    if (m_compression != COMPRESSION_DSD)
        return QDSP_DFF_COMPRESSION_UNSUPPORTED;
    if (m_writeFailure)
        return m_writeFailure;
    // Widened before multiplying: a 32-bit frame count times at most 65535 channels fits in 64
    // bits but not in 32.
    const uint64_t bytes = static_cast<uint64_t>(byteFrames) * static_cast<uint64_t>(m_channelCount);
    if (bytes == 0)
        return QDSP_DFF_OK;
    if (!data)
        return QDSP_DFF_WRITE_FAILED;
    int err = m_file.Write(data, static_cast<size_t>(bytes));
    if (err)
    {
        // Later frames would land out of step with the channels, so nothing more is written.
        m_writeFailure = QDSP_DFF_WRITE_FAILED;
        QDspLogMessage("Writing DSD data to \"" + QDspEscapeText(m_fileName) + "\" failed: " + strerror(err) + ".",
                       QDSP_LOG_ERROR);
    }
    return m_writeFailure;
}

// Fills the whole buffer once the arguments are accepted, first from the file and then with
// silence. With 2 channels, 4 byte frames want 8 bytes; if 4 remain, those are read, 4 silence
// bytes follow, and the silence count rises by 2 frames. A file that merely ends early still gives
// success, while a read error returns its code with the buffer filled all the same.
int QDspDffFile::ReadDsd(unsigned char* data, uint64_t byteFrames)
{
    if (m_mode != MODE_READ)
        return QDSP_DFF_NOT_READ_MODE;
    if (m_compression != COMPRESSION_DSD)
        return QDSP_DFF_COMPRESSION_UNSUPPORTED;
    uint64_t wanted = 0;
    if (__builtin_mul_overflow(byteFrames, static_cast<uint64_t>(m_channelCount), &wanted) || wanted > SIZE_MAX)
        return QDSP_DFF_READ_FAILED;
    if (wanted == 0)
        return QDSP_DFF_OK;
    if (!data)
        return QDSP_DFF_READ_FAILED;

    // Chunks may follow the sound data, so reading stops at this end and not at the end of the
    // file.
    const uint64_t end = m_dataStart + m_dataLength;
    const uint64_t position = m_file.Tell();
    const uint64_t remaining = position < end ? end - position : 0;
    const uint64_t toRead = wanted < remaining ? wanted : remaining;
    size_t got = 0;
    int err = toRead ? m_file.Read(data, static_cast<size_t>(toRead), &got) : 0;
    int result = QDSP_DFF_OK;
    if (got < toRead)
    {
        // The file ended early or failed: its sound data end here, so the end is still reached.
        m_dataLength = m_file.Tell() - m_dataStart;
        if (err)
        {
            QDspLogMessage("Reading DSD data from \"" + QDspEscapeText(m_fileName) + "\" failed: " + strerror(err) +
                               ". The rest is replaced by silence.",
                           QDSP_LOG_ERROR);
            result = QDSP_DFF_READ_FAILED;
        }
        else
            QDspLogMessage("DSD file \"" + QDspEscapeText(m_fileName) +
                               "\" ends before its sound data. The rest is replaced by silence.",
                           QDSP_LOG_WARNING);
    }
    if (got < wanted)
    {
        memset(data + got, kDsdSilence, static_cast<size_t>(wanted - got));
        const uint64_t frames = (wanted - got) / static_cast<uint64_t>(m_channelCount);
        const uint64_t count = m_trailingSilenceCount + frames;
        // Capped instead of wrapping to a small number, which would make IsEof false again after
        // the end was reached.
        m_trailingSilenceCount = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    }
    return result;
}

int QDspDffFile::SetTrailingSilence(uint32_t samples)
{
    if (m_mode != MODE_READ)
        return QDSP_DFF_NOT_READ_MODE;
    // 17 samples give 2 + 1 = 3 byte frames. Adding 7 before dividing would overflow for counts
    // near the 32-bit limit.
    m_trailingSilenceLimit = samples / 8 + (samples % 8 ? 1 : 0);
    return QDSP_DFF_OK;
}

bool QDspDffFile::IsEof() const
{
    if (m_mode != MODE_READ || m_compression != COMPRESSION_DSD)
        return true;
    // Both conditions are needed: the sound data must be used up, and ReadDsd must have delivered
    // the requested silence. With a limit of 0 the end comes with the last sound byte.
    return m_file.Tell() >= m_dataStart + m_dataLength && m_trailingSilenceCount >= m_trailingSilenceLimit;
}

int QDspDffFile::Truncate(uint64_t samples)
{
    // An input is never cut, and without sound data the header itself would be.
    if (m_mode != MODE_WRITE)
        return QDSP_DFF_NOT_WRITE_MODE;
    if (m_compression != COMPRESSION_DSD)
        return QDSP_DFF_COMPRESSION_UNSUPPORTED;
    uint64_t bytes = 0;
    // A cut too far out for 64 bits lies beyond any file, so there is nothing to remove and the
    // call succeeds. Otherwise samples round down: 20 samples with 2 channels keep 2 byte frames,
    // which is 4 bytes.
    if (__builtin_mul_overflow(samples / 8, static_cast<uint64_t>(m_channelCount), &bytes) ||
        bytes > UINT64_MAX - m_dataStart)
        return QDSP_DFF_OK;
    const uint64_t newEnd = m_dataStart + bytes;
    uint64_t end = 0;
    if (m_file.GetSize(&end))
        return QDSP_DFF_SEEK_FAILED;
    if (newEnd >= end)
        return QDSP_DFF_OK;
    // The seek is needed because cutting a file does not move its offset; the next write would
    // otherwise leave a gap after the new end.
    if (m_file.TruncateAt(newEnd) || m_file.SeekTo(newEnd))
        return QDSP_DFF_SEEK_FAILED;
    return QDSP_DFF_OK;
}

int QDspDffFile::Close()
{
    if (m_mode == MODE_CLOSED)
        return QDSP_DFF_ALREADY_CLOSED;
    int result = QDSP_DFF_OK;
    if (m_mode == MODE_WRITE)
    {
        // An earlier write failure stays the result, whatever the steps below report, and it
        // prevents the commit.
        result = m_writeFailure;
        // A step that failed may have left the offset anywhere, so nothing follows it.
        int r = m_file.Seek(0, QDspPosixFile::SEEK_FROM_END) ? QDSP_DFF_SEEK_FAILED : QDSP_DFF_OK;
        if (!r)
            if (QDspDffChunk* sound = FindChunk<QDspDffChunk>(m_root, "DSD "))
                r = FromChunkResult(sound->Finish(m_file));
        if (!r && m_keptComments)
            r = FromChunkResult(m_keptComments->Write(m_file));
        if (!r && m_root)
            r = FromChunkResult(m_root->Finish(m_file));
        // A close can report a write error that came late, so it has to succeed before the file
        // may take its name.
        if (!r && m_file.Close())
            r = QDSP_DFF_WRITE_FAILED;
        if (r && !result)
        {
            QDspLogMessage("Finishing DSDIFF file \"" + QDspEscapeText(m_fileName) + "\" failed.", QDSP_LOG_ERROR);
            result = r;
        }
        m_file.Close();
        // Only a whole file takes the name; anything else leaves an earlier one as it was.
        if (!result)
        {
            const int err = m_target.Commit();
            if (err)
            {
                QDspLogMessage("Moving the finished file to \"" + QDspEscapeText(m_fileName) +
                                   "\" failed: " + strerror(err) + ".",
                               QDSP_LOG_ERROR);
                result = QDSP_DFF_WRITE_FAILED;
            }
        }
        m_target.Discard();
    }
    m_file.Close();
    // From here on the getters that search the tree give 0 or null, while the file name and
    // channel count keep their values.
    DeleteTree();
    m_compression = COMPRESSION_NONE;
    m_mode = MODE_CLOSED;
    return result;
}

int QDspDffFile::Discard()
{
    // Readers need no removal, and on a closed object this passes on code 6.
    if (m_mode != MODE_WRITE)
        return Close();
    m_file.Close();
    m_target.Discard();
    DeleteTree();
    m_compression = COMPRESSION_NONE;
    m_mode = MODE_CLOSED;
    return QDSP_DFF_OK;
}

std::string QDspDffFile::GetErrorText(int code)
{
    // The numbers are the QDSP_DFF_ values, so a new code also needs a case here; until then 18
    // would read "Unknown error (18)."
    switch (code)
    {
    case 0: return "No error.";
    case 1: return "Can not open file.";
    case 2: return "Operation permitted in write mode only.";
    case 3: return "Operation permitted in read mode only.";
    case 4: return "Operation permitted in read or write mode only. Not if not initialized.";
    case 5: return "File already open.";
    case 6: return "File already closed. Operation not permitted.";
    case 7: return "DSD chunk not found.";
    case 8: return "Channels chunk not found.";
    case 9: return "Compression mode not supported.";
    case 10: return "Compression type mismatch (DSD indicated but DST ound or vice versa).";
    case 11: return "Compression chunk not found.";
    case 12: return "Mandatory  chunk missing when opening file for writing.";
    case 13: return "Reading DST not supported.";
    case 14: return "Writing to the file failed (disk full or write error).";
    case 15: return "Positioning in or truncating the file failed.";
    case 16: return "Reading from the file failed.";
    case 17: return "The DSDIFF header disagrees with itself or with the file's length.";
    default: return QDspFormatString("Unknown error (%i).", code);
    }
}

uint32_t QDspDffFile::GetSampleRate() const
{
    const QDspSampleRateChunk* fs = FindChunk<QDspSampleRateChunk>(m_root, "FS  ");
    return fs ? fs->GetSampleRate() : 0;
}

uint64_t QDspDffFile::GetStartSample() const
{
    const QDspAbsoluteStartTimeChunk* t = FindChunk<QDspAbsoluteStartTimeChunk>(m_root, "ABSS");
    if (!t)
        return 0;
    // 01:02:03 gives 3600 + 120 + 3 = 3723 seconds, and at 2822400 Hz that is 10507795200 samples
    // before the extra ones are added. This exceeds 32 bits, hence the wide type.
    const uint64_t seconds = static_cast<uint64_t>(t->GetHours()) * 3600 + t->GetMinutes() * 60u + t->GetSeconds();
    return seconds * GetSampleRate() + t->GetSamples();
}

const std::vector<QDspComment>* QDspDffFile::GetComments() const
{
    const QDspCommentsChunk* c = FindChunk<QDspCommentsChunk>(m_root, "COMT");
    return c ? &c->GetComments() : nullptr;
}

const char* QDspDffFile::GetChannelId(int index) const
{
    const QDspChannelsChunk* c = FindChunk<QDspChannelsChunk>(m_root, "CHNL");
    return c ? c->GetChannelId(index) : nullptr;
}

uint64_t QDspDffFile::GetByteFrameCount() const
{
    if (m_compression != COMPRESSION_DSD || m_channelCount == 0)
        return 0;
    // ReadDsd shortens m_dataLength when the file ends early, so the count can drop during
    // reading.
    return m_dataLength / static_cast<uint64_t>(m_channelCount);
}

void QDspDffFile::Dump(std::ostream& os) const
{
    if (m_root)
        m_root->Dump(os);
}

bool QDspDffFile::operator==(const QDspDffFile& other) const
{
    // Compares name and mode alone, so two closed objects with the same name are equal whatever
    // they held.
    return m_fileName == other.m_fileName && m_mode == other.m_mode;
}

uint64_t QDspSeek64(QDspPosixFile& file, int64_t offset, int origin)
{
    uint64_t position = 0;
    // The failure value cannot be mistaken for an offset, since file offsets are signed 64-bit
    // numbers at most.
    if (file.Seek(offset, origin, &position))
        return UINT64_MAX;
    return position;
}
