/*
 * Probes a PCM file through libsndfile and keeps its stream description when rate, container and
 * encoding are on the lists below. Analyse opens the path as its own descriptor, lets the library
 * read that through the Fd callbacks, logs what it finds when verbose, closes both handles and
 * then applies the three checks. The record's members are written only after the last check, so a
 * probe that fails leaves them as they were.
 */
#include "SrcInputFileInfoPcm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "QDspBwfInfo.h"
#include "QDspLogMessage.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"
#include "SrcPathNames.h"

namespace
{
bool IsSupportedRate(int rate)
{
    static const int kRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    for (int r : kRates)
        if (rate == r)
            return true;
    return false;
}

bool IsSupportedContainer(int format)
{
    static const int kContainers[] = {SF_FORMAT_AIFF,  SF_FORMAT_WAV,  SF_FORMAT_AU,   SF_FORMAT_W64,  SF_FORMAT_SD2,
                                      SF_FORMAT_WAVEX, SF_FORMAT_CAF,  SF_FORMAT_MAT4, SF_FORMAT_MAT5, SF_FORMAT_PAF,
                                      SF_FORMAT_RF64,  SF_FORMAT_FLAC, SF_FORMAT_OGG};
    // Keeps the container bits alone: a 24-bit WAV, 0x010003, gives 0x010000, which is
    // SF_FORMAT_WAV. Byte order bits lie above the mask and do not matter.
    const int container = format & 0x0FFF0000;
    for (int c : kContainers)
        if (container == c)
            return true;
    return false;
}

bool IsSupportedEncoding(int format)
{
    static const int kEncodings[] = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32,
                                     SF_FORMAT_FLOAT,  SF_FORMAT_DOUBLE, SF_FORMAT_VORBIS};
    // The low half holds the encoding: 0x010003 gives 0x0003, SF_FORMAT_PCM_24.
    const int encoding = format & 0xFFFF;
    for (int e : kEncodings)
        if (encoding == e)
            return true;
    return false;
}

wxString TextFromLibrary(const char* text)
{
    wxString s = wxString::FromUTF8(text);
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8; taking them one by one
    // then keeps the message from vanishing.
    return s.empty() ? wxString::From8BitData(text) : s;
}

// Opens only a regular file: O_NONBLOCK keeps the open of a FIFO from waiting
// for a writer, and the type is tested on the descriptor that is then read.
// -1 when the path does not open or names no regular file (notRegular set).
int OpenRegularFile(const char* path, bool& notRegular)
{
    notRegular = false;
    if (!path)
    {
        // Analyse reads errno after a failed open, so a null path has to set one itself.
        errno = EINVAL;
        return -1;
    }
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        // A failed fstat counts as not regular too. Analyse tests this flag before the error code,
        // so it does not matter what close leaves in errno.
        notRegular = true;
        ::close(fd);
        return -1;
    }
    return fd;
}

// libsndfile reads the descriptor through these, so the descriptor stays ours
// (sf_open_fd closes it on a failed open whatever it is told).
sf_count_t FdLength(void* user)
{
    struct stat st;
    return ::fstat(*static_cast<int*>(user), &st) == 0 ? (sf_count_t)st.st_size : -1;
}

sf_count_t FdSeek(sf_count_t offset, int whence, void* user)
{
    return (sf_count_t)::lseek(*static_cast<int*>(user), (off_t)offset, whence);
}

