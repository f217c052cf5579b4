#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

// One probed input file of a configuration. Records live by value in the
// configurations' arrays, so every subclass copies completely.
class SrcInputFileInfo
{
public:
    SrcInputFileInfo() {}
    SrcInputFileInfo(const SrcInputFileInfo&) = default;
    SrcInputFileInfo& operator=(const SrcInputFileInfo&) = default;
    virtual ~SrcInputFileInfo();

    // Probes the file; on success stores it with its properties and marks the
    // record valid. Only regular files are opened, so a FIFO or a device never blocks.
    virtual bool Analyse(const wxFileName& file, bool verbose) = 0;
    // Probes the stored file again, unless a quiet probe finds it as the last good probe left
    // it (same device, inode, size, change and modification times, none of them recent); the
    // valid flag is cleared when the file is read again.
    virtual bool Reanalyse(bool verbose);
    // A quiet probe would find the file as the last good probe left it (see Reanalyse).
    bool IsCurrent() const;
    // The device and inode the last good probe found; false when it had none.
    bool GetIdentity(std::pair<uint64_t, uint64_t>& identity) const;
    virtual int GetSampleRate() const = 0;
    // Frames, that is samples per channel.
    virtual uint64_t GetLength() const = 0;
    virtual int GetChannels() const = 0;
    // -1 here, 0 for PCM records, 1 for DSD records.
    virtual int GetType() const;
    // Same valid flag and the same file (wxFileName::SameAs).
    virtual bool operator==(const SrcInputFileInfo& other) const;
    virtual bool operator!=(const SrcInputFileInfo& other) const;
    // Byte-wise order of the full paths as UTF-8, bytes unsigned, a prefix
    // first: the same order on every CPU. Input lists and file groups are sorted by it.
    virtual bool operator<(const SrcInputFileInfo& other) const;
    // The full path as UTF-8: what operator< compares.
    std::string PathKey() const;

    // False when the path no longer holds the file as the last successful probe read it: another
    // file, or the same one with another size or modification time (or none at all).
    bool IsAsProbed() const;

    bool IsValid() const { return m_valid; }
    const wxFileName& GetFile() const { return m_file; }
    wxString GetFullPath() const { return m_file.GetFullPath(); }

protected:
    // What stat tells of a file: equal stamps of one path mean its contents are as they were.
    struct Stamp
    {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0; // nanoseconds since the epoch
        bool known = false;
        bool operator==(const Stamp& other) const;
    };
    // The stamp of the file that native names now; unknown when stat fails or the file changed
    // so lately that a change within the file system's time grain could go unseen.
    static Stamp StampOf(const char* native);

    bool m_valid = false;
    wxFileName m_file; // set only by a successful probe
    Stamp m_stamp;     // taken before the last successful probe read the file
};

// Sorts records as operator< orders them, with each path converted once instead of at every
// comparison: a list of thousands sorts in a fraction of the time.
template <class T> void SrcSortByPath(std::vector<T>& records)
{
    std::vector<std::pair<std::string, size_t>> keys(records.size());
    bool inOrder = true;
    for (size_t i = 0; i < records.size(); ++i)
    {
        keys[i] = std::make_pair(records[i].PathKey(), i);
        inOrder = inOrder && (i == 0 || !(keys[i].first < keys[i - 1].first));
    }
    // Records copy their paths when moved: a list already in order is left as it stands.
    if (inOrder)
        return;
    // std::string compares its bytes as unsigned, a prefix first, as operator< does.
    std::sort(keys.begin(), keys.end(),
              [](const std::pair<std::string, size_t>& a, const std::pair<std::string, size_t>& b)
              { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(records.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(records[key.second]));
    records.swap(sorted);
}
