#pragma once
#include <wx/fileconf.h>
#include <wx/string.h>

// The settings store: the user's file ~/.Korvane/Korvane.conf over a read-only system-wide file.
// Keys are paths ("/Settings/CoeffDir"; a key without a leading slash is relative to the root).
// Read (key, T*) returns whether the key was found and leaves the value unchanged when it was not,
// which is how every caller gives its default. Strings are read as stored: no environment
// variables are expanded. The keys an installer would set (/Settings/XrcDir, /Settings/ImgDir,
// /Settings/ManualPdf, /Settings/CoeffDir) read, when missing, as places in the data folder
// (SrcDataDir), so a fresh build finds its resources. Not locked: use it from the GUI thread.
class SrcPreferences : public wxFileConfig
{
public:
    SrcPreferences(const wxString& userFile, const wxString& systemFile);

    // ~/.Korvane/Korvane.conf, from HOME as it is now.
    static wxString DefaultUserFile();
    // /etc/korvane/Korvane.conf unless SetDefaultSystemFile chose another (tests).
    static wxString DefaultSystemFile();
    static void SetDefaultSystemFile(const wxString& path);

    // The value a missing installer key reads as; empty for any other key. Key as given to Read.
    wxString InstallDefault(const wxString& key) const;

protected:
    bool DoReadString(const wxString& key, wxString* value) const override;
    // Writes make the user's folder first, so the file can be saved.
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) override;

private:
    void MakeUserFolder();
    wxString AbsoluteKey(const wxString& key) const;

    wxString userFile;
};

// The one store of the program, created on first use from DefaultUserFile() and DefaultSystemFile().
// Call it only once the toolkit is initialised (an application object or a wxInitializer exists);
// it is saved and closed when the toolkit shuts down.
SrcPreferences& ThePreferences();

// Saves and closes the store; the next ThePreferences() opens the files anew (after HOME changed).
void SrcClosePreferences();
