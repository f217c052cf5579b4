// The main frame's files: open, save, the recent list, dropped files and the editors.
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "SrcConfigurationEditorD2P.h"
#include "SrcConfigurationEditorP2D.h"
#include "SrcConfigurationEditorP2P.h"
#include "SrcLogMessage.h"
#include "SrcMainFrame.h"
#include "SrcPathNames.h"
#include "SrcPreferences.h"
#include "SrcReplaceQuestion.h"
#include "SrcRunAnswering.h"
#include "SrcSuperBatchEditor.h"

namespace
{
const char* const LAST_DIR_KEY = "/LastDirs/ConfFile";
} // namespace

bool SrcMainFrame::ChooseConfigurationFile(bool save, wxString* path)
{
    wxString folder;
    SrcThePreferences().Read(LAST_DIR_KEY, &folder);
    const FileChooser& choose = ConfigurationFileChooser();
    if (!choose || !choose(this, save, save ? "Save Configuration As" : "Load Configuration", folder, path))
        return false;
    // Kept whether loading or saving then succeeds or not.
    SrcThePreferences().Write(LAST_DIR_KEY, wxFileName(*path).GetPath());
    return true;
}

void SrcMainFrame::OnFileOpen(wxCommandEvent&)
{
    wxString path;
    if (!ChooseConfigurationFile(false, &path))
        return;
    if (LoadConfigurationFile(wxFileName(path)))
    {
        AddRecentConfiguration(path);
        UpdateWindowUI();
    }
}

bool SrcMainFrame::LoadConfigurationFile(const wxFileName& file)
{
    const wxString path = file.GetFullPath();
    SrcWorkspace::LoadedFile loaded;
    // A run reads the workspace: while one goes on, nothing may be served before the load ends.
    if (Conversion())
        SrcWorkspace::ReadFile(path, loaded);
    else
        SrcRunAnswering(
            [&path, &loaded]
            {
                try
                {
                    SrcWorkspace::ReadFile(path, loaded);
                }
                catch (...)
                {
                    loaded.mode = -1;
                }
            });
    const int m = m_workspace.TakeFile(loaded);
    if (m < 0)
        return false;
    UpdateWindowUI();
    if (!m_workspace.IsValid(m))
        SrcLogMessage("Configuration doesn't seem to be valid for a conversion. Please review it in the configuration "
                      "editor.",
                      SRC_LOG_WARNING);
    AddRecentConfiguration(path);
    return true;
}

bool SrcMainFrame::SaveConfiguration(int m, const wxString& path, const wxString& shownPath)
{
    const int code = m_workspace.Save(m, path);
    if (code == SRC_CONFIG_NO_ERROR)
        return true;
    const wxString text = "Saving configuration to \"" + shownPath + "\" failed with \"" +
                          m_workspace.GetConfiguration(m)->GetErrorText(code) + "\"";
    SrcLogMessage(text, SRC_LOG_ERROR);
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR);
    return false;
}

void SrcMainFrame::SaveMode(int m, bool askPath)
{
    const SrcConfiguration* configuration = m_workspace.GetConfiguration(m);
    if (!configuration)
        return;
    if (!askPath && configuration->GetFileName().IsOk())
    {
        if (SaveConfiguration(m, wxString(), configuration->GetFileName().GetFullPath()))
            UpdateWindowUI();
        return;
    }
    wxString chosen;
    if (!ChooseConfigurationFile(true, &chosen))
        return;
    wxString path = chosen;
    SrcForceExtension(path, "src");
    path = wxFileName(path).GetFullPath();
    // The dialog asked about the name as typed; the name that is written gets its own question.
    if (path != wxFileName(chosen).GetFullPath() && wxFileExists(path) && !SrcConfirmReplace(this, path))
        return;
    if (SaveConfiguration(m, path, path))
    {
        AddRecentConfiguration(path);
        UpdateWindowUI();
    }
}

void SrcMainFrame::OnFileSave(wxCommandEvent&)
{
    SaveMode(m_workspace.GetMode(), false);
}

void SrcMainFrame::OnFileSaveAs(wxCommandEvent&)
{
    SaveMode(m_workspace.GetMode(), true);
}

