#pragma once
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "SrcConfiguration.h"

// A new, independent copy of a configuration, made by the copy constructor of
// its mode (chosen by GetModuleName: "P2P", "P2D", "D2P"); null for any other
// module. The caller owns it.
SrcConfiguration* SrcCloneConfiguration(const SrcConfiguration& configuration);

// An ordered list of complete configurations of any mode, run one after the
// other from the last entry to the first: the runner takes Current, runs it
// and removes it with RemoveCurrent when the run has ended. Every entry is a
// copy that the super batch owns. GUI or command-line thread only; a running
// conversion only points to the current entry, which must stay until its run ends.
class SrcConfigurationSuperBatch
{
public:
    enum SuperBatchError
    {
        NO_ERROR = 0,
        UNKNOWN_CONFIGURATION = 1,
        CHECK_FAILED = 3,
        INDEX_OUT_OF_RANGE = 4,
        TARGET_IS_INPUT = 5
    };

    SrcConfigurationSuperBatch() {}
    // Copies every entry, as assignment does.
    SrcConfigurationSuperBatch(const SrcConfigurationSuperBatch& other);
    virtual ~SrcConfigurationSuperBatch();
    // Replaces the entries by copies of the other's (no checks); an entry of
    // an unknown module is skipped with a warning. Assigning to itself keeps
    // the entries.
    SrcConfigurationSuperBatch& operator=(const SrcConfigurationSuperBatch& other);

    // The last entry, or null when empty; it stays owned here.
    SrcConfiguration* Current();
    // Deletes the last entry; false when empty.
    bool RemoveCurrent();
    // A negative index deletes every entry: 0. An index at or beyond the count:
    // 4, nothing changes. Otherwise deletes that entry and closes the gap: 0.
    int Remove(int index);
    // Checks the configuration (which may normalise it) and stores a copy as
    // the new last entry: 0; 3 when the check fails (logged when verbose);
    // 1 for an unknown module.
    int Add(SrcConfiguration& configuration, bool verbose);
    // Loads the file as P2P, P2D, then D2P and adds the first that loads:
    // the result of Add, or 1 when no mode loads it. Then reason, when given,
    // gets the text of the load that explains the failure (the one whose
    // module matched, or the header's), and with verbose it is logged.
    int AddFromFile(const wxFileName& file, bool verbose, wxString* reason = nullptr);

    // The rule that a target is never an input of the run, over every entry at once: an existing
    // target of any entry that is the same file (links followed) as an input of any entry is
    // logged with both names and gives 5; otherwise 0. An entry run first could otherwise
    // replace the input of one run after it, whatever overwrites the run allows.
    int CheckTargetsAreNoInputs() const;

    size_t GetCount() const { return m_entries.size(); }
    // Entry index (0 is run last); null for an index that names none.
    const SrcConfiguration* GetEntry(size_t index) const;

    // Text of a SuperBatchError; one static text that the next call overwrites.
    static const wxString& GetErrorText(int code);

private:
    void DeleteAll();

    std::vector<SrcConfiguration*> m_entries; // owned
};
