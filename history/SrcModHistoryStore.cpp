/*
 * Keeps the recorded history in one flat array of records, interleaved by channel: point p of
 * channel c lies at p * channels + c. Init sets up an empty array through Reset, AppendPoints
 * fills it from the front and calls Grow when it is full, and FindMax, Save and Locked read it.
 * Load swaps in a whole history read from a file. The public operations take the mutex themselves,
 * while Reset and Grow rely on their caller to hold it. Slots from recordCount on hold empty
 * records in the arrays made here.
 */
#include "SrcModHistoryStore.h"

#include <climits>
#include <new>

#include "SrcModHistoryFile.h"

namespace
{
int ClampScreenWidth(int width)
{
    if (width <= 0)
        return SrcModHistoryStore::FALLBACK_SCREEN_WIDTH;
    return width > SrcModHistoryStore::MAX_SCREEN_WIDTH ? SrcModHistoryStore::MAX_SCREEN_WIDTH : width;
}

// Null for a count of 0 or less and when memory runs out, so callers test the pointer instead of
// catching an exception. The fill is needed because new[] leaves these plain fields uninitialised.
// The caller owns the array.
SrcModHistoryPoint* NewEmptyRecords(long long count)
{
    if (count <= 0)
        return nullptr;
    SrcModHistoryPoint* records = new (std::nothrow) SrcModHistoryPoint[static_cast<size_t>(count)];
    if (records)
        for (long long i = 0; i < count; ++i)
            records[i] = kEmptyModHistoryPoint;
    return records;
}
} // namespace

// The history made here gets id 1, which leaves 0 free to mean "whichever history is held" in
// Save.
SrcModHistoryStore::SrcModHistoryStore(int screenWidth) : m_screenWidth(ClampScreenWidth(screenWidth)), m_historyId(0)
{
    Init(2, 65535, 2822400);
}

// For 2 channels and 1920 pixels the step is 40 * 2 * 1920 = 153600 records, or 76800 points. 1024
// channels at 16384 pixels would give 671088640 and are cut to MAX_GROWTH_STEP.
int SrcModHistoryStore::GrowthStepFor(int channels, int screenWidth)
{
    // 2 * channels * width * 100 / 5 of the original formula, without its int overflow.
    const long long step = 40LL * (channels < 1 ? 1 : channels) * ClampScreenWidth(screenWidth);
    return step > MAX_GROWTH_STEP ? MAX_GROWTH_STEP : static_cast<int>(step);
}

// The reset and the new id share one lock, so no other thread can see the new data under the old
// id.
unsigned long SrcModHistoryStore::Init(int channels, int samplesPerPoint, int sampleRate)
{
    wxMutexLocker lock(m_mutex);
    Reset(channels, samplesPerPoint, sampleRate);
    return ++m_historyId;
}

// Caller holds the mutex. The zoom values are not touched, so they carry over into the new
// history.
void SrcModHistoryStore::Reset(int channels, int samplesPerPoint, int sampleRate)
{
    if (channels < 1)
        channels = 1;
    if (channels > MAX_CHANNELS)
        channels = MAX_CHANNELS;
    // The time scale of the drawing divides by both.
    if (samplesPerPoint < 1)
        samplesPerPoint = 1;
    if (samplesPerPoint > MAX_SAMPLES_PER_POINT)
        samplesPerPoint = MAX_SAMPLES_PER_POINT;
    if (sampleRate < 1)
        sampleRate = 1;
    if (sampleRate > MAX_SAMPLE_RATE)
        sampleRate = MAX_SAMPLE_RATE;
    m_data.channels = channels;
    m_data.samplesPerPoint = samplesPerPoint;
    m_data.sampleRate = sampleRate;
    m_data.growthStep = GrowthStepFor(channels, m_screenWidth);
    m_data.records.reset(); // the old array goes before the new one is made
    m_data.records.reset(NewEmptyRecords(m_data.growthStep));
    // Capacity 0 after a failed allocation sends the next append through Grow, which tries to
    // allocate again.
    m_data.capacity = m_data.records ? m_data.growthStep : 0;
    m_data.recordCount = 0;
    m_data.viewPosition = 0;
}

// Expects needed above the capacity and rounds the missing records up to whole steps. With step
// and capacity 81920 and needed 82000, 80 records are missing, which makes one step and a capacity
// of 163840.
bool SrcModHistoryStore::Grow(long long needed)
{
    const long long step = m_data.growthStep;
    const long long steps = (needed - m_data.capacity + step - 1) / step;
    const long long capacity = m_data.capacity + steps * step;
    // The capacity and every record index derived from it are kept as int.
    if (capacity > INT_MAX)
        return false;
    SrcModHistoryPoint* grown = NewEmptyRecords(capacity);
    if (!grown)
        return false;
    // The old array stays in place until the copy is done, so a failed allocation leaves the
    // history as it was. Slots behind the copied records are already empty.
    for (int i = 0; i < m_data.recordCount; ++i)
        grown[i] = m_data.records[i];
    m_data.records.reset(grown);
    m_data.capacity = static_cast<int>(capacity);
    return true;
}

