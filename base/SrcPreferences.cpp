#include "SrcPreferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/module.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "SrcDataDir.h"
#include "SrcLogMessage.h"

namespace
{
std::mutex theStoreMutex;
std::unique_ptr<SrcPreferences> theStore;
wxString theSystemFile = "/etc/korvane/Korvane.conf";

// A settings file is a few kilobytes; one far larger is not ours to parse (it would take seconds
// and gigabytes) nor to replace.
const off_t kMaxSettingsBytes = 4 << 20;

bool TooLarge(const wxString& path)
{
    struct stat st;
    return !path.empty() && stat(path.fn_str(), &st) == 0 && st.st_size > kMaxSettingsBytes;
}

// The path as wxFileConfig should read it: none at all when the file is too large, which is said.
wxString UsableFile(const wxString& path, bool& refused)
{
    refused = TooLarge(path);
    if (!refused)
        return path;
    SrcLogMessage("The settings file \"" + path +
                      "\" is larger than 4 MB; it is left as it is and the defaults are used.",
                  SRC_LOG_WARNING);
    return wxString();
}

} // namespace

SrcPreferences::Files SrcPreferences::ChooseFiles(const wxString& userPath, const wxString& systemPath)
{
    Files files;
    bool systemRefused = false;
    files.user = UsableFile(userPath, files.userRefused);
    files.system = UsableFile(systemPath, systemRefused);
    files.style = (files.userRefused ? 0 : wxCONFIG_USE_LOCAL_FILE) | (systemRefused ? 0 : wxCONFIG_USE_GLOBAL_FILE);
    return files;
}

SrcPreferences::SrcPreferences(const wxString& userPath, const wxString& systemPath)
    : SrcPreferences(userPath, ChooseFiles(userPath, systemPath))
{
}

SrcPreferences::SrcPreferences(const wxString& userPath, const Files& files)
    : wxFileConfig("Korvane", "Quelmar Labs", files.user, files.system, files.style), m_userFile(userPath),
      m_userFileRefused(files.userRefused)
{
    // Paths keep their "$": a folder named $take must stay that folder.
    SetExpandEnvVars(false);
    // Saving is Flush's merge; the toolkit's own save would write this run's whole picture.
    DisableAutoSave();
}

SrcPreferences::~SrcPreferences()
{
    Flush();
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
    const wxString folder = wxFileName(m_userFile).GetPath();
    if (!folder.empty() && !wxDirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
}

bool SrcPreferences::DoWriteString(const wxString& key, const wxString& value)
{
    // A value written as it already is changes nothing, and must not undo another run's change.
    wxString old;
    if (wxFileConfig::DoReadString(key, &old) && old == value)
        return true;
    MakeUserFolder();
    if (!wxFileConfig::DoWriteString(key, value))
        return false;
    m_changes.push_back({Change::WRITE, GetPath(), key, value, false});
    return true;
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

SrcPreferences& SrcThePreferences()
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

bool SrcPreferences::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    if (!wxFileConfig::DeleteEntry(key, groupIfEmptyAlso))
        return false;
    m_changes.push_back({Change::DELETE_ENTRY, GetPath(), key, wxString(), groupIfEmptyAlso});
    return true;
}

bool SrcPreferences::DeleteGroup(const wxString& key)
{
    if (!wxFileConfig::DeleteGroup(key))
        return false;
    m_changes.push_back({Change::DELETE_GROUP, GetPath(), key, wxString(), false});
    return true;
}

bool SrcPreferences::RenameEntry(const wxString& oldName, const wxString& newName)
{
    if (!wxFileConfig::RenameEntry(oldName, newName))
        return false;
    m_changes.push_back({Change::RENAME_ENTRY, GetPath(), oldName, newName, false});
    return true;
}

bool SrcPreferences::RenameGroup(const wxString& oldName, const wxString& newName)
{
    if (!wxFileConfig::RenameGroup(oldName, newName))
        return false;
    m_changes.push_back({Change::RENAME_GROUP, GetPath(), oldName, newName, false});
    return true;
}

bool SrcPreferences::DeleteAll()
{
    // Without a file there is nothing to remove, and no folder is made for it.
    if (m_userFileRefused)
        return false;
    const int lock = wxFileExists(m_userFile) ? LockUserFile() : -1;
    const bool done = wxFileConfig::DeleteAll();
    if (lock >= 0)
        close(lock);
    m_changes.clear();
    return done;
}

int SrcPreferences::LockUserFile()
{
    MakeUserFolder();
    const wxString lockFile = m_userFile + ".lock";
    const int fd = open(lockFile.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
        {
            close(fd);
            return -1;
        }
    return fd;
}

wxCharBuffer SrcPreferences::ReadUserFile() const
{
    std::string bytes;
    const int fd = open(m_userFile.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        char block[16384];
        for (;;)
        {
            const ssize_t n = read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(block, static_cast<size_t>(n));
        }
        close(fd);
    }
    wxCharBuffer text(bytes.size());
    if (!bytes.empty())
        memcpy(text.data(), bytes.data(), bytes.size());
    return text;
}

bool SrcPreferences::ReplaceUserFile(const wxCharBuffer& text)
{
    wxCharBuffer pattern = (m_userFile + ".XXXXXX").fn_str();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // The file keeps the permissions it had.
    struct stat st;
    if (stat(m_userFile.fn_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    const char* p = text.data();
    size_t left = text.length();
    bool ok = true;
    while (ok && left > 0)
    {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
        {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // On the disk before the rename makes it the settings file.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(pattern.data(), m_userFile.fn_str()) == 0;
    if (!ok)
        unlink(pattern.data());
    return ok;
}

bool SrcPreferences::Flush(bool)
{
    if (m_changes.empty())
        return true;
    // Merging into a file refused as too large would mean reading it after all.
    if (m_userFileRefused)
        return false;
    const int lock = LockUserFile();
    if (lock < 0)
    {
        SrcLogMessage("The settings file \"" + m_userFile + "\" can not be locked; the changes are not saved.",
                      SRC_LOG_ERROR);
        return false;
    }
    bool ok;
    {
        // The file as other runs have left it, with this run's changes made again on it. It is read
        // as bytes: a store given a file name asks the toolkit for the home and config folders,
        // which at exit may already be gone.
        const wxCharBuffer current = ReadUserFile();
        wxMemoryInputStream in(current.data(), current.length());
        wxFileConfig file(in, wxConvAuto());
        file.SetExpandEnvVars(false);
        file.DisableAutoSave();
        for (const Change& c : m_changes)
        {
            file.SetPath(c.path);
            switch (c.kind)
            {
            case Change::WRITE: file.Write(c.key, c.value); break;
            case Change::DELETE_ENTRY: file.DeleteEntry(c.key, c.flag); break;
            case Change::DELETE_GROUP: file.DeleteGroup(c.key); break;
            case Change::RENAME_ENTRY: file.RenameEntry(c.key, c.value); break;
            case Change::RENAME_GROUP: file.RenameGroup(c.key, c.value); break;
            }
        }
        file.SetPath("/");
        wxMemoryOutputStream out;
        ok = file.Save(out, wxConvUTF8);
        const size_t size = out.GetSize();
        wxCharBuffer text(size);
        if (ok && size > 0)
            out.CopyTo(text.data(), size);
        ok = ok && ReplaceUserFile(text);
    }
    close(lock);
    if (!ok)
    {
        SrcLogMessage("The settings file \"" + m_userFile + "\" can not be written.", SRC_LOG_ERROR);
        return false;
    }
    m_changes.clear();
    return true;
}
