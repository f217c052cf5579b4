#include "QDspSink.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "QDspChannelLayout.h"
#include "QDspId3.h"
#include "QDspLogMessage.h"
#include "QDspRandomSeed.h"
#include "QDspTagText.h"
#include "QDspVersion.h"

// Open hands the quantizer's failures on as they are.
static_assert(static_cast<int>(QDspSink::OPEN_QUANTIZER_RATE) == QDSP_QUANTIZER_INIT_BAD_RATE &&
                  static_cast<int>(QDspSink::OPEN_QUANTIZER_TYPE) == QDSP_QUANTIZER_INIT_BAD_TYPE,
              "the sink's quantizer codes are the quantizer's");

const char* const QDspSink::kSoftwareTag = "Quelmar Labs Korvane " KORVANE_VERSION_TEXT;

namespace
{
// The WAV files whose header says where their channels play.
bool IsExtensible(const SF_INFO& format)
{
    const int major = format.format & SF_FORMAT_TYPEMASK;
    return (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) && format.channels > 2;
}

// libsndfile rewrites these headers on close only once a frame was written: an empty target's
// header would still describe the file as first opened, without the tags set since.
bool HeaderKeptWhenEmpty(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF: return true;
    default: return false;
    }
}
} // namespace

// Has the kernel start writing the targets' pages while the job still runs, on a thread of its
// own, so that closing and syncing at the end find little left to write; and first drops the
// pages an earlier file of a target's name holds in memory, which replacing that file would
// otherwise free while the job waits. Neither changes a byte of any file, and without the
// thread the sink works as well, only later.
class QDspSinkWriteback
{
public:
    // For regular files only: a device or a pipe is left alone.
    void Start(const std::vector<std::string>& paths, const std::vector<std::string>& earlier)
    {
        for (const std::string& path : paths)
        {
            const int fd = OpenRegular(path);
            if (fd >= 0)
                m_fds.push_back(fd);
        }
        m_earlier = earlier;
    }

    // After bytes more were written: every few megabytes the thread gets to work. It starts
    // with the first of them, so a short target costs no thread; without one, nothing is
    // written early.
    void Note(uint64_t bytes)
    {
        m_unsent += bytes;
        if (m_unsent < kKick || m_fds.empty())
            return;
        m_unsent = 0;
        if (!m_tried)
        {
            m_tried = true;
            m_running = pthread_create(&m_thread, nullptr, &QDspSinkWriteback::Main, this) == 0;
        }
        if (!m_running)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_kicked = true;
        }
        m_wake.notify_one();
    }

    ~QDspSinkWriteback()
    {
        if (m_running)
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_one();
            pthread_join(m_thread, nullptr);
        }
        for (int fd : m_fds)
            close(fd);
    }

private:
    static const uint64_t kKick = 1u << 21;

    static int OpenRegular(const std::string& path)
    {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return -1;
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))
        {
            close(fd);
            return -1;
        }
        return fd;
    }

    static void* Main(void* self)
    {
        try
        {
            static_cast<QDspSinkWriteback*>(self)->Run();
        }
        catch (...)
        {
        }
        return nullptr;
    }

    void Run()
    {
        for (const std::string& path : m_earlier)
        {
            const int fd = OpenRegular(path);
            if (fd < 0)
                continue;
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [&] { return m_kicked || m_stop; });
            if (m_stop)
                return;
            m_kicked = false;
            lock.unlock();
            for (int fd : m_fds)
                sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            lock.lock();
        }
    }

    std::vector<int> m_fds;
    std::vector<std::string> m_earlier;
    pthread_t m_thread{};
    bool m_tried = false;
    bool m_running = false;
    uint64_t m_unsent = 0; // bytes written since the last kick (the writing thread's)
    std::mutex m_mutex;    // guards the two flags
    std::condition_variable m_wake;
    bool m_kicked = false;
    bool m_stop = false;
};

QDspSink::QDspSink()
    : m_totalChannels(0), m_maxChannels(0), m_blockFrames(0), m_gain(1.0f), m_frameLimit(UINT64_MAX), m_failed(false),
      m_writer(nullptr)
{
}

