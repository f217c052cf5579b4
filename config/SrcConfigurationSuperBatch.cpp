/*
 * Keeps deep copies of configurations in a vector of owning raw pointers and treats it as a stack:
 * new entries go to the back, and the back entry is the current one. Entries come in through
 * SrcCloneConfiguration, so none is shared with a caller or with another super batch. AddFromFile
 * finds the mode of a file by trial and passes the loaded configuration to Add, which checks it
 * before cloning it. CheckTargetsAreNoInputs compares files across all entries by identity rather
 * than by path text.
 */
#include "SrcConfigurationSuperBatch.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcFileIdentity.h"
#include "SrcLogMessage.h"

SrcConfiguration* SrcCloneConfiguration(const SrcConfiguration& configuration)
{
    // The module name decides, as it decides which mode reads a file.
    SrcConversionMode mode;
    // An unknown name leaves mode unset, so the switch below must not be reached.
    if (!SrcModeFromName(configuration.GetModuleName(), mode))
        return nullptr;
    switch (mode)
    {
    // In each case the cast confirms what the name claims: an object that says P2P but has another
    // type ends at the null return instead of being copied as the wrong class.
    case SRC_MODE_P2P:
        if (const SrcConfigurationP2P* p = dynamic_cast<const SrcConfigurationP2P*>(&configuration))
            return new SrcConfigurationP2P(*p);
        break;
    case SRC_MODE_P2D:
        if (const SrcConfigurationP2D* p = dynamic_cast<const SrcConfigurationP2D*>(&configuration))
            return new SrcConfigurationP2D(*p);
        break;
    case SRC_MODE_D2P:
        if (const SrcConfigurationD2P* p = dynamic_cast<const SrcConfigurationD2P*>(&configuration))
            return new SrcConfigurationD2P(*p);
        break;
    }
    return nullptr;
}

// m_entries is still empty at this point, so the DeleteAll inside the assignment has nothing to
// free.
SrcConfigurationSuperBatch::SrcConfigurationSuperBatch(const SrcConfigurationSuperBatch& other)
{
    *this = other;
}

SrcConfigurationSuperBatch::~SrcConfigurationSuperBatch()
{
    DeleteAll();
}

void SrcConfigurationSuperBatch::DeleteAll()
{
    while (!m_entries.empty())
    {
        delete m_entries.back();
        m_entries.pop_back();
    }
}

SrcConfigurationSuperBatch& SrcConfigurationSuperBatch::operator=(const SrcConfigurationSuperBatch& other)
{
    // Without this test DeleteAll would destroy the very entries that are about to be copied.
    if (this == &other)
        return *this;
    DeleteAll();
    for (const SrcConfiguration* entry : other.m_entries)
    {
        // Cloning from front to back keeps the order, and with it the run order and the current
        // entry. A skipped entry leaves no gap.
        SrcConfiguration* clone = SrcCloneConfiguration(*entry);
        if (!clone)
        {
            SrcLogMessage("const SrcConfigurationSuperBatch& SrcConfigurationSuperBatch::operator=(const "
                          "SrcConfigurationSuperBatch&): Unknown configuration type found. Ignored.",
                          SRC_LOG_WARNING);
            continue;
        }
        m_entries.push_back(clone);
    }
    return *this;
}

SrcConfiguration* SrcConfigurationSuperBatch::Current()
{
    return m_entries.empty() ? nullptr : m_entries.back();
}

bool SrcConfigurationSuperBatch::RemoveCurrent()
{
    if (m_entries.empty())
        return false;
    delete m_entries.back();
    m_entries.pop_back();
    return true;
}

int SrcConfigurationSuperBatch::Remove(int index)
{
    // Negative values must be handled before the cast to size_t below, which would turn them into
    // huge indexes.
    if (index < 0)
    {
        DeleteAll();
        return NO_ERROR;
    }
    if ((size_t)index >= m_entries.size())
        return INDEX_OUT_OF_RANGE;
    // The object is deleted while the vector still holds its pointer; erase alone would only drop
    // the pointer. With three entries, Remove(1) moves entry 2 to index 1, Remove(3) is out of
    // range, and Remove(2) makes entry 1 the current one.
    delete m_entries[index];
    m_entries.erase(m_entries.begin() + index);
    return NO_ERROR;
}

int SrcConfigurationSuperBatch::Add(SrcConfiguration& configuration, bool verbose)
{
    // The check runs on the caller's object before the cloning, so the stored copy includes any
    // normalising the check does.
    const int code = configuration.Check(verbose);
    if (code != SRC_CONFIG_NO_ERROR)
    {
        if (verbose)
            SrcLogMessage("Adding configuration failed because configuration check failed with \"" +
                              configuration.GetErrorText(code) + "\".",
                          SRC_LOG_ERROR);
        return CHECK_FAILED;
    }
    SrcConfiguration* clone = SrcCloneConfiguration(configuration);
    if (!clone)
        return UNKNOWN_CONFIGURATION;
    m_entries.push_back(clone);
    return NO_ERROR;
}

