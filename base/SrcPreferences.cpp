#include "SrcPreferences.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/module.h>
#include <wx/utils.h>

#include "SrcDataDir.h"

namespace
{
std::mutex theStoreMutex;
std::unique_ptr<SrcPreferences> theStore;
wxString theSystemFile = "/etc/korvane/Korvane.conf";

// Closes the store while the toolkit still works: at static destruction its conversions are gone.
class SrcPreferencesModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { SrcClosePreferences(); }

private:
    wxDECLARE_DYNAMIC_CLASS(SrcPreferencesModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(SrcPreferencesModule, wxModule);
}  // namespace

SrcPreferences::SrcPreferences(const wxString& userFile, const wxString& systemFile)
    : wxFileConfig("Korvane", "Quelmar Labs", userFile, systemFile, wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE),
      userFile(userFile)
{
    // Paths keep their "$": a folder named $take must stay that folder.
    SetExpandEnvVars(false);
}

wxString SrcPreferences::DefaultUserFile()
{
    return wxGetHomeDir() + "/.Korvane/Korvane.conf";
}

wxString SrcPreferences::DefaultSystemFile()
{
    std::lock_guard<std::mutex> lock(theStoreMutex);
    return theSystemFile;
}

void SrcPreferences::SetDefaultSystemFile(const wxString& path)
{
    std::lock_guard<std::mutex> lock(theStoreMutex);
    theSystemFile = path;
}

wxString SrcPreferences::AbsoluteKey(const wxString& key) const
{
    if (key.StartsWith("/"))
        return key;
    const wxString& path = GetPath();
    return path.EndsWith("/") ? path + key : path + "/" + key;
}

wxString SrcPreferences::InstallDefault(const wxString& key) const
{
    const wxString k = AbsoluteKey(key);
    if (k == "/Settings/XrcDir")
        return SrcDataDir() + "/xrc/*.xrc";
    if (k == "/Settings/ImgDir")
        return SrcDataDir() + "/images/splash.png";
    if (k == "/Settings/ManualPdf")
        return SrcDataDir() + "/manual/Korvane.pdf";
    if (k == "/Settings/CoeffDir")
        return SrcDataDir() + "/coeff";
    return wxString();
}

bool SrcPreferences::DoReadString(const wxString& key, wxString* value) const
{
    if (wxFileConfig::DoReadString(key, value))
        return true;
    const wxString fallback = InstallDefault(key);
    if (fallback.empty())
        return false;
    *value = fallback;
    return true;
}

void SrcPreferences::MakeUserFolder()
{
    const wxString folder = wxFileName(userFile).GetPath();
    if (!folder.empty() && !wxDirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
}

bool SrcPreferences::DoWriteString(const wxString& key, const wxString& value)
{
    MakeUserFolder();
    return wxFileConfig::DoWriteString(key, value);
}

bool SrcPreferences::DoWriteLong(const wxString& key, long value)
{
    MakeUserFolder();
    return wxFileConfig::DoWriteLong(key, value);
}

bool SrcPreferences::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf)
{
    MakeUserFolder();
    return wxFileConfig::DoWriteBinary(key, buf);
}

SrcPreferences& ThePreferences()
{
    std::lock_guard<std::mutex> lock(theStoreMutex);
    if (!theStore)
    {
        // A run that ends with exit() never shuts the toolkit down; this still saves the store,
        // before the toolkit's own static objects are gone.
        static const bool atExit = std::atexit(SrcClosePreferences) == 0;
        (void)atExit;
        theStore.reset(new SrcPreferences(SrcPreferences::DefaultUserFile(), theSystemFile));
    }
    return *theStore;
}

void SrcClosePreferences()
{
    std::unique_ptr<SrcPreferences> store;
    {
        std::lock_guard<std::mutex> lock(theStoreMutex);
        store.swap(theStore);
    }
    // The destructor saves what changed.
}