// A sink that nobody closed belongs to a job that did not end well: its files never take their
// names.
QDspSink::~QDspSink()
{
    Discard();
}

void QDspSink::Discard()
{
    m_writeback.reset();
    for (size_t f = m_files.size(); f-- > 0;)
    {
        if (m_files[f])
            sf_close(m_files[f]);
        m_files[f] = nullptr;
    }
    m_temps.clear();
    m_id3.assign(m_files.size(), std::vector<unsigned char>());
    m_writer = nullptr;
}

bool QDspSink::Close()
{
    m_writeback.reset();
    bool ok = !m_failed;
    for (size_t f = m_files.size(); f-- > 0;)
    {
        if (!m_files[f])
            continue;
        if (m_framesWritten[f] == 0 && HeaderKeptWhenEmpty(m_formats[f].format))
            sf_command(m_files[f], SFC_UPDATE_HEADER_NOW, nullptr, 0);
        int result = sf_close(m_files[f]);
        m_files[f] = nullptr;
        if (result != 0)
        {
            QDspLogMessage(QDspFormatString("Closing %s failed: %s", m_paths[f].c_str(), sf_error_number(result)),
                           QDSP_LOG_ERROR);
            ok = false;
            continue;
        }
        if (!m_failed && !m_id3[f].empty())
        {
            std::string why;
            if (!QDspId3::AttachToFile(m_temps[f]->GetPath(), m_id3[f].data(), static_cast<uint32_t>(m_id3[f].size()),
                                       why))
            {
                QDspLogMessage("Attaching the ID3 tag to " + m_paths[f] + " failed: " + why + ".", QDSP_LOG_ERROR);
                ok = false;
            }
        }
    }
    // Every target of the sink or none: the files appear under their names only now.
    for (size_t f = 0; f < m_temps.size() && ok; ++f)
    {
        const int err = m_temps[f]->Commit();
        if (err)
        {
            QDspLogMessage(
                QDspFormatString("Moving the finished file to %s failed: %s", m_paths[f].c_str(), std::strerror(err)),
                QDSP_LOG_ERROR);
            ok = false;
        }
    }
    m_temps.clear();
    m_id3.assign(m_files.size(), std::vector<unsigned char>());
    m_writer = nullptr;
    return ok;
}

std::string QDspSink::GetErrorText(int code)
{
    switch (code)
    {
    case OPEN_OK: return "No error.";
    case OPEN_QUANTIZER_RATE: return "The quantizer does not support the target rate.";
    case OPEN_QUANTIZER_TYPE: return "Unknown quantizer.";
    case OPEN_COUNT_MISMATCH: return "The number of target paths differs from the number of formats.";
    case OPEN_CREATE_FAILED: return "Can not create target file.";
    case OPEN_NO_WRITER: return "Target sample format not supported.";
    case OPEN_BAD_BLOCK_SIZE: return "Block size too small.";
    case OPEN_NO_MEMORY: return "Allocation of the conversion buffer failed.";
    default: return QDspFormatString("Unknown error (%i).", code);
    }
}

int QDspSink::Open(const std::vector<std::string>& paths, const std::vector<QDspSinkFormat>& formats, int quantizerType,
                   int blockFrames, float gain)
{
    if (paths.size() != formats.size())
        return OPEN_COUNT_MISMATCH;
    if (blockFrames <= 0)
        return OPEN_BAD_BLOCK_SIZE;

    m_quantizers.clear();
    Close();
    m_files.clear();
    m_temps.clear();
    m_paths.clear();
    m_framesWritten.clear();
    m_id3.clear();
    m_channelOf.clear();
    m_formats = formats;
    m_blockFrames = blockFrames;
    m_gain = gain;
    m_totalChannels = 0;
    m_maxChannels = 0;
    m_frameLimit = UINT64_MAX;
    m_failed = false;
    if (paths.empty())
        return OPEN_CREATE_FAILED;
    const int result = OpenFiles(paths, quantizerType);
    if (result != OPEN_OK)
        Discard();
    return result;
}