void SrcMainFrame::OnLoadBlankConfiguration(wxCommandEvent&)
{
    // The configuration that a conversion runs must not change under it.
    if (Conversion())
        return;
    if (m_workspace.BlankCurrent())
        UpdateWindowUI();
}

void SrcMainFrame::UpdateRecentMenu()
{
    wxMenuItem* holder = MenuItem("ID_MENU_RECENT");
    wxMenu* submenu = holder ? holder->GetSubMenu() : nullptr;
    if (!submenu)
        return;
    for (wxMenuItem*& item : m_recentItems)
    {
        if (item)
            submenu->Destroy(item);
        item = nullptr;
    }
    for (int i = 0; i < SrcRecentConfigurations::COUNT; ++i)
    {
        const wxString path = SrcRecentConfigurations::Get(i);
        if (!path.empty())
            m_recentItems[i] = submenu->Append(SrcRecentConfigurations::FIRST_MENU_ID + i,
                                               SrcRecentConfigurations::MenuLabel(path), path);
    }
}

void SrcMainFrame::AddRecentConfiguration(const wxString& path)
{
    if (SrcRecentConfigurations::Add(path))
        UpdateRecentMenu();
}

void SrcMainFrame::OnRecent(wxCommandEvent& event)
{
    const int index = event.GetId() - SrcRecentConfigurations::FIRST_MENU_ID;
    if (index < 0 || index >= SrcRecentConfigurations::COUNT)
        return;
    LoadConfigurationFile(wxFileName(SrcRecentConfigurations::Get(index)));
}

void SrcMainFrame::OnDropFiles(const wxArrayString& files)
{
    if (Conversion())
    {
        wxMessageBox("Drag and Drop is not allowed when a conversion is running.", "Note", wxOK, this);
        return;
    }
    if (m_editorOpen)
    {
        wxMessageBox("Drag and Drop works only when all configuration editors are closed.", "Note", wxOK, this);
        return;
    }
    if (files.empty())
        return;
    const bool dsd = wxFileName(files[0]).GetExt().Lower() == "dff";
    if (dsd && m_workspace.GetMode() != SRC_MODE_D2P)
        SetMode(SRC_MODE_D2P);
    else if (!dsd && m_workspace.GetMode() == SRC_MODE_D2P)
        SetMode(SRC_MODE_P2P);
    // Smart: a multi-mono partner beside the file comes with it. Files that cannot be probed
    // stay out; the configuration logs them.
    std::vector<wxFileName> names;
    for (const wxString& f : files)
        names.push_back(wxFileName(f));
    if (!m_workspace.AddInputsToCurrent(names))
        return;
    // Queued: the editor opens once the drop has ended, so the user sees the new inputs.
    wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, wxXmlResource::GetXRCID("ID_BUTTON_EDITCONFIG")));
}

void SrcMainFrame::OnEditConfiguration(wxCommandEvent&)
{
    // The editors are modal; a click queued behind the first (after a drop) must not open a second,
    // and one that arrives after a run started must not change what the run reads.
    if (m_editorOpen || Conversion())
        return;
    m_editorOpen = true;
    if (SuperBatchTicked())
    {
        SrcConfigurationSuperBatch edited;
        if (SrcEditSuperBatch(this, m_workspace.GetSuperBatch(), edited))
            m_workspace.GetSuperBatch() = edited;
        m_editorOpen = false;
        return;
    }
    switch (m_workspace.GetMode())
    {
    case SRC_MODE_P2P:
    {
        SrcConfigurationP2P edited;
        if (SrcEditConfiguration(this, m_workspace.GetP2P(), edited))
            m_workspace.ApplyEditedP2P(edited);
        break;
    }
    case SRC_MODE_P2D:
    {
        SrcConfigurationP2D edited;
        if (SrcEditConfiguration(this, m_workspace.GetP2D(), edited))
            m_workspace.ApplyEditedP2D(edited);
        break;
    }
    case SRC_MODE_D2P:
    {
        SrcConfigurationD2P edited;
        if (SrcEditConfiguration(this, m_workspace.GetD2P(), edited))
            m_workspace.ApplyEditedD2P(edited);
        break;
    }
    }
    UpdateWindowUI();
    m_editorOpen = false;
}
