#pragma once
#include "SrcConfigurationBase.h"
#include "SrcConversionMode.h"
#include "SrcInputFileInfoPcm.h"

// How the DSD targets name their channels.
enum SrcChannelMode
{
    SRC_CHANNEL_MODE_AUTO = 1,  // the standard DSDIFF channel IDs for the channel count
    SRC_CHANNEL_MODE_CUSTOM = 2 // the configuration's channel strings, one per target channel
};

// A PCM-to-DSD conversion: PCM inputs resampled to a DSD rate and modulated
// to 1-bit DSD, written as DSDIFF files.
class SrcConfigurationP2D : public SrcConfigurationBase<SrcInputFileInfoPcm>
{
public:
    // Postfix "-p2d", gain 1.0, stabilizer on, DSDIFF, modulator 1, Auto
    // channels, no dither, no history, 2822400 Hz.
    SrcConfigurationP2D();
    SrcConfigurationP2D(const SrcConfigurationP2D&) = default;
    SrcConfigurationP2D& operator=(const SrcConfigurationP2D&) = default;
    SrcConfigurationP2D(SrcConfigurationP2D&&) noexcept = default;
    SrcConfigurationP2D& operator=(SrcConfigurationP2D&&) noexcept = default;
    ~SrcConfigurationP2D() override;

    // Codes 27 to 33 here, all others as in SrcConfiguration.
    const wxString& GetErrorText(int code) const override;
    wxString GetModuleName() const override { return SrcModeName(SRC_MODE_P2D); }
    wxString GetModuleVersion() const override { return "1.0"; }
    int GetTargetRate() const override { return m_dsdRate; }
    // Stored untested: the conversion refuses a rate its modulator cannot take.
    int SetTargetRate(int rate) override;
    // Always "-p2d".
    void GeneratePostfix() override;
    float GetTargetBitsPerSample() const override { return 1.0f; }
    uint64_t GetMaxTargetFileSize() const override { return UINT64_MAX; }
    // The whole chain, then: 31 a DSD file type other than DSDIFF; with
    // Custom channels, 32 when a channel string holds a character outside
    // printable ASCII, 30 when an output file's channel count differs from the
    // number of channel strings; 29 an unknown channel mode. Changes nothing.
    int Check(bool verbose) override;
    wxString& Describe(wxString& out, int job) const override;
    // A channel string with a character outside printable ASCII fails as SRC_CONFIG_READ_PARAMETER.
    int Load(wxConfigBase& config, wxString version) override;
    int Save(wxConfigBase& config) const override;
    // The input's name keeps its channel part: take.L-x.dff for a set of take.L/take.R.
    wxString BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                             bool stripChannel) const override;

    // Everything that is stored, the mode fields and channel strings included,
    // so that no edit goes unnoticed. False against another mode.
    bool operator==(const SrcConfiguration& other) const override;
    bool operator==(const SrcConfigurationBase<SrcInputFileInfoPcm>& other) const override;
    virtual bool operator==(const SrcConfigurationP2D& other) const;
    virtual bool operator!=(const SrcConfigurationP2D& other) const;
    using SrcConfigurationBase<SrcInputFileInfoPcm>::operator!=;

    // Bound by the editor through member-function pointers: keep these shapes.
    bool GetStabilizer() const { return m_stabilizer; }
    void SetStabilizer(bool on) { m_stabilizer = on; }
    bool GetDither() const { return m_dither; }
    void SetDither(bool on) { m_dither = on; }
    bool GetHistory() const { return m_history; }
    void SetHistory(bool on) { m_history = on; }
    bool GetHistoryAutoSave() const { return m_historyAutoSave; }
    void SetHistoryAutoSave(bool on) { m_historyAutoSave = on; }

    // 1 DSDIFF ("dff"), 2 raw DSD ("raw", refused by Check).
    int GetDsdFileType() const { return m_dsdFileType; }
    void SetDsdFileType(int type) { m_dsdFileType = type; }
    // 0 to 2.
    int GetModulatorType() const { return m_modulatorType; }
    void SetModulatorType(int type) { m_modulatorType = type; }
    // A SrcChannelMode.
    int GetChannelMode() const { return m_channelMode; }
    void SetChannelMode(int mode) { m_channelMode = mode; }
    // One per target channel with Custom channels; EditChannelStrings for changing them in place.
    const wxArrayString& GetChannelStrings() const { return m_channelStrings; }
    wxArrayString& EditChannelStrings() { return m_channelStrings; }
    void SetChannelStrings(const wxArrayString& strings) { m_channelStrings = strings; }

private:
    bool m_stabilizer;
    int m_dsdFileType;
    int m_modulatorType;
    int m_channelMode;
    wxArrayString m_channelStrings;
    bool m_dither;
    bool m_history;
    bool m_historyAutoSave; // save each job's history beside its first output file
    int m_dsdRate;          // Hz, 2822400 or 5644800
};
