#pragma once
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/confbase.h>
#include <wx/filename.h>
#include <wx/string.h>

// How the inputs of a configuration become jobs and output files.
enum SrcBatchMode
{
    SRC_BATCH_NORMAL = 0,           // one job and one output per input
    SRC_BATCH_SMART_INTERLEAVE = 1, // one job per ungrouped input and one per multi-mono set
    SRC_BATCH_INTERLEAVE_ALL = 2,   // one job, one output holding every input
    SRC_BATCH_SPLIT = 3             // one job per input, one output per channel
};

// Result codes of every configuration; 0 is success. Codes 27 to 33 belong to
// the modes; 34 and up are shared again, so a mode's GetErrorText hands every
// code for which IsSharedErrorCode is true to SrcConfiguration::GetErrorText.
// The numbers are stored nowhere but callers and texts rely on them: never renumber.
enum SrcConfigError
{
    SRC_CONFIG_NO_ERROR = 0,
    SRC_CONFIG_NO_PATH = 1,
    SRC_CONFIG_OPEN_READ_FAILED = 2,
    SRC_CONFIG_OPEN_WRITE_FAILED = 3,
    SRC_CONFIG_SAVE_FAILED = 4,
    SRC_CONFIG_NO_MANUFACTURER = 5,
    SRC_CONFIG_MANUFACTURER_MISMATCH = 6,
    SRC_CONFIG_NO_PRODUCT = 7,
    SRC_CONFIG_PRODUCT_MISMATCH = 8,
    SRC_CONFIG_NO_MODULE = 9,
    SRC_CONFIG_MODULE_MISMATCH = 10,
    SRC_CONFIG_NO_VERSION = 11,
    SRC_CONFIG_INVALID_BATCH_MODE = 12,
    SRC_CONFIG_DESTINATION_WRITE_PROTECTED = 13,
    SRC_CONFIG_INVALID_DESTINATION = 14,
    SRC_CONFIG_FORBIDDEN_CHARS_DESTINATION = 15,
    SRC_CONFIG_FORBIDDEN_CHARS_POSTFIX = 16,
    SRC_CONFIG_NO_INPUT_FILES = 17,
    SRC_CONFIG_RATE_MISMATCH = 18,
    SRC_CONFIG_TARGET_TOO_LARGE = 19,
    SRC_CONFIG_DISK_SPACE_UNKNOWN = 20,
    SRC_CONFIG_DISK_SPACE_INSUFFICIENT = 21,
    SRC_CONFIG_READ_PARAMETER = 22,
    SRC_CONFIG_WRITE_PARAMETER = 23,
    SRC_CONFIG_INPUT_OPEN_FAILED = 24,
    SRC_CONFIG_TARGET_COLLISION = 25,
    SRC_CONFIG_INPUT_NOT_LOADABLE = 26,
    SRC_CONFIG_FIRST_MODE_ERROR = 27,
    SRC_CONFIG_TARGET_IS_INPUT = 34, // a target is the very file of one of the run's inputs
    SRC_CONFIG_GAIN_NOT_FINITE = 35,
    SRC_CONFIG_TARGET_NOT_REGULAR = 36,   // a pipe, socket or device stands at a target's name
    SRC_CONFIG_TARGET_NAME_TOO_LONG = 37, // a target's name or folder is too long for its file system
    SRC_CONFIG_LAST_SHARED_ERROR = 37
};

// The abstract configuration of one conversion: what the three modes share.
// Copies are complete (all six fields). Belongs to the GUI or command-line
// thread; a running conversion only reads it.
class SrcConfiguration
{
public:
    SrcConfiguration();
    SrcConfiguration(const SrcConfiguration&) = default;
    SrcConfiguration& operator=(const SrcConfiguration&) = default;
    SrcConfiguration(SrcConfiguration&&) noexcept = default;
    SrcConfiguration& operator=(SrcConfiguration&&) noexcept = default;

