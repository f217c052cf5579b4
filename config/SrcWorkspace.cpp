/*
 * Keeps the three mode configurations together with their valid and modified flags and carries out
 * the commands that load, save, empty or edit them. The mode number indexes the flags and the
 * pointer table alike, so the three must stay in the same order. Loading goes through a separate
 * LoadedFile, which ReadFile fills and TakeFile moves into the workspace. Most other changes end
 * in Recheck, which keeps the valid flag in step with the contents.
 */
#include "SrcWorkspace.h"

#include "SrcLogMessage.h"
#include "SrcPreferences.h"

#include <utility>

namespace
{
template <class T> void LoadTemplate(T& configuration, const wxString& key)
{
    wxString path;
    if (!SrcThePreferences().Read(key, &path) || path.empty())
        return;
    // Loaded into a local object, so a file that fails halfway cannot leave traces in the
    // configuration.
    T loaded;
    if (loaded.LoadFromFile(path) == SRC_CONFIG_NO_ERROR)
    {
        configuration = std::move(loaded);
        // Save must ask for a file of its own rather than overwrite the template.
        configuration.SetFileName(wxFileName());
        return;
    }
    // With the key emptied, the next start returns at the test above instead of logging the same
    // error again.
    SrcThePreferences().Write(key, wxString());
    SrcLogMessage("Invalid template \"" + path + "\". Ignored and removed.", SRC_LOG_ERROR);
}
} // namespace

// The table order must match the mode numbers. Later loads and resets assign into these members
// and never replace the objects, so the pointers stay good.
SrcWorkspace::SrcWorkspace() : m_configurations{&m_p2p, &m_p2d, &m_d2p} {}

void SrcWorkspace::SetMode(SrcConversionMode mode)
{
    // Stored even when it is none of the three modes; GetCurrent then gives null.
    m_mode = mode;
    if (IsMode(mode))
        Recheck(mode, false);
}

void SrcWorkspace::SetValid(int mode, bool valid)
{
    if (IsMode(mode))
        m_valid[mode] = valid;
}

void SrcWorkspace::SetModified(int mode, bool modified)
{
    if (IsMode(mode))
        m_modified[mode] = modified;
}

bool SrcWorkspace::Recheck(int mode, bool verbose)
{
    if (!IsMode(mode))
        return false;
    m_valid[mode] = m_configurations[mode]->Check(verbose) == SRC_CONFIG_NO_ERROR;
    return m_valid[mode];
}

void SrcWorkspace::LoadTemplates()
{
    LoadTemplate(m_p2p, "/Settings/TemplateP2P");
    LoadTemplate(m_p2d, "/Settings/TemplateP2D");
    LoadTemplate(m_d2p, "/Settings/TemplateD2P");
}

int SrcWorkspace::LoadFile(const wxString& path)
{
    LoadedFile loaded;
    ReadFile(path, loaded);
    return TakeFile(loaded);
}

void SrcWorkspace::ReadFile(const wxString& path, LoadedFile& loaded)
{
    // Same order as the mode numbers, so the index of the first candidate that loads is the mode
    // itself.
    SrcConfiguration* const candidates[3] = {&loaded.p2p, &loaded.p2d, &loaded.d2p};
    int m = SRC_MODE_P2P;
    while (m <= SRC_MODE_D2P && candidates[m]->LoadFromFile(path) != SRC_CONFIG_NO_ERROR)
        ++m;
    if (m > SRC_MODE_D2P)
    {
        SrcLogMessage("Incompatible configuration at \"" + path + "\".", SRC_LOG_ERROR);
        loaded.mode = -1;
        return;
    }
    SrcLogMessage(candidates[m]->GetModuleName() + " configuration sucessfully loaded from \"" + path + "\".",
                  SRC_LOG_INFO);
    loaded.mode = m;
    // The quiet check that selecting the mode makes, done here so that it too runs beside the window.
    loaded.valid = candidates[m]->Check(false) == SRC_CONFIG_NO_ERROR;
}

