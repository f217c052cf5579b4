#include "SrcInputFileInfoDsd.h"

#include <sys/stat.h>

#include <sstream>

#include "QDspDffFile.h"
#include "QDspLogMessage.h"
#include "QDspRateIndex.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

namespace
{
// A path may hold any byte but "/" and NUL; the log shows it escaped.
wxString Shown(const wxString& path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    return wxString::FromUTF8(QDspEscapeText(std::string(utf8.data(), utf8.length())));
}
} // namespace

SrcInputFileInfoDsd::~SrcInputFileInfoDsd() {}

bool SrcInputFileInfoDsd::Analyse(const wxFileName& file, bool verbose)
{
    const wxString path = file.GetFullPath();
    const wxString extension = file.GetExt().Lower();
    if (extension == "raw")
    {
        m_dsdFileType = DsdFileRaw;
        if (verbose)
            SrcLogMessage("Raw DSD not supported.", 2);
        return false;
    }
    if (extension != "dff")
    {
        m_dsdFileType = DsdFileUnknown;
        if (verbose)
            SrcLogMessage("Unknown DSD file format.", 2);
        return false;
    }

    SrcMultiBytePath nativePath;
    const char* native = nativePath.Convert(path);
    // Opening a FIFO for reading would wait for a writer; only regular files are probed.
    struct stat st;
    if (native && ::stat(native, &st) == 0 && !S_ISREG(st.st_mode))
    {
        if (verbose)
            SrcLogMessage("\"" + Shown(path) + "\" is not a regular file.", 2);
        return false;
    }

    const Stamp stamp = StampOf(native);
    QDspDffFile dff;
    const int result = dff.OpenRead(native);
    if (result != 0)
    {
        if (verbose)
            SrcLogMessage("DSDIFF open failed with \"" + wxString::FromUTF8(QDspDffFile::GetErrorText(result)) + "\".",
                          2);
        return false;
    }
    if (verbose)
    {
        std::ostringstream dump;
        dff.Dump(dump);
        SrcLogMessage("Anatomy of \"" + Shown(path) + "\":\n" + wxString::FromUTF8(dump.str()) + "\n", 0);
    }

    m_channels = dff.GetChannelCount();
    m_sampleRate = (int)dff.GetSampleRate();
    if (!QDspIsDsdRate(m_sampleRate))
    {
        if (verbose)
            SrcLogMessage(wxString::Format("DSDIFF sample rate (%i Hz) not supported.", m_sampleRate), 2);
        return false;
    }
    // Without channels there is no byte frame to read and no target to name.
    if (m_channels <= 0)
    {
        if (verbose)
            SrcLogMessage("DSDIFF file \"" + Shown(path) + "\" has no channels.", 2);
        return false;
    }

    m_length = dff.GetByteFrameCount() * 8;
    m_channelIds.clear();
    for (int i = 0; i < m_channels; ++i)
    {
        // Shown in the input list as they are kept: a control byte would be invisible there.
        const char* id = dff.GetChannelId(i);
        m_channelIds.push_back(id ? QDspEscapeText(id) : "");
    }
    if (const std::vector<QDspComment>* comments = dff.GetComments())
        m_comments = *comments;
    m_dsdFileType = DsdFileDsdiff;
    dff.Close();
    m_file = file;
    m_stamp = stamp;
    m_valid = true;
    return true;
}

bool SrcInputFileInfoDsd::IsIdentical(const SrcInputFileInfoDsd& other) const
{
    return operator==(other) && m_channels == other.m_channels && m_sampleRate == other.m_sampleRate &&
           m_length == other.m_length && m_channelIds == other.m_channelIds && m_dsdFileType == other.m_dsdFileType;
}