int QDspSink::OpenFiles(const std::vector<std::string>& paths, int quantizerType)
{
    for (size_t i = 0; i < paths.size(); ++i)
    {
        std::unique_ptr<QDspTempTarget> temp(new QDspTempTarget);
        const int err = temp->Create(paths[i]);
        if (err)
        {
            QDspLogMessage(QDspFormatString("Can not create a file beside %s: %s", QDspEscapeText(paths[i]).c_str(),
                                            std::strerror(err)),
                           QDSP_LOG_ERROR);
            return OPEN_CREATE_FAILED;
        }
        // libsndfile keeps an SD2 file's resource fork in a file of its own beside it.
        if ((m_formats[i].format & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2)
            temp->SetCompanion("._");
        // Only WAVE_FORMAT_EXTENSIBLE says where more than two channels play.
        QDspSinkFormat opened = m_formats[i];
        if ((opened.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && opened.channels > 2)
        {
            opened.format = (opened.format & ~SF_FORMAT_TYPEMASK) | SF_FORMAT_WAVEX;
            if (!sf_format_check(&opened))
                opened.format = m_formats[i].format;
        }
        SNDFILE* handle = sf_open(temp->GetPath().c_str(), SFM_WRITE, &opened);
        if (!handle || sf_error(handle) != SF_ERR_NO_ERROR)
        {
            char log[2048] = "";
            sf_command(handle, SFC_GET_LOG_INFO, log, sizeof log);
            QDspLogMessage(QDspEscapeText(log, true), QDSP_LOG_ERROR);
            QDspLogMessage(QDspEscapeText(paths[i]), QDSP_LOG_ERROR);
            QDspLogMessage(sf_strerror(nullptr), QDSP_LOG_ERROR);
            if (handle)
                sf_close(handle);
            return OPEN_CREATE_FAILED;
        }
        // Whichever header it got, a WAV target stays a WAV target to the rest of the sink.
        opened.format = m_formats[i].format;
        m_formats[i] = opened;
        m_temps.push_back(std::move(temp));
        m_files.push_back(handle);
        m_paths.push_back(paths[i]);
        m_framesWritten.push_back(0);
        m_id3.push_back(std::vector<unsigned char>());
        if ((m_formats[i].format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
        {
            double quality = m_formats[i].vbrQuality;
            sf_command(handle, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
        }
        if (QDspIsRegressionTestMode())
            sf_command(handle, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
        // Until a job says more, the layout the count stands for (libsndfile has none for some counts).
        if (IsExtensible(m_formats[i]))
            SetLayout(i, QDspChannelLayout::Usual(m_formats[i].channels));
        const int* vorbis = (m_formats[i].format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG
                                ? QDspChannelLayout::VorbisOrder(m_formats[i].channels)
                                : nullptr;
        for (int k = 0; k < m_formats[i].channels; ++k)
            m_channelOf.push_back(m_totalChannels + (vorbis ? vorbis[k] : k));
        m_totalChannels += m_formats[i].channels;
        if (m_formats[i].channels > m_maxChannels)
            m_maxChannels = m_formats[i].channels;
    }

    // Every format gets its requantisers, floating-point ones too.
    m_quantizers.resize(static_cast<size_t>(m_totalChannels));
    for (QDspQuantizer& q : m_quantizers)
    {
        // The quantizer's codes are the sink's OPEN_QUANTIZER_ codes.
        const int result = q.Init(m_formats[0].samplerate, static_cast<unsigned>(quantizerType), m_gain);
        if (result != QDSP_QUANTIZER_INIT_OK)
            return result;
    }

    uint64_t bytesPerSample = 0;
    switch (m_formats[0].format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_16:
        m_writer = &QDspSink::WriteShort;
        bytesPerSample = 2;
        break;
    case SF_FORMAT_PCM_24:
        m_writer = &QDspSink::WriteInt24;
        bytesPerSample = 4;
        break;
    case SF_FORMAT_PCM_32:
        m_writer = &QDspSink::WriteInt32;
        bytesPerSample = 4;
        break;
    case SF_FORMAT_FLOAT:
        m_writer = &QDspSink::WriteFloat;
        bytesPerSample = 4;
        break;
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
        m_writer = &QDspSink::WriteDouble;
        bytesPerSample = 8;
        break;
    default: return OPEN_NO_WRITER;
    }
    const uint64_t scratch =
        static_cast<uint64_t>(m_maxChannels) * static_cast<uint64_t>(m_blockFrames) * bytesPerSample;
    if (scratch > UINT32_MAX || !m_scratch.Resize(static_cast<uint32_t>(scratch)))
    {
        m_writer = nullptr;
        return OPEN_NO_MEMORY;
    }
    std::vector<std::string> temps, earlier;
    for (const std::unique_ptr<QDspTempTarget>& temp : m_temps)
        if (temp->GetPath() != temp->GetFinalPath())
        {
            temps.push_back(temp->GetPath());
            earlier.push_back(temp->GetFinalPath());
        }
    if (!temps.empty())
    {
        m_writeback.reset(new QDspSinkWriteback);
        m_writeback->Start(temps, earlier);
    }
    return OPEN_OK;
}

void QDspSink::SetFrameLimit(uint64_t frames)
{
    m_frameLimit = frames;
}

uint64_t QDspSink::GetFramesWritten(int file) const
{
    return file >= 0 && static_cast<size_t>(file) < m_framesWritten.size() ? m_framesWritten[static_cast<size_t>(file)]
                                                                           : 0;
}

bool QDspSink::Write(QDspNChAudioBuffer<double>& block)
{
    if (m_failed || !m_writer)
        return false;
    if (block.ChannelCount() < m_totalChannels || block.Frames() < static_cast<uint64_t>(m_blockFrames))
    {
        QDspLogMessage(QDspFormatString("Sink block of %i channels and %llu frames, %i and %i expected.",
                                        block.ChannelCount(), static_cast<unsigned long long>(block.Frames()),
                                        m_totalChannels, m_blockFrames),
                       QDSP_LOG_ERROR);
        m_failed = true;
        return false;
    }
    const uint64_t done = m_framesWritten.empty() ? 0 : m_framesWritten[0];
    if (done >= m_frameLimit)
        return true;
    uint64_t frames = static_cast<uint64_t>(m_blockFrames);
    if (frames > m_frameLimit - done)
        frames = m_frameLimit - done;
    return (this->*m_writer)(block, static_cast<unsigned>(frames));
}

bool QDspSink::Written(size_t file, sf_count_t put, unsigned frames)
{
    if (put == static_cast<sf_count_t>(frames))
    {
        m_framesWritten[file] += frames;
        if (m_writeback)
            m_writeback->Note(static_cast<uint64_t>(frames) * static_cast<uint64_t>(m_formats[file].channels) * 4u);
        return true;
    }
    if (put > 0)
        m_framesWritten[file] += static_cast<uint64_t>(put);
    QDspLogMessage(QDspFormatString("Writing %s failed after %llu frames: %s", m_paths[file].c_str(),
                                    static_cast<unsigned long long>(m_framesWritten[file]), sf_strerror(m_files[file])),
                   QDSP_LOG_ERROR);
    m_failed = true;
    return false;
}

bool QDspSink::TruncateOne(size_t file, uint64_t frames)
{
    if (!m_files[file])
        return false;
    // Never longer than what was written: cutting beyond the end would pad with zeros.
    if (frames >= m_framesWritten[file])
        return true;
    const int major = m_formats[file].format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG)
    {
        // libsndfile fails here, and an Ogg file would be damaged by trying.
        QDspLogMessage(QDspFormatString("%s cannot be cut to %llu frames after writing; it keeps %llu.",
                                        m_paths[file].c_str(), static_cast<unsigned long long>(frames),
                                        static_cast<unsigned long long>(m_framesWritten[file])),
                       QDSP_LOG_WARNING);
        return false;
    }
    sf_count_t count = static_cast<sf_count_t>(frames);
    if (sf_command(m_files[file], SFC_FILE_TRUNCATE, &count, sizeof count) != 0)
        return false;
    m_framesWritten[file] = frames;
    return true;
}

bool QDspSink::Truncate(int file, uint64_t frames)
{
    if (file >= 0)
        return static_cast<size_t>(file) < m_files.size() && TruncateOne(static_cast<size_t>(file), frames);
    if (file != -1)
        return true;
    for (size_t f = m_files.size(); f-- > 0;)
        if (!TruncateOne(f, frames))
            return false;
    return true;
}

bool QDspSink::IsOpenFile(int file) const
{
    return file >= 0 && static_cast<size_t>(file) < m_files.size() && m_files[static_cast<size_t>(file)];
}

bool QDspSink::SetBroadcastInfo(int file, const QDspBwfInfo& info)
{
    if (!IsOpenFile(file) || !info.Data())
        return false;
    const int major = m_formats[static_cast<size_t>(file)].format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_RF64)
        return false;
    const uint32_t history = info.GetCodingHistorySize();
    if (history > info.AllocatedSize() - QDspBwfInfo::FIXED_BYTES)
        return false; // libsndfile would read past the record
    return sf_command(m_files[static_cast<size_t>(file)], SFC_SET_BROADCAST_INFO,
                      const_cast<unsigned char*>(info.Data()), QDspBwfInfo::FIXED_BYTES + history) == SF_TRUE;
}

bool QDspSink::SetLayout(size_t file, std::vector<int> map)
{
    return !map.empty() && sf_command(m_files[file], SFC_SET_CHANNEL_MAP_INFO, map.data(),
                                      static_cast<int>(map.size() * sizeof(int))) == SF_TRUE;
}

void QDspSink::SetChannelMap(const std::vector<int>& job)
{
    int c0 = 0;
    for (size_t f = 0; f < m_files.size(); ++f)
    {
        const int n = m_formats[f].channels;
        const int major = m_formats[f].format & SF_FORMAT_TYPEMASK;
        // One and two channels stay as they were; an Ogg file's layout is its channel count's.
        if (m_files[f] && n > 2 && major != SF_FORMAT_OGG)
        {
            // A layout the container cannot express (not in its order) leaves libsndfile's own;
            // the usual one would name the wrong speakers.
            SetLayout(f, QDspChannelLayout::ForRun(job, c0, n));
        }
        c0 += n;
    }
}

bool QDspSink::SetTags(int file, const std::vector<std::string>& tags)
{
    if (!IsOpenFile(file))
        return false;
    const size_t f = static_cast<size_t>(file);
    const int format = m_formats[f].format;
    if (!QDspTagText::CanCarry(format))
        return true;
    std::vector<std::string> list(tags);
    if (list.size() > 2)
        list[2] = kSoftwareTag;
    for (size_t i = 0; i < list.size() && i < 8; ++i)
    {
        const int type = static_cast<int>(i) + 1;
        const std::string text = QDspTagText::ForFormat(list[i], format);
        const size_t most = QDspTagText::MaxBytesForFormat(format);
        if (text.size() > most)
        {
            QDspLogMessage(std::string("The ") + QDspTagText::Name(type) + " tag (" + std::to_string(text.size()) +
                               " bytes) is too long for " + m_paths[f] + ", which holds at most " +
                               std::to_string(most) + " bytes per tag.",
                           QDSP_LOG_ERROR);
            return false;
        }
        const int result = sf_set_string(m_files[f], type, text.c_str());
        // An empty entry leaves the tag out; some containers refuse it, which is no failure.
        if (result != 0 && !text.empty())
        {
            QDspLogMessage(std::string("Writing the ") + QDspTagText::Name(type) + " tag to " + m_paths[f] +
                               " failed: " + sf_error_number(result),
                           QDSP_LOG_ERROR);
            return false;
        }
    }
    return true;
}

bool QDspSink::SetId3Tag(int file, const void* data, int size)
{
    if (!IsOpenFile(file) || !data || size <= 0 || static_cast<uint32_t>(size) > QDspId3::kMaxTagBytes)
        return false;
    const size_t f = static_cast<size_t>(file);
    if (!QDspId3::CanCarry(m_formats[f].format))
    {
        QDspLogMessage("The format of " + m_paths[f] + " cannot carry an ID3 tag; it is left out.", QDSP_LOG_WARNING);
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_id3[f].assign(p, p + size);
    return true;
}