    // The text of a code; the reference is to one static text that the next
    // call overwrites, so callers copy it before calling again.
    virtual const wxString& GetErrorText(int code) const;
    virtual ~SrcConfiguration();

    virtual wxString GetModuleName() const = 0;
    virtual wxString GetModuleVersion() const = 0;
    virtual int GetTargetRate() const = 0;
    virtual int SetTargetRate(int rate) = 0;
    // Every mode replaces it; this text must never reach a target name.
    virtual void GeneratePostfix();
    virtual float GetTargetBitsPerSample() const = 0;
    // Largest output file, in bytes, that the target container can describe.
    virtual uint64_t GetMaxTargetFileSize() const = 0;

    // The check chain: every level calls its base first and stops at the
    // first non-zero code. This level: batch mode, destination, postfix, gain.
    virtual int Check(bool verbose);
    // Fills (source, existing target) pairs and (earlier source, source,
    // target) triples; 0, SRC_CONFIG_NO_INPUT_FILES, SRC_CONFIG_TARGET_IS_INPUT or SRC_CONFIG_TARGET_COLLISION.
    virtual int ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const = 0;
    // The paths of the input files, as listed; none at this level.
    virtual void ListInputFiles(wxArrayString& paths) const { paths.Clear(); }
    virtual unsigned int GetJobCount() const = 0;

    // Batch mode, destination (exact text), gain, postfix and its switch;
    // the file name is not compared.
    virtual bool operator==(const SrcConfiguration& other) const;
    virtual bool operator!=(const SrcConfiguration& other) const;

    // The .src file (SrcConfigurationIo.cpp): header, then the keys that Save
    // writes. An empty path means the remembered file name (1 when there is
    // none). Both remember the path on success only; a failed save leaves the
    // file that was there intact.
    virtual int SaveToFile(wxString path);
    virtual int LoadFromFile(const wxString& path);
    // Appends the summary to out and returns it: job < 0 the configuration as
    // a whole, otherwise the targets and inputs of that job.
    virtual wxString& Describe(wxString& out, int job) const;
    // The class's keys in an open document. Load: 0, 22 a key missing or not
    // a number that fits, or the code of a failed AddInputFile. Save: 0 or 23.
    virtual int Load(wxConfigBase& config, wxString version);
    virtual int Save(wxConfigBase& config) const;

    // The stored fields; none is tested when stored (Check judges them). The editors bind
    // some through member-function pointers: keep these shapes.
    // A SrcBatchMode.
    int GetBatchMode() const { return m_batchMode; }
    void SetBatchMode(int mode) { m_batchMode = mode; }
    // Folder of the targets, as typed (see GetResolvedDestination).
    const wxString& GetDestination() const { return m_destination; }
    void SetDestination(const wxString& folder) { m_destination = folder; }
    // Linear factor.
    double GetGain() const { return m_gain; }
    void SetGain(double gain) { m_gain = gain; }
    // Appended to every target name while enabled.
    const wxString& GetPostfix() const { return m_postfix; }
    void SetPostfix(const wxString& postfix) { m_postfix = postfix; }
    bool GetPostfixEnabled() const { return m_postfixEnabled; }
    void SetPostfixEnabled(bool enabled) { m_postfixEnabled = enabled; }
    // The configuration file last saved or loaded; !IsOk() means none.
    const wxFileName& GetFileName() const { return m_fileName; }
    void SetFileName(const wxFileName& file) { m_fileName = file; }

    // The destination as the folder that is checked and written: made absolute
    // against the current directory and cleared of "." and ".." (no environment
    // or home expansion), without a trailing separator. Every target path and
    // every check uses this form, and so must whoever creates the folder.
    wxString GetResolvedDestination() const;

    // Codes that SrcConfiguration::GetErrorText explains (all but the modes' own).
    static bool IsSharedErrorCode(int code);

private:
    int m_batchMode;
    wxString m_destination;
    double m_gain;
    wxString m_postfix;
    bool m_postfixEnabled;
    wxFileName m_fileName;
};
