/*
 * Opens the input files of a job through libsndfile and deals their interleaved samples out to the
 * channels of one block per call. Open must succeed first: it checks the files against each other
 * and the routing, works out the target channel of each file channel and sizes the buffers.
 * ReadBlock then goes through the files in order, moving samples from the shared read buffer into
 * the block and filling the rest with silence. The per-file vectors run in parallel under one file
 * index, so they have to grow and be cleared together. Metadata calls use the same open handles,
 * except for the ID3 tag, which is read through the file's path.
 */
#include "QDspSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "QDspChannelLayout.h"
#include "QDspHeaderLength.h"
#include "QDspId3.h"
#include "QDspLogMessage.h"

namespace
{
// libsndfile keeps at most 16 kB of history; anything far beyond is not a history.
const uint32_t kMaxHistoryBytes = 1u << 20;

// A descriptor of the input, or -1 with the errno in err: ENODEV when it is no regular file.
// The open never blocks, so a pipe put in place of an input fails its job instead of hanging it.
int OpenRegularInput(const std::string& path, int& err)
{
    // A signal can interrupt the open; EINTR only means to try again.
    int fd;
    do
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        err = errno ? errno : EIO;
        return -1;
    }
    struct stat st;
    // O_NONBLOCK was needed for the open alone. It is taken off again here, so that libsndfile
    // gets a descriptor with ordinary blocking reads.
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        err = ENODEV;
    else if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        err = errno ? errno : EIO;
    else
        return fd;
    // Both failing branches end here. err was set before the close, so whatever close does to
    // errno can not change the reported reason.
    close(fd);
    return -1;
}

// libsndfile finds an SD2 file's resource fork only from the file's name. The name is
// checked to be a regular file just before, which leaves the open a moment's race.
SNDFILE* OpenByName(const std::string& path, SF_INFO& info)
{
    int err = 0;
    // This descriptor only proves that the name leads to a regular file; sf_open opens the path a
    // second time for itself.
    const int fd = OpenRegularInput(path, err);
    if (fd < 0)
        return nullptr;
    // The failed attempt by descriptor may have left values in info, and libsndfile wants the
    // format field 0 when it opens a file for reading.
    std::memset(&info, 0, sizeof info);
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    close(fd);
    return handle;
}

// Only these subtypes decode to doubles that can be NaN or infinite.
bool MayHoldNonFinite(int format)
{
    // The mask strips container and byte order, so a float WAV and a float AIFF take the same
    // branch.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS: return true;
    default: return false;
    }
}

// Whether all count samples are finite. x * 0 is NaN exactly for NaN and the infinities; four
// sums side by side keep the pass about as fast as reading the samples.
bool AllFinite(const double* __restrict x, uint64_t count)
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    uint64_t i = 0;
    // With count = 6 this loop runs once for samples 0 to 3, and the loop below adds samples 4 and
    // 5 to a0.
    for (; i + 4 <= count; i += 4)
    {
        a0 += x[i] * 0.0;
        a1 += x[i + 1] * 0.0;
        a2 += x[i + 2] * 0.0;
        a3 += x[i + 3] * 0.0;
    }
    for (; i < count; ++i)
        a0 += x[i] * 0.0;
    // One NaN in any sum makes the total NaN, which compares unequal to 0. Negative samples give
    // -0.0, which still equals 0.0. The test relies on IEEE arithmetic: under compiler options
    // that assume finite math it could be folded away.
    return a0 + a1 + a2 + a3 == 0.0;
}

