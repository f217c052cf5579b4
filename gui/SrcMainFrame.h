#pragma once
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConfigurationSuperBatch.h"

class SrcConversionBase;
class SrcModulationHistoryLink;
class wxCheckBox;
class wxGauge;
class wxMenuBar;
class wxStaticText;

// The main frame's mode; indexes its per-mode arrays.
enum ConversionMode
{
    P2P = 0,
    P2D = 1,
    D2P = 2,
};

// The main window: owns the three mode configurations and the super batch, and the log window
// (a child frame). Built around the resources "KorvaneMainMenu" and "KorvanePanel". GUI thread.
class SrcMainFrame : public wxFrame
{
public:
    enum
    {
        PROGRESS_TIMER_ID = 6000,
        GAUGE_RANGE = 1000,
    };

    // Builds the frame (not shown) at position with its log window (shown), the three
    // configurations filled from their templates, mode P2P. The client size follows the panel,
    // not size; a place stored under "main" moves the frame.
    SrcMainFrame(const wxString& title, const wxPoint& position, const wxSize& size);
    ~SrcMainFrame() override;

    // False when a resource or control the frame needs is missing (each is logged): such a frame
    // must not be shown; destroy it.
    bool IsComplete() const { return complete; }

    // Loads one .src file into the mode that accepts it and selects that mode. False, with an
    // error line, when no mode accepts it; nothing changes then.
    bool LoadConfigurationFile(const wxFileName& file);
    // Selects the mode and re-checks its configuration.
    void SetMode(ConversionMode m);

    void OnClose(wxCloseEvent& event);

    ConversionMode mode = P2P;
    bool configValid[3] = {false, false, false};
    bool configModified[3] = {false, false, false};
    SrcConfiguration* configurations[3] = {nullptr, nullptr, nullptr};
    SrcConfigurationP2P configP2P;
    SrcConfigurationP2D configP2D;
    SrcConfigurationD2P configD2P;
    SrcConfigurationSuperBatch superBatch;
    SrcConversionBase* conversion = nullptr; // owned; null when idle
    wxTimer progressTimer;
    wxDateTime jobStartTime;
    wxLongLong pausedTime = 0; // milliseconds
    wxDateTime pauseStartTime;
    SrcModulationHistoryLink* historyWindow = nullptr; // a child window, made when first needed
    bool closeRequested = false;
    bool abortRequested = false;
    wxCheckBox* superBatchCheck = nullptr;
    wxStaticText* elapsedTimeLabel = nullptr;
    wxStaticText* remainingTimeLabel = nullptr;
    wxStaticText* speedLabel = nullptr;
    wxStaticText* dataProcessedLabel = nullptr;
    wxStaticText* dataRemainingLabel = nullptr;
    wxGauge* progressGauge = nullptr;
    wxMenuBar* menuBar = nullptr;
    bool editorOpen = false;

private:
    bool complete = true;

    wxDECLARE_EVENT_TABLE();
};

// The per-mode templates: the .src file named under key is loaded into configuration, which then
// has no file of its own. No or an empty key: nothing. A file that does not load is logged, its
// key emptied, and configuration keeps its defaults.
void LoadTemplateP2P(SrcConfigurationP2P& configuration, const wxString& key);
void LoadTemplateP2D(SrcConfigurationP2D& configuration, const wxString& key);
void LoadTemplateD2P(SrcConfigurationD2P& configuration, const wxString& key);