sf_count_t FdRead(void* data, sf_count_t count, void* user)
{
    const int fd = *static_cast<int*>(user);
    sf_count_t done = 0;
    // One read may deliver fewer bytes than asked for, so the loop goes on until count is reached.
    while (done < count)
    {
        const ssize_t n = ::read(fd, static_cast<char*>(data) + done, (size_t)(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file (0) and a read error both end the loop; the caller gets the bytes read so
        // far.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

sf_count_t FdWrite(const void*, sf_count_t, void*)
{
    // Fills the write slot of SF_VIRTUAL_IO; the descriptor is open for reading only.
    return 0;
}

sf_count_t FdTell(void* user)
{
    return (sf_count_t)::lseek(*static_cast<int*>(user), 0, SEEK_CUR);
}
// The bext listing of an open file, for the log only: nothing here fails the probe.
void LogBroadcastInfo(SNDFILE* sf, int sampleRate)
{
    QDspBwfInfo bwf;
    if (sf_command(sf, SFC_GET_BROADCAST_INFO, bwf.Data(), (int)bwf.AllocatedSize()) != SF_TRUE)
        return;
    const uint32_t history = bwf.GetCodingHistorySize();
    // The coding history can be longer than the room behind the fixed part. The buffer is then
    // reset to the reported size and the block fetched a second time; if that fails, a warning is
    // logged and the listing still follows.
    if (history > bwf.AllocatedSize() - QDspBwfInfo::FIXED_BYTES)
    {
        if (!bwf.Reset(history) ||
            sf_command(sf, SFC_GET_BROADCAST_INFO, bwf.Data(), (int)bwf.AllocatedSize()) != SF_TRUE)
            SrcLogMessage("Failed to fetch BWF info with more coding history capacity", SRC_LOG_WARNING);
    }
    bwf.BoundCodingHistorySize();
    std::ostringstream listing;
    QDspDumpBext(bwf, listing, sampleRate);
    SrcLogMessage("Source " + TextFromLibrary(listing.str().c_str()), SRC_LOG_INFO);
}
} // namespace

SrcInputFileInfoPcm::SrcInputFileInfoPcm()
{
    // SF_INFO has no initialisers of its own; zeroing it makes the getters return 0 until a probe
    // succeeds.
    std::memset(&m_info, 0, sizeof(m_info));
}

SrcInputFileInfoPcm::~SrcInputFileInfoPcm() {}

bool SrcInputFileInfoPcm::Analyse(const wxFileName& file, bool verbose)
{
    if (!file.IsOk())
    {
        if (verbose)
            SrcLogMessage("Empty file name.", SRC_LOG_ERROR);
        return false;
    }
    const wxString path = file.GetFullPath();

    SF_INFO info;
    // libsndfile wants the format field to be 0 when a file is opened for reading.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* sf = nullptr;
    bool notRegular = false;
    // Saved right after the failed open, because the calls made before it is logged may change
    // errno.
    int openError = 0;
    SrcMultiBytePath nativePath;
    const char* native = nativePath.Convert(path);
    // Taken before the file is opened, so it describes the file as it was before the reading, not
    // after it.
    const Stamp stamp = StampOf(native);
    int fd = OpenRegularFile(native, notRegular);
    // The order is that of the SF_VIRTUAL_IO members: length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {FdLength, FdSeek, FdRead, FdWrite, FdTell};
    // The callbacks get the address of fd, so the variable must keep its value and the descriptor
    // stay open until sf_close.
    if (fd >= 0)
        sf = sf_open_virtual(&io, SFM_READ, &info, &fd);
    else
        openError = errno;

    if (verbose)
    {
        if (notRegular)
        {
            SrcLogMessage("\"" + SrcShownPath(path) + "\" is not a regular file.", SRC_LOG_ERROR);
        }
        else if (fd < 0)
        {
            // libsndfile never saw the file: its own error and log would be stale.
            SrcLogMessage("Opening \"" + SrcShownPath(path) + "\" failed with \"" +
                              TextFromLibrary(std::strerror(openError)) + "\".",
                          SRC_LOG_ERROR);
        }
        else
        {
            char log[2048];
            // Leaves an empty text should the library write nothing.
            log[0] = 0;
            int level = 0;
            if (!sf)
            {
                SrcLogMessage("Opening \"" + SrcShownPath(path) + "\" failed with \"" +
                                  TextFromLibrary(sf_strerror(nullptr)) + "\".",
                              SRC_LOG_ERROR);
                level = 2;
            }
            // After a failed open sf is null, and libsndfile then returns the log of that last
            // attempt.
            sf_command(sf, SFC_GET_LOG_INFO, log, sizeof(log));
            log[sizeof(log) - 1] = 0;
            // The library's listing quotes tag texts of the file as they are.
            SrcLogMessage("Anatomy of \"" + SrcShownPath(path) + "\":\n" +
                              wxString::FromUTF8(QDspEscapeText(log, true)) + "\n",
                          level);
            if (sf)
                LogBroadcastInfo(sf, info.samplerate);
        }
    }

    // The library goes first, since it reads through the descriptor; with virtual I/O it does not
    // close that itself.
    if (sf)
        sf_close(sf);
    if (fd >= 0)
        ::close(fd);
    // The pointer is no longer valid here and serves only as a sign of whether the open succeeded.
    if (!sf)
        return false;

    // Both handles are closed by now, so each refusal below can simply return.
    if (!IsSupportedRate(info.samplerate))
    {
        SrcLogMessage("\"" + SrcShownPath(path) + "\"'s sample rate is not supported.", SRC_LOG_ERROR);
        return false;
    }
    if (!IsSupportedContainer(info.format))
    {
        SrcLogMessage("\"" + SrcShownPath(path) + "\"'s file type is not supported.", SRC_LOG_ERROR);
        return false;
    }
    if (!IsSupportedEncoding(info.format))
    {
        SrcLogMessage("\"" + SrcShownPath(path) + "\"'s number format is not supported.", SRC_LOG_ERROR);
        return false;
    }
    m_info = info;
    m_file = file;
    m_stamp = stamp;
    m_valid = true;
    return true;
}

bool SrcInputFileInfoPcm::IsIdentical(const SrcInputFileInfoPcm& other) const
{
    return operator==(other) && m_info.frames == other.m_info.frames && m_info.samplerate == other.m_info.samplerate &&
           m_info.channels == other.m_info.channels && m_info.format == other.m_info.format &&
           m_info.sections == other.m_info.sections && m_info.seekable == other.m_info.seekable;
}
