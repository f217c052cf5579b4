// The file frame, the shared keys and the general summary lines of SrcConfiguration.
#include "SrcConfiguration.h"

#include <wx/log.h>

#include "SrcConfigurationFile.h"
#include "SrcFormatText.h"
#include "SrcLogMessage.h"
#include "SrcPathNames.h"

int SrcConfiguration::SaveToFile(wxString path)
{
    if (path.empty())
    {
        if (!m_fileName.IsOk())
            return ConfigNoPath;
        path = m_fileName.GetFullPath();
    }
    SrcConfigurationFile document;
    document.WriteHeader(GetModuleName(), GetModuleVersion());
    const int saved = Save(document.Config());
    if (saved != ConfigNoError)
        return saved;
    const int written = document.Write(path);
    if (written != ConfigNoError)
        return written;
    m_fileName.Assign(path);
    return ConfigNoError;
}

int SrcConfiguration::LoadFromFile(const wxString& path)
{
    SrcConfigurationFile document;
    int result = document.Read(path);
    if (result != ConfigNoError)
        return result;
    wxString version;
    result = document.CheckHeader(GetModuleName(), version);
    if (result != ConfigNoError)
        return result;
    // A key given twice is told only once the header matched: only the file's own mode tells it.
    if (!document.HasRefusal())
        result = Load(document.Config(), version);
    else
        result = ConfigReadParameter;
    if (result != ConfigNoError)
    {
        if (document.HasRefusal())
            SrcLogMessage(document.RefusalText(path), SRC_LOG_ERROR);
        return result;
    }
    m_fileName.Assign(path);
    return ConfigNoError;
}

int SrcConfiguration::Save(wxConfigBase& config) const
{
    if (!SrcConfigurationFile::WriteLong(config, "BATCH", m_batchMode) ||
        !SrcConfigurationFile::WriteText(config, "DESTINATION", m_destination) ||
        !SrcConfigurationFile::WriteText(config, "GAIN", SrcFormatC("%20.20f", m_gain)) ||
        !SrcConfigurationFile::WriteText(config, "POSTFIX", m_postfix) ||
        !SrcConfigurationFile::WriteLong(config, "POSTFIXENA", m_postfixEnabled ? 1 : 0))
        return ConfigWriteParameter;
    return ConfigNoError;
}

int SrcConfiguration::Load(wxConfigBase& config, wxString /*version*/)
{
    int batch = 0;
    long postfixEnabled = 0;
    wxString destination, gainText, postfix;
    if (!SrcConfigurationFile::ReadInt(config, "BATCH", batch) ||
        !SrcConfigurationFile::ReadText(config, "DESTINATION", destination) ||
        !SrcConfigurationFile::ReadText(config, "GAIN", gainText) ||
        !SrcConfigurationFile::ReadText(config, "POSTFIX", postfix) ||
        !SrcConfigurationFile::ReadLong(config, "POSTFIXENA", postfixEnabled))
        return ConfigReadParameter;
    // A line feed or other control byte would end up in every target name.
    const struct
    {
        const char* key;
        const wxString& text;
    } names[] = {{"DESTINATION", destination}, {"POSTFIX", postfix}};
    for (const auto& n : names)
        if (HoldsControlChars(n.text))
        {
            SrcConfigurationFile::Refuse(config, n.key, "holds control characters");
            return ConfigReadParameter;
        }
    // A gain that is no number would silently change every sample: refuse the file.
    double gain = 0.0;
    if (!SrcConfigurationFile::ParseDouble(gainText, gain))
    {
        SrcLogMessage("Failed to load gain from configuration.", 2);
        SrcConfigurationFile::Refuse(config, "GAIN", "holds no valid number");
        return ConfigReadParameter;
    }
    m_batchMode = batch;
    m_destination = destination;
    m_gain = gain;
    m_postfix = postfix;
    m_postfixEnabled = postfixEnabled != 0;
    return ConfigNoError;
}

wxString& SrcConfiguration::Describe(wxString& out, int job) const
{
    if (job >= 0)
        return out;
    const char* batch = m_batchMode == BatchSmartInterleave ? "Smart Interleave"
                        : m_batchMode == BatchInterleaveAll ? "Interleave All"
                        : m_batchMode == BatchSplit         ? "Split"
                                                            : "Normal";
    out += "  Module:                 " + GetModuleName();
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
