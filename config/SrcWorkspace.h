#pragma once
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConfigurationSuperBatch.h"
#include "SrcConversionMode.h"

// What the user works on in the main window: the three mode configurations, the super batch,
// the selected mode, and per mode whether its configuration passed its last check (valid) and
// whether it changed since it was loaded, saved or emptied (modified). A plain object: the
// window shows it and forwards its commands to it. Main thread only.
class SrcWorkspace
{
public:
    SrcWorkspace();
    // The per-mode table points into the object itself.
    SrcWorkspace(const SrcWorkspace&) = delete;
    SrcWorkspace& operator=(const SrcWorkspace&) = delete;

    SrcConversionMode GetMode() const { return m_mode; }
    // Selects the mode and, for one of the three, re-checks its configuration quietly.
    void SetMode(SrcConversionMode mode);
    static bool IsMode(int mode) { return mode >= SRC_MODE_P2P && mode <= SRC_MODE_D2P; }

    // The configuration of a mode, or null for a value that is none.
    SrcConfiguration* GetConfiguration(int mode) const { return IsMode(mode) ? m_configurations[mode] : nullptr; }
    SrcConfiguration* GetCurrent() const { return GetConfiguration(m_mode); }
    SrcConfigurationP2P& GetP2P() { return m_p2p; }
    SrcConfigurationP2D& GetP2D() { return m_p2d; }
    SrcConfigurationD2P& GetD2P() { return m_d2p; }
    SrcConfigurationSuperBatch& GetSuperBatch() { return m_superBatch; }
    const SrcConfigurationSuperBatch& GetSuperBatch() const { return m_superBatch; }

    // False for a value that is no mode.
    bool IsValid(int mode) const { return IsMode(mode) && m_valid[mode]; }
    bool IsModified(int mode) const { return IsMode(mode) && m_modified[mode]; }
    void SetValid(int mode, bool valid);
    void SetModified(int mode, bool modified);
    // Checks the mode's configuration (verbose: its findings logged) and stores the result.
    bool Recheck(int mode, bool verbose);

    // The per-mode templates: the .src file named under /Settings/TemplateP2P (P2D, D2P) is
    // loaded into its configuration, which then has no file of its own. No or an empty key:
    // nothing. A file that does not load is logged, its key emptied, and the configuration keeps
    // its defaults.
    void LoadTemplates();

    // Loads one .src file into the mode that accepts it (P2P, P2D, D2P tried in that order),
    // selects that mode and marks it unmodified; its line, or an error line when no mode accepts
    // it, is logged. The mode, or -1 with nothing changed.
    int LoadFile(const wxString& path);
    // LoadFile in two steps, so that the reading may run beside the window: ReadFile (any
    // thread; it touches no workspace and logs what LoadFile logs, the quiet check of the
    // accepted mode included) fills a LoadedFile, and TakeFile (main thread) does the rest.
    struct LoadedFile
    {
        SrcConfigurationP2P p2p;
        SrcConfigurationP2D p2d;
        SrcConfigurationD2P d2p;
        int mode = -1;      // the mode that accepted the file; -1 none
        bool valid = false; // its configuration passed the quiet check
    };
    static void ReadFile(const wxString& path, LoadedFile& loaded);
    int TakeFile(LoadedFile& loaded);
    // Writes the mode's configuration to path (empty: its own file) and marks it
    // unmodified; the configuration's result code.
    int Save(int mode, const wxString& path);
    // Puts a fresh configuration in place of the current mode's, unmodified and not valid, and
    // logs it; false for a value that is no mode.
    bool BlankCurrent();
    // Adds files to the current mode's configuration (partners beside them come with them),
    // marks it modified and re-checks it quietly; false for a value that is no mode.
    bool AddInputsToCurrent(const std::vector<wxFileName>& files);

    // Takes an edited copy of the mode's configuration that the user confirmed: stored and
    // logged when it differs, then re-checked with its findings logged. True when it differed.
    bool ApplyEditedP2P(const SrcConfigurationP2P& edited);
    bool ApplyEditedP2D(const SrcConfigurationP2D& edited);
    bool ApplyEditedD2P(const SrcConfigurationD2P& edited);

private:
    template <typename T> bool ApplyEdited(SrcConversionMode mode, T& configuration, const T& edited);

    SrcConversionMode m_mode = SRC_MODE_P2P;
    SrcConfigurationP2P m_p2p;
    SrcConfigurationP2D m_p2d;
    SrcConfigurationD2P m_d2p;
    SrcConfigurationSuperBatch m_superBatch;
    SrcConfiguration* m_configurations[3];
    bool m_valid[3] = {false, false, false};
    bool m_modified[3] = {false, false, false};
};
