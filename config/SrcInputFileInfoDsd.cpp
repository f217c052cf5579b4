/*
 * Probes DSDIFF files and fills a record with their rate, length and channels. Analyse first
 * refuses by extension, then by file type, and only then opens the file and checks what it
 * contains. The path, the stamp and the valid flag are stored last, once nothing can refuse the
 * file any more; IsIdentical compares the records filled this way.
 */
#include "SrcInputFileInfoDsd.h"

#include <sys/stat.h>

#include <sstream>

#include "QDspDffFile.h"
#include "QDspLogMessage.h"
#include "QDspRateIndex.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"
#include "SrcPathNames.h"

SrcInputFileInfoDsd::~SrcInputFileInfoDsd() {}

bool SrcInputFileInfoDsd::Analyse(const wxFileName& file, bool verbose)
{
    const wxString path = file.GetFullPath();
    const wxString extension = file.GetExt().Lower();
    if (extension == "raw")
    {
        m_dsdFileType = SRC_DSD_FILE_RAW;
        if (verbose)
            SrcLogMessage("Raw DSD not supported.", SRC_LOG_ERROR);
        return false;
    }
    if (extension != "dff")
    {
        m_dsdFileType = SRC_DSD_FILE_UNKNOWN;
        if (verbose)
            SrcLogMessage("Unknown DSD file format.", SRC_LOG_ERROR);
        return false;
    }

    SrcMultiBytePath nativePath;
    const char* native = nativePath.Convert(path);
    // Opening a FIFO for reading would wait for a writer; only regular files are probed.
    struct stat st;
    // A failing stat is not refused here: the open below then fails and reports the reason.
    if (native && ::stat(native, &st) == 0 && !S_ISREG(st.st_mode))
    {
        if (verbose)
            SrcLogMessage("\"" + SrcShownPath(path) + "\" is not a regular file.", SRC_LOG_ERROR);
        return false;
    }

    // Taken before the file is read: if it changes during the probe, the stored stamp is the older
    // one and a later comparison notices the change.
    const Stamp stamp = StampOf(native);
    QDspDffFile dff;
    const int result = dff.OpenRead(native);
    if (result != 0)
    {
        if (verbose)
            SrcLogMessage("DSDIFF open failed with \"" + wxString::FromUTF8(QDspDffFile::GetErrorText(result)) + "\".",
                          SRC_LOG_ERROR);
        return false;
    }
    if (verbose)
    {
        std::ostringstream dump;
        dff.Dump(dump);
        SrcLogMessage("Anatomy of \"" + SrcShownPath(path) + "\":\n" + wxString::FromUTF8(dump.str()) + "\n",
                      SRC_LOG_INFO);
    }

    m_channels = dff.GetChannelCount();
    m_sampleRate = (int)dff.GetSampleRate();
    if (!QDspIsDsdRate(m_sampleRate))
    {
        if (verbose)
            SrcLogMessage(wxString::Format("DSDIFF sample rate (%i Hz) not supported.", m_sampleRate), SRC_LOG_ERROR);
        return false;
    }
    // Without channels there is no byte frame to read and no target to name.
    if (m_channels <= 0)
    {
        if (verbose)
            SrcLogMessage("DSDIFF file \"" + SrcShownPath(path) + "\" has no channels.", SRC_LOG_ERROR);
        return false;
    }

    // One byte per channel holds eight one-bit samples, so 352800 byte frames are 2822400 samples,
    // one second at 2822400 Hz.
    m_length = dff.GetByteFrameCount() * 8;
    // Reanalyse can run this on a filled record, whose old ids would otherwise stay in front of
    // the new ones.
    m_channelIds.clear();
    for (int i = 0; i < m_channels; ++i)
    {
        // Shown in the input list as they are kept: a control byte would be invisible there.
        const char* id = dff.GetChannelId(i);
        // A missing id is stored as empty text, so the list has one item for each channel and the
        // indexes match.
        m_channelIds.push_back(id ? QDspEscapeText(id) : "");
    }
    if (const std::vector<QDspComment>* comments = dff.GetComments())
        m_comments = *comments;
    m_dsdFileType = SRC_DSD_FILE_DSDIFF;
    dff.Close();
    m_file = file;
    m_stamp = stamp;
    m_valid = true;
    return true;
}

bool SrcInputFileInfoDsd::IsIdentical(const SrcInputFileInfoDsd& other) const
{
    // operator== covers only the valid flag and the path; the remaining comparisons detect a file
    // whose properties changed under the same name.
    return operator==(other) && m_channels == other.m_channels && m_sampleRate == other.m_sampleRate &&
           m_length == other.m_length && m_channelIds == other.m_channelIds && m_dsdFileType == other.m_dsdFileType;
}
