#pragma once
#include <string>

// A target written under a hidden temporary name beside its final one, so that the final
// name holds either a whole file or whatever it held before. Create makes the temporary
// file exclusively (no other run can share it); Commit flushes it and renames it over the
// final name; anything not committed is removed, at the latest by the destructor.
// A final name that is a link has the file it names replaced; /dev/null and /dev/full are
// written directly, never renamed over or removed; any other device, pipe or socket is
// refused (ENODEV), since opening it could block. Results are 0 or the errno.
class QDspTempTarget
{
public:
    QDspTempTarget() = default;
    ~QDspTempTarget() { Discard(); }
    QDspTempTarget(const QDspTempTarget&) = delete;
    QDspTempTarget& operator=(const QDspTempTarget&) = delete;

    // Discards an earlier temporary file first. The file is created empty, mode 0666 less the umask.
    int Create(const std::string& finalPath);
    // The file to write while pending; empty otherwise.
    const std::string& GetPath() const { return m_path; }
    // Where Commit puts it (a link resolved).
    const std::string& GetFinalPath() const { return m_finalPath; }
    bool IsPending() const { return !m_path.empty(); }
    // A file that the writer makes beside it, named namePrefix + its name, goes with it:
    // renamed to namePrefix + the final name, or removed.
    void SetCompanion(const std::string& namePrefix) { m_companionPrefix = namePrefix; }
    // The file must be closed. A failed commit removes the temporary file and leaves the
    // final name as it was.
    int Commit();
    void Discard();

    // The temporary names of a final path start with this and end with kSuffix.
    static std::string TempPrefix(const std::string& finalPath);
    static const char* const kSuffix;

private:
    std::string m_path;
    std::string m_finalPath;
    bool m_temporary = false; // false: m_path is the final file itself
    std::string m_companionPrefix;
};
