/*
 * Reads a configuration text into an in-memory document, hands out its typed values, and writes it
 * back by replacing the file in one step. Read loads the bytes and passes them to Parse, which
 * tidies them and swaps in a new document only at the end. The Read helpers note the first key
 * they refuse in that document, and HasRefusal and RefusalText report it later. Failures of whole
 * steps come back as small numbers, with 0 for success. Numbers are converted without regard to
 * the locale, so a file means the same on each system.
 */
#include "SrcConfigurationFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/convauto.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "SrcMultiBytePath.h"

namespace
{
// WriteHeader stores these two texts and CheckHeader compares them exactly, so changing one makes
// files saved before fail with 6 or 8.
const char* kManufacturer = "Quelmar Labs";
const char* kProduct = "Korvane";
// A reason is the end of a sentence: RefusalText puts it after the file name and adds the full
// stop.
const char* kNoNumber = "holds no valid number";

// The path in the file-name encoding; false (and logged) when it has none.
bool ToFilePath(const wxString& path, std::string& out)
{
    SrcMultiBytePath converter;
    out = converter.Convert(path);
    return !out.empty();
}

// write may take only part of the data: if 4 of 10 bytes go out, the next round offers the other
// 6. An interrupted call is repeated; any other error ends with false, and part of the data may
// then be in the file.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "a.cfg" gives ".", "/a.cfg" gives "/" and "/x/a.cfg" gives "/x". Write puts its temporary file
// there, because rename works only within one file system.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A line "=value" makes the toolkit assert on an entry without a name; such a
// line names no key anyway, and is dropped. A key given twice would silently take
// one of its values: the first such key is named in duplicate. Lines end at LF or
// CR and are read as the toolkit reads them: blanks before a key, ";" and "#" for
// comments, "[group]" for groups, the key up to "=" with "\\" escaping.
void ScanLines(std::vector<char>& bytes, std::string& duplicate)
{
    std::vector<char> kept;
    kept.reserve(bytes.size());
    std::set<std::string> seen;
    std::string group;
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        size_t first = start;
        while (first < end &&
               (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\v' || bytes[first] == '\f'))
            ++first;
        // Steps over one line end, or stops at the end of the data when the last line has none. In
        // a CR LF pair the LF is then seen as an empty line and kept.
        const size_t next = end < bytes.size() ? end + 1 : end;
        const bool nameless = first < end && bytes[first] == '=';
        if (!nameless)
            kept.insert(kept.end(), bytes.begin() + start, bytes.begin() + next);
        if (first < end && !nameless && bytes[first] != ';' && bytes[first] != '#')
        {
            // The header text with its bracket stands for the group, so the same key in two groups
            // is no duplicate. Before the first header the group is empty.
            if (bytes[first] == '[')
                group.assign(bytes.begin() + first, bytes.begin() + end);
            else
            {
                size_t equals = first;
                // A backslash takes the next byte with it: in "a\=b=1" the first "=" is passed
                // over and the key is "a\=b". A backslash at the very end counts as one byte, so
                // equals cannot run past end.
                while (equals < end && bytes[equals] != '=')
                    equals += bytes[equals] == '\\' && equals + 1 < end ? 2 : 1;
                size_t last = equals;
                while (last > first && (bytes[last - 1] == ' ' || bytes[last - 1] == '\t'))
                    --last;
                // "!" only marks the key immutable: "!KEY" and "KEY" are one key.
                const size_t name = bytes[first] == '!' ? first + 1 : first;
                // Lines without "=" and lines such as "!=1", with nothing left as a name, are not
                // recorded.
                if (equals < end && name < last)
                {
                    const std::string key(bytes.begin() + name, bytes.begin() + last);
                    // Neither part can contain a line feed, since lines end there, so two
                    // different pairs of group and key cannot give the same entry.
                    if (!seen.insert(group + "\n" + key).second && duplicate.empty())
                        duplicate = key;
                }
            }
        }
        start = next;
    }
    bytes.swap(kept);
}

// A UTF-16 or UTF-32 file is read as the toolkit detects it; anything else is UTF-8 whose
// invalid bytes stay bytes, as in file names.
bool HasWideMark(const std::vector<char>& bytes)
{
    // Past the end the result is 0x100, which no byte can equal, so a short file simply fails the
    // comparison.
    const auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
    // FF FE also begins the mark of little-endian UTF-32, so the first test covers both.
    return (at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF) ||
           (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF);
}

std::string Trimmed(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string s(utf8.data(), utf8.length());
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t");
    s = s.substr(first, last - first + 1);
    // from_chars accepts "-" but no "+", so one plus is removed: "+5" becomes "5". "+-5" and "++5"
    // are left alone and then fail to parse, as does a lone "+".
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
        s.erase(0, 1);
    return s;
}
} // namespace

// The document, with the first value it refused and why.
struct SrcConfigurationFile::Document : public wxFileConfig
{
    Document(wxInputStream& stream, const wxMBConv& conv) : wxFileConfig(stream, conv) {}
    // Empty while nothing has been refused; HasRefusal tests just this field.
    wxString refusedKey;
    wxString reason;
};

// Starts with an empty document, so that Config has something to refer to before any file is read.
SrcConfigurationFile::SrcConfigurationFile()
{
    wxMemoryInputStream empty("", 0);
    wxLogNull quiet;
    m_config.reset(new Document(empty, SrcMultiBytePath::FileNameConv()));
    // A "$" in a value, such as a folder name, must stay as written and not be replaced from the
    // environment. Parse sets the same for each new document.
    m_config->SetExpandEnvVars(false);
}

SrcConfigurationFile::~SrcConfigurationFile() = default;

// The reference is good only until the next successful Read or Parse, which puts another document
// in its place.
wxConfigBase& SrcConfigurationFile::Config()
{
    return *m_config;
}

// Each failure gives 2 and leaves the present document as it was.
int SrcConfigurationFile::Read(const wxString& path)
{
    std::string name;
    if (path.empty() || !ToFilePath(path, name))
        return 2;
    // Without O_NONBLOCK, opening a pipe that has no writer would hang. The fstat below then turns
    // away whatever is not a regular file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 2;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MAX_FILE_BYTES)
    {
        ::close(fd);
        return 2;
    }
    // One byte more than the cap, so a file that grew meanwhile is noticed.
    std::vector<char> bytes(static_cast<size_t>(info.st_size) + 1);
    size_t have = 0;
    // For a file of 100 bytes the buffer has 101: the first read normally brings 100, the next one
    // 0, and that ends the loop. A file that shrank meanwhile just ends earlier.
    while (have < bytes.size())
    {
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ::close(fd);
            return 2;
        }
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
        if (have > static_cast<size_t>(MAX_FILE_BYTES))
        {
            ::close(fd);
            return 2;
        }
        // A full buffer must grow before the next round, as a read of 0 bytes would look like the
        // end of the file.
        if (have == bytes.size())
            bytes.resize(bytes.size() + 4096);
    }
    ::close(fd);
    // The buffer is longer than the content, so the count of bytes read is passed on and not the
    // buffer size.
    return Parse(bytes.data(), have);
}