// Sets the samples that are not finite to 0; returns how many there were.
uint64_t ClearNonFinite(double* samples, uint64_t count)
{
    // ReadBlock comes here only after AllFinite has said no, so ordinary audio pays for the quick
    // pass alone.
    uint64_t cleared = 0;
    for (uint64_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
        {
            samples[i] = 0.0;
            ++cleared;
        }
    return cleared;
}

// The layout of a file's channels in the order the source delivers them.
std::vector<int> ReadChannelMap(SNDFILE* handle, const SF_INFO& info)
{
    // SF_CHANNEL_MAP_INVALID stands for "not known" and stays in place wherever the file tells
    // nothing about its layout.
    std::vector<int> map(static_cast<size_t>(info.channels), SF_CHANNEL_MAP_INVALID);
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
    {
        // Vorbis defines the layouts of more than two channels; one and two say nothing more than a WAV file.
        if (info.channels > 2 && QDspChannelLayout::VorbisOrder(info.channels))
            map = QDspChannelLayout::Usual(info.channels);
        return map;
    }
    // sf_command takes the size in bytes, not in entries. When it fails, the map is set back as a
    // whole, so no partly written layout gets out.
    if (map.empty() ||
        sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
        map.assign(map.size(), SF_CHANNEL_MAP_INVALID);
    return map;
}
} // namespace

// The zero block size keeps AddPadding from dividing by it before the first Open.
QDspSource::QDspSource()
    : m_totalChannels(0), m_maxChannels(0), m_blockFrames(0), m_blocksRead(0), m_totalFrames(0), m_blockCount(0),
      m_failed(false)
{
}

QDspSource::~QDspSource()
{
    CloseFiles();
}

// Closes the handles and clears the per-file vectors except m_infos, which Open clears itself. The
// buffers and counters stay as they are.
void QDspSource::CloseFiles()
{
    // The index is tested before it is decremented, so the body sees size - 1 down to 0 and an
    // empty list is skipped.
    for (size_t f = m_files.size(); f-- > 0;)
        sf_close(m_files[f]);
    m_files.clear();
    m_paths.clear();
    m_framesRead.clear();
    m_framesThere.clear();
    m_id3.clear();
    m_id3Read.clear();
    m_maps.clear();
    m_destination.clear();
    m_mayHoldNonFinite.clear();
    m_nonFinite.clear();
    m_nonFiniteLogged.clear();
}

std::string QDspSource::GetErrorText(int code)
{
    switch (code)
    {
    case OPEN_OK: return "No error.";
    case OPEN_FAILED: return "Can not open input file.";
    case OPEN_ROUTING_SIZE: return "The channels of the input files do not match the routing table.";
    case OPEN_ROUTING_RANGE: return "A routing table entry names no channel.";
    case OPEN_NO_PATHS: return "No input files given.";
    case OPEN_RATE_MISMATCH: return "The input files have different sample rates.";
    case OPEN_BAD_BLOCK_SIZE: return "Block size too small.";
    case OPEN_NO_MEMORY: return "Allocation of the read buffers failed.";
    default: return QDspFormatString("Unknown error (%i).", code);
    }
}

// Takes the files in order, then checks rates, routing size and routing entries before it
// allocates anything. The result is the first test that fails; files opened up to then stay open
// until the next Open or the destructor.
int QDspSource::Open(const std::vector<std::string>& paths, const QDspRoutingTable& routing, int blockFrames)
{
    if (blockFrames <= 0)
        return OPEN_BAD_BLOCK_SIZE;
    m_blocksRead = 0;
    m_totalChannels = 0;
    m_maxChannels = 0;
    m_totalFrames = 0;
    m_blockCount = 0;
    m_failed = false;
    if (&routing != &m_routing)
        m_routing = routing;
    m_blockFrames = blockFrames;
    m_infos.clear();
    CloseFiles();
    if (paths.empty())
        return OPEN_NO_PATHS;

    for (const std::string& path : paths)
    {
        SF_INFO info;
        std::memset(&info, 0, sizeof info);
        const std::string name = QDspEscapeText(path);
        int err = 0;
        const int fd = OpenRegularInput(path, err);
        if (fd < 0)
        {
            QDspLogMessage(err == ENODEV ? "\"" + name + "\" is not a regular file."
                                         : "Opening \"" + name + "\" failed with \"" + std::strerror(err) + "\".",
                           QDSP_LOG_ERROR);
            return OPEN_FAILED;
        }
        // The descriptor is libsndfile's from here on, also when the open fails.
        SNDFILE* handle = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
        // A null handle makes sf_error report on the last open that failed. Only an unrecognised
        // format is tried again by name; for other errors the name would add nothing.
        if (!handle && sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
            handle = OpenByName(path, info);
        if (!handle || sf_error(handle) != SF_ERR_NO_ERROR)
        {
            // sf_command also accepts the null handle here and then gives the log of the failed
            // open, cut to the size of this buffer.
            char log[2048] = "";
            sf_command(handle, SFC_GET_LOG_INFO, log, sizeof log);
            QDspLogMessage(QDspEscapeText(log, true), QDSP_LOG_ERROR);
            QDspLogMessage("Opening \"" + name + "\" failed with \"" + QDspEscapeText(sf_strerror(handle)) + "\".",
                           QDSP_LOG_ERROR);
            if (handle)
                sf_close(handle);
            return OPEN_FAILED;
        }
        // A negative frame count becomes 0 before the cast, which would otherwise turn it into a
        // huge length.
        const uint64_t frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
        // libsndfile gives what the file holds; a header that promises more is said once here.
        uint64_t claimed = 0;
        if (QDspHeaderLength::GetClaimedFrames(path, info.format, claimed) && claimed > frames)
            QDspLogMessage(QDspFormatString("The header of %s gives %llu frames, but the file holds %llu; only those "
                                            "are converted.",
                                            name.c_str(), static_cast<unsigned long long>(claimed),
                                            static_cast<unsigned long long>(frames)),
                           QDSP_LOG_WARNING);
        // From here to m_nonFiniteLogged, one entry goes into each per-file vector; a new vector
        // needs its push here and its clear in CloseFiles.
        m_files.push_back(handle);
        m_infos.push_back(info);
        m_paths.push_back(path);
        m_framesRead.push_back(0);
        m_framesThere.push_back(frames);
        m_id3.push_back(std::vector<unsigned char>());
        m_id3Read.push_back(false);
        m_maps.push_back(ReadChannelMap(handle, info));
        m_mayHoldNonFinite.push_back(MayHoldNonFinite(info.format));
        m_nonFinite.push_back(0);
        m_nonFiniteLogged.push_back(false);
        m_totalChannels += info.channels;
        if (info.channels > m_maxChannels)
            m_maxChannels = info.channels;
        // Files play side by side, not one after the other, so the longest one sets the length of
        // the job.
        if (frames > m_totalFrames)
            m_totalFrames = frames;
    }
    for (const SF_INFO& info : m_infos)
        if (info.samplerate != m_infos[0].samplerate)
            return OPEN_RATE_MISMATCH;
    // A stereo and a mono file make 3 channels and need a table of exactly 3 entries.
    if (static_cast<uint64_t>(m_totalChannels) != m_routing.Count())
        return OPEN_ROUTING_SIZE;
    for (uint32_t j = m_routing.Count(); j-- > 0;)
        if (m_routing[j] < 0 || m_routing[j] >= m_totalChannels)
            return OPEN_ROUTING_RANGE;
    // An Ogg file's channel k is the channel its Vorbis order puts there.
    m_destination.clear();
    // j0 is the number of the file's first channel, counted through the files. With j0 = 2 and
    // vorbis[1] = 2, the file's channel 1 goes to m_routing[4]; without a Vorbis order it would go
    // to m_routing[3].
    int j0 = 0;
    for (const SF_INFO& info : m_infos)
    {
        const int* vorbis = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG
                                ? QDspChannelLayout::VorbisOrder(info.channels)
                                : nullptr;
        for (int k = 0; k < info.channels; ++k)
            m_destination.push_back(m_routing[static_cast<uint32_t>(j0 + (vorbis ? vorbis[k] : k))]);
        j0 += info.channels;
    }

    const uint64_t block = static_cast<uint64_t>(blockFrames);
    // Rounds up, so a partly filled last block counts: 10000 frames in blocks of 4096 give 14095 /
    // 4096 = 3, while 8192 frames give exactly 2.
    m_blockCount = (m_totalFrames + block - 1) / block;
    // One read buffer serves all files, as it holds a piece of only one at a time; it is therefore
    // sized for the file with the most channels.
    if (!m_block.Resize(m_totalChannels, block) ||
        !m_readBuffer.Resize(static_cast<uint32_t>(kReadPiece * static_cast<uint64_t>(m_maxChannels))))
        return OPEN_NO_MEMORY;
    return OPEN_OK;
}

// Fills the block file by file and returns false from the first failure on. A failing file does
// not stop the others: they are still read in the same call. Calls past the end of the longest
// file deliver silence.
bool QDspSource::ReadBlock()
{
    if (m_block.IsEmpty() || m_readBuffer.IsEmpty())
        return false;
    const uint64_t block = static_cast<uint64_t>(m_blockFrames);
    double* buf = m_readBuffer.Data();
    int j0 = 0;
    for (size_t f = 0; f < m_files.size(); ++f)
    {
        const int n = m_infos[f].channels;
        // What the file still has, at most one block: 10000 frames in blocks of 4096 give 4096,
        // 4096 and 1808, then 0 for the rest of the job.
        uint64_t want = 0;
        if (m_framesRead[f] < m_framesThere[f])
            want = m_framesThere[f] - m_framesRead[f] < block ? m_framesThere[f] - m_framesRead[f] : block;
        // In pieces that stay in the cache while they are spread over the channels.
        uint64_t got = 0;
        bool failed = false;
        while (got < want)
        {
            const uint64_t piece = want - got < kReadPiece ? want - got : kReadPiece;
            const sf_count_t r = sf_readf_double(m_files[f], buf, static_cast<sf_count_t>(piece));
            // A negative result counts as nothing read, so the unsigned sums below can not wrap.
            const uint64_t put = r > 0 ? static_cast<uint64_t>(r) : 0;
            if (m_mayHoldNonFinite[f] && !AllFinite(buf, put * static_cast<uint64_t>(n)))
                m_nonFinite[f] += ClearNonFinite(buf, put * static_cast<uint64_t>(n));
            for (int k = 0; k < n; ++k)
            {
                // Takes every n-th sample from the interleaved piece, starting at k. The offset
                // got puts this piece behind the earlier ones of the same block.
                double* __restrict out = m_block.Channel(m_destination[static_cast<size_t>(j0 + k)]) + got;
                const double* __restrict in = buf + k;
                for (uint64_t t = 0; t < put; ++t)
                    out[t] = in[t * static_cast<uint64_t>(n)];
            }
            got += put;
            // Frames that arrived before an error are already in the block and in got, so the
            // logged position includes them.
            failed = sf_error(m_files[f]) != SF_ERR_NO_ERROR;
            // A short piece ends the loop; without this a file that returns 0 frames would be
            // asked forever.
            if (failed || put < piece)
                break;
        }
        if (want > 0)
        {
            // Silence in place of missing audio would pass for the whole take.
            if (failed)
                QDspLogMessage(QDspFormatString("Reading %s failed after %llu frames: %s", m_paths[f].c_str(),
                                                static_cast<unsigned long long>(m_framesRead[f] + got),
                                                sf_strerror(m_files[f])),
                               QDSP_LOG_ERROR);
            else if (got < want)
                QDspLogMessage(QDspFormatString("%s ended after %llu of its %llu frames.", m_paths[f].c_str(),
                                                static_cast<unsigned long long>(m_framesRead[f] + got),
                                                static_cast<unsigned long long>(m_framesThere[f])),
                               QDSP_LOG_ERROR);
            // Cutting m_framesThere to what arrived makes want 0 in later calls. The file is then
            // not read again and its error is logged once, while m_failed keeps the source failed.
            if (failed || got < want)
            {
                m_failed = true;
                m_framesThere[f] = m_framesRead[f] + got;
            }
            m_framesRead[f] += got;
            // Also true right after a failure, because of the cut above, so the warning about
            // samples that are not finite still appears for a broken file.
            if (m_framesRead[f] >= m_framesThere[f])
                NoteFileRead(f);
        }
        // Silence from the first frame not delivered to the end of the block; for a file already
        // finished got is 0 and this clears the whole channel. It also removes what an earlier
        // block left there.
        for (int k = 0; k < n; ++k)
            std::memset(m_block.Channel(m_destination[static_cast<size_t>(j0 + k)]) + got, 0,
                        static_cast<size_t>(block - got) * sizeof(double));
        j0 += n;
    }
    ++m_blocksRead;
    return !m_failed;
}

// Called when a file has delivered its last frame. The flag holds the warning to one per file and
// Open.
void QDspSource::NoteFileRead(size_t file)
{
    if (m_nonFinite[file] == 0 || m_nonFiniteLogged[file])
        return;
    m_nonFiniteLogged[file] = true;
    QDspLogMessage(QDspFormatString("%s holds %llu samples that are not finite numbers; they were read as 0.",
                                    m_paths[file].c_str(), static_cast<unsigned long long>(m_nonFinite[file])),
                   QDSP_LOG_WARNING);
}

uint64_t QDspSource::GetNonFiniteCount(int file) const
{
    return IsFile(file) ? m_nonFinite[static_cast<size_t>(file)] : 0;
}

// Goes through m_routing, not m_destination: the maps are already in delivered order, so applying
// the Vorbis order again would shuffle an Ogg file's layout.
std::vector<int> QDspSource::GetChannelMap() const
{
    // m_destination is filled only after the routing has passed its checks. Until then the sizes
    // differ and the routing entries must not be used as indexes.
    if (m_destination.size() != m_routing.Count())
        return std::vector<int>();
    std::vector<int> map(m_destination.size(), SF_CHANNEL_MAP_INVALID);
    int j0 = 0;
    for (const std::vector<int>& file : m_maps)
    {
        for (size_t c = 0; c < file.size(); ++c)
            map[static_cast<size_t>(m_routing[static_cast<uint32_t>(j0 + static_cast<int>(c))])] = file[c];
        j0 += static_cast<int>(file.size());
    }
    return map;
}

// After the exchange GetBlock() shows the old contents of other until the next ReadBlock.
bool QDspSource::SwapBlock(QDspNChAudioBuffer<double>& other)
{
    if (m_block.IsEmpty() || other.ChannelCount() != m_block.ChannelCount() || other.Frames() != m_block.Frames())
        return false;
    // Every read fills every frame of every channel: nothing of the buffer's past shows.
    m_block.Swap(other);
    return true;
}

// Has to follow Open, which sets the total anew. The files' own lengths stay as they are, so the
// added frames come out as silence. With 10000 frames in blocks of 4096, a padding of 3000 raises
// the block count from 3 to 4.
void QDspSource::AddPadding(uint64_t frames)
{
    m_totalFrames += frames;
    if (m_blockFrames > 0)
    {
        const uint64_t block = static_cast<uint64_t>(m_blockFrames);
        m_blockCount = (m_totalFrames + block - 1) / block;
    }
}

int QDspSource::GetSampleRate() const
{
    return m_infos.empty() ? -1 : m_infos[0].samplerate;
}

// Asks twice at most: the first call uses the room info already has, and its history size tells
// whether a larger buffer and a second call are needed.
bool QDspSource::GetBroadcastInfo(int file, QDspBwfInfo& info)
{
    if (!IsFile(file) || !info.Data())
        return false;
    SNDFILE* handle = m_files[static_cast<size_t>(file)];
    if (sf_command(handle, SFC_GET_BROADCAST_INFO, info.Data(), static_cast<int>(info.AllocatedSize())) != SF_TRUE)
        return false;
    uint32_t history = info.GetCodingHistorySize();
    if (history > info.AllocatedSize() - QDspBwfInfo::FIXED_BYTES)
    {
        // The size comes from the file, so it is capped before it decides an allocation; the cap
        // also keeps 2 * history far inside 32 bits.
        if (history > kMaxHistoryBytes)
            history = kMaxHistoryBytes;
        if (!info.Reset(2 * history))
        {
            info.BoundCodingHistorySize();
            return false;
        }
        if (sf_command(handle, SFC_GET_BROADCAST_INFO, info.Data(), static_cast<int>(info.AllocatedSize())) != SF_TRUE)
            return false;
    }
    info.BoundCodingHistorySize();
    return true;
}

// Type t ends up at index t - 1 after the entries tags already had. An index outside the files
// appends nothing.
bool QDspSource::GetTags(int file, std::vector<std::string>& tags)
{
    if (!IsFile(file))
        return false;
    bool any = false;
    for (int type = 1; type <= 8; ++type)
    {
        const char* text = sf_get_string(m_files[static_cast<size_t>(file)], type);
        tags.push_back(text ? text : "");
        // A tag that is there but empty counts as present, although its entry looks the same as a
        // missing one.
        any = any || text;
    }
    return any;
}

// Reads the tag on first use and keeps it. The separate flag is needed because an empty result is
// valid too and would otherwise be read from disk again on each call. The caller checks the index;
// the reference holds until the files are closed.
const std::vector<unsigned char>& QDspSource::Id3(size_t file)
{
    if (!m_id3Read[file])
    {
        QDspId3::ReadFromFile(m_paths[file], m_id3[file]);
        m_id3Read[file] = true;
    }
    return m_id3[file];
}

int QDspSource::GetId3TagSize(int file)
{
    if (!IsFile(file))
        return 0;
    return static_cast<int>(Id3(static_cast<size_t>(file)).size());
}

// GetId3TagSize gives the size to allocate. A buffer that is too small gets nothing, not a cut
// tag.
bool QDspSource::GetId3Tag(int file, void* buffer, int size)
{
    if (!IsFile(file) || !buffer || size <= 0)
        return false;
    const std::vector<unsigned char>& tag = Id3(static_cast<size_t>(file));
    if (tag.empty() || static_cast<size_t>(size) < tag.size())
        return false;
    std::memcpy(buffer, tag.data(), tag.size());
    return true;
}
