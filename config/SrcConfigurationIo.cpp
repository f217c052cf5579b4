// The file frame, the shared keys and the general summary lines of SrcConfiguration.
#include "SrcConfiguration.h"

#include <wx/log.h>

#include "SrcConfigurationFile.h"
#include "SrcFormatText.h"
#include "SrcLogMessage.h"
#include "SrcPathNames.h"

int SrcConfiguration::SaveToFile(wxString path)
{
    // The path is taken by value so that an empty one can be replaced here by the name remembered
    // from the last successful save or load; without such a name there is nowhere to write.
    if (path.empty())
    {
        if (!m_fileName.IsOk())
            return SRC_CONFIG_NO_PATH;
        path = m_fileName.GetFullPath();
    }
    // The document is built wholly in memory, header first and then the mode's values through the
    // overridden Save, so a refused value ends the call before the file on disk is touched.
    SrcConfigurationFile document;
    document.WriteHeader(GetModuleName(), GetModuleVersion());
    const int saved = Save(document.Config());
    if (saved != SRC_CONFIG_NO_ERROR)
        return saved;
    const int written = document.Write(path);
    if (written != SRC_CONFIG_NO_ERROR)
        return written;
    // Remembered only after the write succeeded, so a failed save under a new name leaves the old
    // name in force for the next save without a path.
    m_fileName.Assign(path);
    return SRC_CONFIG_NO_ERROR;
}

int SrcConfiguration::LoadFromFile(const wxString& path)
{
    SrcConfigurationFile document;
    int result = document.Read(path);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    wxString version;
    // A header that does not match returns without a log message, which lets a caller try the same
    // file on a configuration of another mode.
    result = document.CheckHeader(GetModuleName(), version);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    // A key given twice is told only once the header matched: only the file's own mode tells it.
    if (!document.HasRefusal())
        result = Load(document.Config(), version);
    else
        result = SRC_CONFIG_READ_PARAMETER;
    if (result != SRC_CONFIG_NO_ERROR)
    {
        // Not every failure notes a refusal, so the message naming key and file is logged only
        // when there is one.
        if (document.HasRefusal())
            SrcLogMessage(document.RefusalText(path), SRC_LOG_ERROR);
        return result;
    }
    m_fileName.Assign(path);
    return SRC_CONFIG_NO_ERROR;
}

int SrcConfiguration::Save(wxConfigBase& config) const
{
    // Evaluation stops at the first refused entry. The gain is written with 20 decimals, more
    // digits than a double near 1 needs to read back exactly: 0.5 becomes 0.50000000000000000000.
    if (!SrcConfigurationFile::WriteLong(config, "BATCH", m_batchMode) ||
        !SrcConfigurationFile::WriteText(config, "DESTINATION", m_destination) ||
        !SrcConfigurationFile::WriteText(config, "GAIN", SrcFormatC("%20.20f", m_gain)) ||
        !SrcConfigurationFile::WriteText(config, "POSTFIX", m_postfix) ||
        !SrcConfigurationFile::WriteLong(config, "POSTFIXENA", m_postfixEnabled ? 1 : 0))
        return SRC_CONFIG_WRITE_PARAMETER;
    return SRC_CONFIG_NO_ERROR;
}

int SrcConfiguration::Load(wxConfigBase& config, wxString /*version*/)
{
    // Everything is read into locals and tested before the first field is set, so a failure in
    // this method leaves all five fields as they were.
    int batch = 0;
    long postfixEnabled = 0;
    wxString destination, gainText, postfix;
    if (!SrcConfigurationFile::ReadInt(config, "BATCH", batch) ||
        !SrcConfigurationFile::ReadText(config, "DESTINATION", destination) ||
        !SrcConfigurationFile::ReadText(config, "GAIN", gainText) ||
        !SrcConfigurationFile::ReadText(config, "POSTFIX", postfix) ||
        !SrcConfigurationFile::ReadLong(config, "POSTFIXENA", postfixEnabled))
        return SRC_CONFIG_READ_PARAMETER;
    // A line feed or other control byte would end up in every target name.
    const struct
    {
        const char* key;
        const wxString& text;
    } names[] = {{"DESTINATION", destination}, {"POSTFIX", postfix}};
    for (const auto& n : names)
        if (SrcHoldsControlChars(n.text))
        {
            // Noted before returning, because LoadFromFile builds its message from the refusal;
            // the table's key tells which of the two texts was at fault.
            SrcConfigurationFile::Refuse(config, n.key, "holds control characters");
            return SRC_CONFIG_READ_PARAMETER;
        }
    // A gain that is no number would silently change every sample: refuse the file.
    double gain = 0.0;
    if (!SrcConfigurationFile::ParseDouble(gainText, gain))
    {
        SrcLogMessage("Failed to load gain from configuration.", SRC_LOG_ERROR);
        SrcConfigurationFile::Refuse(config, "GAIN", "holds no valid number");
        return SRC_CONFIG_READ_PARAMETER;
    }
    m_batchMode = batch;
    m_destination = destination;
    m_gain = gain;
    m_postfix = postfix;
    m_postfixEnabled = postfixEnabled != 0;
    return SRC_CONFIG_NO_ERROR;
}

wxString& SrcConfiguration::Describe(wxString& out, int job) const
{
    // These lines concern the whole configuration, so they appear only for a negative job number.
    if (job >= 0)
        return out;
    // A batch mode matching none of the three constants is shown as Normal; Load accepts any
    // number that fits an int.
    const char* batch = m_batchMode == SRC_BATCH_SMART_INTERLEAVE ? "Smart Interleave"
                        : m_batchMode == SRC_BATCH_INTERLEAVE_ALL ? "Interleave All"
                        : m_batchMode == SRC_BATCH_SPLIT          ? "Split"
                                                                  : "Normal";
    out += "  Module:                 " + GetModuleName();
    // The explicit wxString gives both branches one type, since wxString and a plain literal
    // convert into each other and the choice would be ambiguous.
    out += "\n  Configuration file:     " + (m_fileName.IsOk() ? m_fileName.GetFullPath() : wxString("None"));
    out += "\n  Batch mode:             " + wxString(batch);
    out += "\n  Target directory:       " + m_destination;
    out += "\n  Postfix:                " + (m_postfixEnabled ? m_postfix : wxString("None"));
    out += SrcFormatC("\n  Conversion gain:        %g", m_gain);
    out += SrcFormatC("\n  Target sample rate:     %d", GetTargetRate());
    out += SrcFormatC("\n  Target bits per sample: %f", (double)GetTargetBitsPerSample());
    out += "\n";
    return out;
}