void SrcModHistoryStore::AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses)
{
    wxMutexLocker lock(m_mutex);
    const int channels = m_data.channels;
    // Checked under the lock, because an Init or Load on another thread may have changed the
    // channel count since the job began.
    if (statuses.Count() != static_cast<uint32_t>(channels) || statuses.IsEmpty())
        return;
    // Only points every channel holds, each within its status's arrays.
    uint32_t n = UINT32_MAX;
    for (uint32_t c = 0; c < statuses.Count(); ++c)
    {
        const QDspDsStatus* status = statuses[c];
        if (!status)
            return;
        // The stated count is cut to the shortest of the three arrays: 10 points with arrays of
        // 10, 8 and 10 give 8. The smallest result over all channels becomes n.
        uint32_t held = status->m_pointCount;
        if (held > status->m_inputLevels.Count())
            held = status->m_inputLevels.Count();
        if (held > status->m_modulationLevels.Count())
            held = status->m_modulationLevels.Count();
        if (held > status->m_resets.Count())
            held = status->m_resets.Count();
        if (held < n)
            n = held;
    }
    if (n == 0)
        return;
    // Computed in 64 bits, since the sum can pass the int range before Grow refuses it.
    const long long needed = m_data.recordCount + static_cast<long long>(n) * channels;
    if (needed > m_data.capacity && !Grow(needed))
        return; // no room to be had: these points are lost, the history stays whole
    for (uint32_t c = 0; c < static_cast<uint32_t>(channels); ++c)
    {
        const QDspDsStatus& status = *statuses[c];
        // Each channel fills its own column: with 4 records stored and 2 channels, channel 1
        // writes to 5, 7, 9 and so on.
        SrcModHistoryPoint* out = m_data.records.get() + m_data.recordCount + c;
        for (uint32_t i = 0; i < n; ++i, out += channels)
        {
            out->inputLevel = status.m_inputLevels[i];
            out->modulationLevel = status.m_modulationLevels[i];
            out->resets = static_cast<uint32_t>(status.m_resets[i]);
        }
    }
    // The cast loses nothing, as needed is by now no larger than the capacity, which is an int.
    m_data.recordCount = static_cast<int>(needed);
}

void SrcModHistoryStore::FindMax(std::vector<float>& maxModulation, std::vector<float>& maxInput,
                                 std::vector<uint32_t>& maxResets) const
{
    wxMutexLocker lock(m_mutex);
    const int channels = m_data.channels;
    // Empty records hold -200000 dB and so never rise above this start value.
    maxModulation.assign(channels, -1000.0f);
    maxInput.assign(channels, -1000.0f);
    maxResets.assign(channels, 0u);
    // The division drops an incomplete last point: 7 records of 2 channels count as 3 points.
    const int points = m_data.recordCount / channels;
    for (int p = 0; p < points; ++p)
        for (int c = 0; c < channels; ++c)
        {
            const SrcModHistoryPoint& r = m_data.records[static_cast<size_t>(p) * channels + c];
            // Strict comparisons: an equal value keeps the earlier one, NaN replaces nothing.
            if (r.modulationLevel > maxModulation[c])
                maxModulation[c] = r.modulationLevel;
            if (r.resets > maxResets[c])
                maxResets[c] = r.resets;
            if (r.inputLevel > maxInput[c])
                maxInput[c] = r.inputLevel;
        }
}

int SrcModHistoryStore::Save(const char* path, unsigned long onlyHistory) const
{
    wxMutexLocker lock(m_mutex);
    // Checked under the same lock as the write, so no new history can slip in between. Appends
    // wait until the file is written.
    if (onlyHistory != 0 && onlyHistory != m_historyId)
        return NOT_CURRENT;
    return SrcModHistoryFile::Write(path, m_data);
}

int SrcModHistoryStore::Load(const char* path)
{
    // Read outside the lock: the conversion thread may append meanwhile.
    SrcModHistoryData loaded;
    const int result = SrcModHistoryFile::Read(path, loaded);
    if (result != SrcModHistoryFile::OK)
        return result;
    wxMutexLocker lock(m_mutex);
    // Points appended while the file was being read go away with the old history. The new id then
    // makes a Save that names the old one return NOT_CURRENT.
    m_data = std::move(loaded);
    ++m_historyId;
    return result;
}

unsigned long SrcModHistoryStore::GetHistoryId() const
{
    wxMutexLocker lock(m_mutex);
    return m_historyId;
}

// The cast lets the setters write view values through a const store. While this object lives, its
// thread must not call the store's locking methods, because the mutex is not recursive and the
// thread would block itself.
SrcModHistoryStore::Locked::Locked(const SrcModHistoryStore& store) : m_store(const_cast<SrcModHistoryStore&>(store))
{
    m_store.m_mutex.Lock();
}

SrcModHistoryStore::Locked::~Locked()
{
    m_store.m_mutex.Unlock();
}

SrcModHistoryPoint SrcModHistoryStore::Locked::Ring(long long index) const
{
    const SrcModHistoryData& d = m_store.m_data;
    if (d.capacity <= 0 || !d.records)
        return kEmptyModHistoryPoint;
    // The remainder keeps the sign of the index, hence the correction below. With capacity 8,
    // index 9 gives 1, and -2 gives -2 and then 6.
    long long i = index % d.capacity;
    if (i < 0)
        i += d.capacity;
    // What was never filled is empty by the store's invariant; it is not read.
    if (i >= d.recordCount)
        return kEmptyModHistoryPoint;
    return d.records[static_cast<size_t>(i)];
}