int SrcWorkspace::TakeFile(LoadedFile& loaded)
{
    // Uses loaded up: the accepted configuration is moved out, so each LoadedFile is to be taken
    // once. The -1 of a failed read returns before anything in the workspace changes.
    const int m = loaded.mode;
    if (!IsMode(m))
        return -1;
    // Moved, not copied: a list of thousands of records is handed over as it stands.
    switch (m)
    {
    case SRC_MODE_P2P: m_p2p = std::move(loaded.p2p); break;
    case SRC_MODE_P2D: m_p2d = std::move(loaded.p2d); break;
    default: m_d2p = std::move(loaded.d2p); break;
    }
    m_modified[m] = false;
    // Set directly rather than through SetMode, which would repeat the check whose result ReadFile
    // already put in loaded.valid.
    m_mode = static_cast<SrcConversionMode>(m);
    m_valid[m] = loaded.valid;
    return m;
}

// A value that is no mode writes nothing and still gives SRC_CONFIG_NO_ERROR. After a failed save
// the modified flag keeps its state.
int SrcWorkspace::Save(int mode, const wxString& path)
{
    SrcConfiguration* configuration = GetConfiguration(mode);
    if (!configuration)
        return SRC_CONFIG_NO_ERROR;
    // The writer replaces the file in one step: a failed save leaves what was there intact.
    const int code = configuration->SaveToFile(path);
    if (code == SRC_CONFIG_NO_ERROR)
        m_modified[mode] = false;
    return code;
}

bool SrcWorkspace::BlankCurrent()
{
    switch (m_mode)
    {
    case SRC_MODE_P2P: m_p2p = SrcConfigurationP2P(); break;
    case SRC_MODE_P2D: m_p2d = SrcConfigurationP2D(); break;
    case SRC_MODE_D2P: m_d2p = SrcConfigurationD2P(); break;
    default: return false;
    }
    SrcLogMessage(GetCurrent()->GetModuleName() + " configuration flushed.", SRC_LOG_INFO);
    m_modified[m_mode] = false;
    // Set without a check, unlike the other changes: a fresh configuration counts as not valid
    // until the next Recheck.
    m_valid[m_mode] = false;
    return true;
}

bool SrcWorkspace::AddInputsToCurrent(const std::vector<wxFileName>& files)
{
    switch (m_mode)
    {
    case SRC_MODE_P2P: m_p2p.AddInputFiles(files, true); break;
    case SRC_MODE_P2D: m_p2d.AddInputFiles(files, true); break;
    case SRC_MODE_D2P: m_d2p.AddInputFiles(files, true); break;
    default: return false;
    }
    m_modified[m_mode] = true;
    Recheck(m_mode, false);
    return true;
}

// The configuration passed must be the member that belongs to mode, as Recheck finds it through
// the table. An unchanged copy leaves the modified flag alone but is still checked, so the user
// sees the findings on each confirmation.
template <typename T> bool SrcWorkspace::ApplyEdited(SrcConversionMode mode, T& configuration, const T& edited)
{
    const bool changed = configuration != edited;
    if (changed)
    {
        configuration = edited;
        m_modified[mode] = true;
        SrcLogMessage(configuration.GetModuleName() + " configuration changed.", SRC_LOG_INFO);
    }
    Recheck(mode, true);
    return changed;
}

bool SrcWorkspace::ApplyEditedP2P(const SrcConfigurationP2P& edited)
{
    return ApplyEdited(SRC_MODE_P2P, m_p2p, edited);
}

bool SrcWorkspace::ApplyEditedP2D(const SrcConfigurationP2D& edited)
{
    return ApplyEdited(SRC_MODE_P2D, m_p2d, edited);
}

bool SrcWorkspace::ApplyEditedD2P(const SrcConfigurationD2P& edited)
{
    return ApplyEdited(SRC_MODE_D2P, m_d2p, edited);
}
