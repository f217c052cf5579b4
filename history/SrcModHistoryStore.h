#pragma once
#include <cstdint>
#include <vector>

#include <wx/thread.h>

#include "QDspDsStatus.h"
#include "QDspScalarAudioBuffer.h"
#include "SrcModHistoryData.h"

// The modulation level history of the PCM-to-DSD job that runs, or ran last: per channel one
// point for every samplesPerPoint modulator output samples. The conversion thread appends to
// it, the GUI thread draws, searches, saves and loads it; one mutex guards every field,
// the two zoom values included. No operation locks the mutex while it already holds it.
//
// Every Init and every successful Load starts a new history with an id of its own, so a
// job's autosave can tell whether the store still holds the history it recorded.
class SrcModHistoryStore
{
public:
    // Sane limits, the same for a new history and for one read from a file.
    enum
    {
        MAX_CHANNELS = 1024,
        MAX_GROWTH_STEP = 1 << 22, // records (50 MB); Init's formula is capped here
        MAX_SAMPLES_PER_POINT = 1 << 24,
        MAX_SAMPLE_RATE = 1 << 30,   // Hz
        MAX_SCREEN_WIDTH = 16384,    // pixels, for the growth formula
        FALLBACK_SCREEN_WIDTH = 1024 // when the system reports no width
    };

    // screenWidth: the screen's width in pixels, which sizes the record array (40 records
    // per channel and pixel); a width of 0 or less counts as FALLBACK_SCREEN_WIDTH. The
    // store is then as after Init(2, 65535, 2822400).
    explicit SrcModHistoryStore(int screenWidth);
    virtual ~SrcModHistoryStore() {}
    SrcModHistoryStore(const SrcModHistoryStore&) = delete;
    SrcModHistoryStore& operator=(const SrcModHistoryStore&) = delete;

    // 40 records per channel and screen pixel (at most MAX_GROWTH_STEP, at least 1).
    static int GrowthStepFor(int channels, int screenWidth);

    // A new, empty history (each value clamped to its limit, at least 1); viewPosition 0. Returns
    // its id. Any thread. When the array cannot be allocated the history holds nothing and
    // every append is dropped.
    unsigned long Init(int channels, int samplesPerPoint, int sampleRate);

    // Appends, for each of the points the statuses hold, one record per channel, growing the
    // array by whole growth steps. Nothing is appended when the number of statuses differs
    // from the history's channel count or a status is missing; when the statuses hold
    // different counts only the points all of them hold are taken. Conversion thread.
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses);

    // Per channel the highest modulation level, input level and reset count of any whole
    // point; -1000, -1000 and 0 where nothing is higher.
    void FindMax(std::vector<float>& maxModulation, std::vector<float>& maxInput,
                 std::vector<uint32_t>& maxResets) const;

    // Writes the history as a .mlh file (SrcModHistoryFile codes). When onlyHistory is not 0
    // and the store holds another history by now, nothing is written: NOT_CURRENT.
    enum
    {
        NOT_CURRENT = 100
    };
    int Save(const char* path, unsigned long onlyHistory = 0) const;
    // Replaces the history by the file's (SrcModHistoryFile codes); unchanged on failure.
    int Load(const char* path);

    unsigned long GetHistoryId() const;

    // Holds the mutex for its lifetime and gives the fields to the one who holds it. Readers
    // of the records take every index from the fields read here.
    class Locked
    {
    public:
        explicit Locked(const SrcModHistoryStore& store);
        ~Locked();
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

        const SrcModHistoryData& Data() const { return m_store.m_data; }
        // The record array read as a ring: index i at (i mod capacity), so the slot before
        // point 0 is the array's end; an empty record where nothing was filled.
        SrcModHistoryPoint Ring(long long index) const;
        void SetViewPosition(int position) const { m_store.m_data.viewPosition = position; }
        void SetTimeZoom(int percent) const { m_store.m_data.timeZoom = percent; }
        void SetLevelZoom(int percent) const { m_store.m_data.levelZoom = percent; }

    private:
        SrcModHistoryStore& m_store;
    };

private:
    // Caller holds the mutex.
    void Reset(int channels, int samplesPerPoint, int sampleRate);
    bool Grow(long long needed);

    const int m_screenWidth;
    mutable wxMutex m_mutex;
    SrcModHistoryData m_data;
    unsigned long m_historyId;
};