int SrcConfigurationSuperBatch::AddFromFile(const wxFileName& file, bool verbose, wxString* reason)
{
    // One empty configuration per mode serves as a loader. The array frees all three on return,
    // which is fine after a success because Add stores its own copy.
    std::unique_ptr<SrcConfiguration> modes[] = {std::unique_ptr<SrcConfiguration>(new SrcConfigurationP2P),
                                                 std::unique_ptr<SrcConfiguration>(new SrcConfigurationP2D),
                                                 std::unique_ptr<SrcConfiguration>(new SrcConfigurationD2P)};
    const wxString path = file.GetFullPath();
    // A module mismatch only says that the file belongs to another mode; any
    // other failure comes from the mode the file names, or from its header.
    int telling = SRC_CONFIG_MODULE_MISMATCH;
    const SrcConfiguration* teller = modes[0].get();
    for (std::unique_ptr<SrcConfiguration>& mode : modes)
    {
        const int code = mode->LoadFromFile(path);
        // Reason stays untouched from here on, even when Add then refuses the configuration; its
        // return code tells why.
        if (code == SRC_CONFIG_NO_ERROR)
            return Add(*mode, verbose);
        // Only the first failure that is not a mismatch is kept. If P2P and D2P report a mismatch
        // and P2D a damaged value, the P2D code and its text are reported; if all three mismatch,
        // the first loader supplies the text.
        if (telling == SRC_CONFIG_MODULE_MISMATCH && code != SRC_CONFIG_MODULE_MISMATCH)
        {
            telling = code;
            teller = mode.get();
        }
    }
    const wxString text = teller->GetErrorText(telling);
    if (reason)
        *reason = text;
    if (verbose)
        SrcLogMessage("Adding configuration file \"" + path + "\" failed with \"" + text + "\".", SRC_LOG_ERROR);
    return UNKNOWN_CONFIGURATION;
}

int SrcConfigurationSuperBatch::CheckTargetsAreNoInputs() const
{
    // Identity of every input, with the entry it belongs to and the path as that entry lists it.
    std::unordered_map<std::pair<uint64_t, uint64_t>, std::pair<size_t, wxString>, SrcFileIdentityHash> inputs;
    std::pair<uint64_t, uint64_t> identity;
    wxArrayString paths;
    for (size_t e = 0; e < m_entries.size(); ++e)
    {
        m_entries[e]->ListInputFiles(paths);
        for (const wxString& path : paths)
            if (SrcGetFileIdentity(path, identity))
                inputs.emplace(identity, std::make_pair(e, path));
    }
    // The map of inputs has to be complete before the first target is looked up, because a target
    // of one entry may be an input of an entry at any other index.
    wxArrayString overwrites, collisions;
    // In run order, so that the first refusal is the one the run would meet first.
    for (size_t e = m_entries.size(); e-- > 0;)
    {
        // The existing targets are those an entry would overwrite: every second text of the pairs.
        m_entries[e]->ListTargetConflicts(overwrites, collisions);
        // Starting at 1 in steps of 2 visits the texts 1, 3, 5 and so on; an empty list ends the
        // loop at once.
        for (size_t i = 1; i < overwrites.size(); i += 2)
        {
            // A target that can't be identified can't be matched with an input, so it is passed
            // over.
            if (!SrcGetFileIdentity(overwrites[i], identity))
                continue;
            const auto found = inputs.find(identity);
            if (found == inputs.end())
                continue;
            // Both paths are logged since they may differ in spelling, for example when one is a
            // link to the other.
            SrcLogMessage("Target \"" + overwrites[i] + "\" is the input file \"" + found->second.second +
                              (found->second.first == e ? "\" of its own configuration."
                                                        : "\" of another configuration of the run."),
                          SRC_LOG_ERROR);
            return TARGET_IS_INPUT;
        }
    }
    return NO_ERROR;
}

const SrcConfiguration* SrcConfigurationSuperBatch::GetEntry(size_t index) const
{
    return index < m_entries.size() ? m_entries[index] : nullptr;
}

const wxString& SrcConfigurationSuperBatch::GetErrorText(int code)
{
    // Static, so that the returned reference stays valid after the call.
    static wxString text;
    switch (code)
    {
    case NO_ERROR: text = "No error."; break;
    case UNKNOWN_CONFIGURATION: text = "Unknown or corrupt configuration."; break;
    case CHECK_FAILED: text = "Configuration check failed."; break;
    case INDEX_OUT_OF_RANGE: text = "Index out of range."; break;
    case TARGET_IS_INPUT: text = "A target is an input of the run."; break;
    default: text = wxString::Format("Unknown error %i.", code); break;
    }
    return text;
}