int SrcConfigurationFile::Parse(const char* text, size_t size)
{
    if (size > static_cast<size_t>(MAX_FILE_BYTES))
        return 2;
    std::vector<char> bytes(text, text + size);
    // Must be known before ScanLines, which looks at single bytes and would cut wide characters
    // apart. A wide file therefore goes to the toolkit as it is.
    const bool wide = HasWideMark(bytes);
    std::string duplicate;
    if (!wide)
    {
        // The mark of a UTF-8 file is no part of its first key.
        if (bytes.size() >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF')
            bytes.erase(bytes.begin(), bytes.begin() + 3);
        ScanLines(bytes, duplicate);
    }
    // The stream reads straight from bytes without copying them, so bytes must outlive the
    // construction of the document.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxLogNull quiet;
    std::unique_ptr<Document> config(wide ? new Document(stream, wxConvAuto())
                                          : new Document(stream, SrcMultiBytePath::FileNameConv()));
    config->SetExpandEnvVars(false);
    // A duplicate does not make Parse fail: the result is still 0, and the caller learns of it
    // through HasRefusal. Being set first, it is kept over any key refused later.
    if (!duplicate.empty())
    {
        config->refusedKey = SrcMultiBytePath::ToText(duplicate.data(), duplicate.size());
        config->reason = "appears more than once";
    }
    m_config = std::move(config);
    return 0;
}

void SrcConfigurationFile::Refuse(wxConfigBase& config, const wxString& key, const char* reason)
{
    // Only the first refusal is kept, since later ones may merely follow from it. With a config
    // object of another class the cast gives null and nothing is noted.
    Document* document = dynamic_cast<Document*>(&config);
    if (document && document->refusedKey.empty())
    {
        document->refusedKey = key;
        document->reason = reason;
    }
}

bool SrcConfigurationFile::HasRefusal() const
{
    return !m_config->refusedKey.empty();
}

wxString SrcConfigurationFile::RefusalText(const wxString& path) const
{
    // Gives, for example: Key "Rate" in configuration file "a.cfg" is missing. It makes sense only
    // when HasRefusal is true.
    return "Key \"" + m_config->refusedKey + "\" in configuration file \"" + path + "\" " + m_config->reason + ".";
}

bool SrcConfigurationFile::Serialize(std::string& text) const
{
    wxMemoryOutputStream stream;
    {
        wxLogNull quiet;
        if (!m_config->Save(stream, SrcMultiBytePath::FileNameConv()))
            return false;
    }
    text.assign(static_cast<size_t>(stream.GetLength()), '\0');
    // An empty document gives an empty text and still counts as success.
    if (!text.empty())
        stream.CopyTo(&text[0], text.size());
    return true;
}

// The new content goes to a temporary file beside the target and takes its name only when
// complete, so a failure on the way leaves the old file untouched. 3 means that the path or the
// temporary file could not be used, 4 that the content could not be produced or stored.
int SrcConfigurationFile::Write(const wxString& path) const
{
    std::string name;
    if (path.empty() || !ToFilePath(path, name))
        return 3;
    // Replace what a link points to, not the link.
    struct stat linkInfo;
    if (::lstat(name.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
    {
        if (char* resolved = ::realpath(name.c_str(), nullptr))
        {
            name = resolved;
            // With a null buffer realpath allocates the result, which the caller has to free.
            std::free(resolved);
        }
    }
    struct stat old;
    const bool exists = ::stat(name.c_str(), &old) == 0;
    // rename would put a regular file in the place of a device or pipe, so these are refused
    // beforehand.
    if (exists && !S_ISREG(old.st_mode))
        return 3;

    std::string bytes;
    // Done before the temporary file exists, so a failure here leaves nothing to clean up.
    if (!Serialize(bytes))
        return 4;

    const std::string folder = FolderOf(name);
    std::string temp;
    int fd = -1;
    // O_EXCL never opens a file that is already there; a taken name leads to the next of at most
    // 32 tries. Process number and time may stay the same between tries, but the counter still
    // changes the tag.
    for (int attempt = 0; attempt < 32 && fd < 0; ++attempt)
    {
        // Not the library's seed source: a save must not shift the dither seeds.
        static std::atomic<unsigned> counter{0};
        const unsigned tag = (static_cast<unsigned>(getpid()) * 2654435761u) ^ static_cast<unsigned>(time(nullptr)) ^
                             (counter.fetch_add(1) * 40503u);
        char leaf[32];
        // The name has 10 + 8 + 4 = 22 characters, which fits in 32 with its terminator.
        snprintf(leaf, sizeof leaf, ".src-save-%08x.tmp", tag);
        temp = (folder == "/" ? std::string("/") : folder + "/") + leaf;
        // 0666 lets the umask decide, as for any new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name that is taken is worth another try; a missing folder or missing rights would
        // fail again.
        if (fd < 0 && errno != EEXIST)
            return 3;
    }
    if (fd < 0)
        return 3;
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // Carries the permissions of the replaced file over to the new one. The mask drops the file
    // type: 0100644 becomes 0644.
    if (ok && exists)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure; its own error counts too.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), name.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temp.c_str());
        return 4;
    }
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place by then, so a failure here does not change the result.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

void SrcConfigurationFile::WriteHeader(const wxString& module, const wxString& version)
{
    // As before: the document in memory takes these; a failure shows in the mode keys.
    WriteText(*m_config, "Manufacturer", kManufacturer);
    WriteText(*m_config, "Product", kProduct);
    WriteText(*m_config, "Module", module);
    WriteText(*m_config, "Version", version);
}

// A missing key gives 5, 7, 9 or 11 and is also noted as a refusal; a wrong value gives 6, 8 or 10
// without one. version is set only on success, and judging it is left to the caller.
int SrcConfigurationFile::CheckHeader(const wxString& module, wxString& version)
{
    wxString value;
    if (!ReadText(*m_config, "Manufacturer", value))
        return 5;
    if (value != kManufacturer)
        return 6;
    if (!ReadText(*m_config, "Product", value))
        return 7;
    if (value != kProduct)
        return 8;
    if (!ReadText(*m_config, "Module", value))
        return 9;
    if (value != module)
        return 10;
    if (!ReadText(*m_config, "Version", value))
        return 11;
    version = value;
    return 0;
}

bool SrcConfigurationFile::ReadText(wxConfigBase& config, const wxString& key, wxString& value)
{
    // Read into a local first, so value keeps its content when the key is missing.
    wxString text;
    if (!config.Read(key, &text))
    {
        Refuse(config, key, "is missing");
        return false;
    }
    value = text;
    return true;
}

bool SrcConfigurationFile::ParseLong(const wxString& text, long& value)
{
    const std::string s = Trimmed(text);
    long parsed = 0;
    const char* end = s.data() + s.size();
    const std::from_chars_result r = std::from_chars(s.data(), end, parsed, 10);
    // The number must fill the whole text: "12x" and "1.5" stop early and are refused, and a
    // number too large for long sets an error. value changes only on success.
    if (s.empty() || r.ec != std::errc() || r.ptr != end)
        return false;
    value = parsed;
    return true;
}

bool SrcConfigurationFile::ParseDouble(const wxString& text, double& value)
{
    const std::string s = Trimmed(text);
    double parsed = 0.0;
    const char* end = s.data() + s.size();
    const std::from_chars_result r = std::from_chars(s.data(), end, parsed, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which isfinite turns away. "1e3" gives 1000, while
    // "0,5" stops at the comma and is refused.
    if (s.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool SrcConfigurationFile::ReadLong(wxConfigBase& config, const wxString& key, long& value)
{
    wxString text;
    if (!ReadText(config, key, text))
        return false;
    if (!ParseLong(text, value))
    {
        Refuse(config, key, kNoNumber);
        return false;
    }
    return true;
}

bool SrcConfigurationFile::ReadInt(wxConfigBase& config, const wxString& key, int& value)
{
    long parsed = 0;
    if (!ReadLong(config, key, parsed))
        return false;
    // Where long has 64 bits, 3000000000 parses but does not fit an int; it is refused instead of
    // being cut off.
    if (parsed < INT_MIN || parsed > INT_MAX)
    {
        Refuse(config, key, kNoNumber);
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool SrcConfigurationFile::ReadDouble(wxConfigBase& config, const wxString& key, double& value)
{
    wxString text;
    if (!ReadText(config, key, text))
        return false;
    if (!ParseDouble(text, value))
    {
        Refuse(config, key, kNoNumber);
        return false;
    }
    return true;
}

bool SrcConfigurationFile::WriteText(wxConfigBase& config, const wxString& key, const wxString& value)
{
    return config.Write(key, value);
}

bool SrcConfigurationFile::WriteLong(wxConfigBase& config, const wxString& key, long value)
{
    char text[32];
    // The longest 64-bit value has 20 characters with its sign, so the buffer suffices. to_chars
    // writes no terminator, hence the explicit length below.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return config.Write(key, wxString(text, r.ptr - text));
}

bool SrcConfigurationFile::WriteBool(wxConfigBase& config, const wxString& key, bool value)
{
    // Stored as 1 or 0, so the key can be read back with ReadLong or ReadInt.
    return WriteLong(config, key, value ? 1 : 0);
}

bool SrcConfigurationFile::WriteFloat(wxConfigBase& config, const wxString& key, float value)
{
    char text[64];
    // Without a given precision to_chars writes the shortest text that still identifies the float:
    // 0.1f becomes "0.1" and not a long row of digits.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    if (r.ec != std::errc())
        return false;
    return config.Write(key, wxString(text, r.ptr - text));
}
