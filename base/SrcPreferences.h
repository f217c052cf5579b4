#pragma once
#include <vector>

#include <wx/fileconf.h>
#include <wx/string.h>

// The settings store: the user's file ~/.Korvane/Korvane.conf over a read-only system-wide file.
// Keys are paths ("/Settings/CoeffDir"; a key without a leading slash is relative to the root).
// Read (key, T*) returns whether the key was found and leaves the value unchanged when it was not,
// which is how every caller gives its default. Strings are read as stored: no environment
// variables are expanded. The keys an installer would set (/Settings/XrcDir, /Settings/ImgDir,
// /Settings/ManualPdf, /Settings/CoeffDir) read, when missing, as places in the data folder
// (SrcDataDir), so a fresh build finds its resources. Not locked: use it from the GUI thread.
//
// Runs of the program may share the user's file. Each keeps the changes it made (writes that
// change a value, deletions, renames) and Flush applies only those to the file as it is on disk
// then, under a lock on Korvane.conf.lock beside it: no run drops what another wrote. The file
// is replaced whole through a temporary file and a rename, so a crash never leaves half of it.
// A file of more than 4 MB is neither read nor written (a warning says so): the run uses defaults.
class SrcPreferences : public wxFileConfig
{
public:
    SrcPreferences(const wxString& userPath, const wxString& systemPath);
    // Flushes.
    ~SrcPreferences() override;

    // Merges this run's changes into the user's file; false (logged) when it cannot be written,
    // and the changes are kept for the next try.
    bool Flush(bool currentOnly = false) override;
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
    bool DeleteGroup(const wxString& key) override;
    // Empties the store and removes the user's file at once.
    bool DeleteAll() override;
    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;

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
    // One change as it was made, with the path it was made under, to be made again on the file.
    struct Change
    {
        enum Kind
        {
            WRITE,
            DELETE_ENTRY,
            DELETE_GROUP,
            RENAME_ENTRY,
            RENAME_GROUP
        } kind;
        wxString path, key, value;
        bool flag;
    };

    // The files wxFileConfig reads: empty where one is refused as too large.
    struct Files
    {
        wxString user, system;
        bool userRefused = false;
        long style = 0;
    };
    static Files ChooseFiles(const wxString& userPath, const wxString& systemPath);
    SrcPreferences(const wxString& userPath, const Files& files);

    void MakeUserFolder();
    wxString AbsoluteKey(const wxString& key) const;
    // Opens and locks the lock file beside the user's file; -1 when it cannot.
    int LockUserFile();
    // The user's file as it now stands on the disk; empty when it is absent.
    wxCharBuffer ReadUserFile() const;
    // Writes text as the user's file through a temporary file in its folder.
    bool ReplaceUserFile(const wxCharBuffer& text);

    wxString m_userFile;
    bool m_userFileRefused;
    std::vector<Change> m_changes;
};

// The one store of the program, created on first use from DefaultUserFile() and DefaultSystemFile().
// Call it only once the toolkit is initialised (an application object or a wxInitializer exists);
// it is saved and closed when the toolkit shuts down.
SrcPreferences& SrcThePreferences();

// Saves and closes the store; the next SrcThePreferences() opens the files anew (after HOME changed).
void SrcClosePreferences();
