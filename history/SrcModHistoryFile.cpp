/*
 * Saves a modulation level history to disk and loads it back. Write turns the header fields into
 * words and the words into bytes, then packs the records slice by slice. Read takes the same path
 * backwards: it measures the file, lets ParseHeader judge the words against that size, allocates,
 * and unpacks into a local history that replaces the caller's at the very end. Both directions
 * share the byte and float helpers at the top, so a change of the layout has to be made in Write
 * and Read alike.
 */
#include "SrcModHistoryFile.h"

#include <cstring>
#include <new>
#include <vector>

#include "QDspPosixFile.h"
#include "SrcModHistoryStore.h"

namespace
{
// Records go through the disk in slices of this many, so a long history needs no second copy.
const size_t kSliceRecords = 4096;

// Shifting the bytes out one by one gives the same file on a host of either byte order: 300 is
// stored as 44, 1, 0, 0.
void PutWord(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetWord(const uint8_t* in)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

uint32_t FloatBits(float f)
{
    // Copies the bit pattern, not the number, and does so without breaking the aliasing rules:
    // 1.0f becomes 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool InRange(int32_t v, long long low, long long high)
{
    return v >= low && v <= high;
}
} // namespace

// The field order here is the file's, and ParseHeader reads the same positions by index. The array
// is one shorter than words because words[0] is the magic, so fields[i - 1] lands in words[i].
void SrcModHistoryFile::HeaderWords(const SrcModHistoryData& data, uint32_t words[HEADER_WORDS])
{
    // Sample rate before samples per point, level zoom before time zoom.
    const int32_t fields[HEADER_WORDS - 1] = {
        data.channels,    data.sampleRate,   data.samplesPerPoint, data.capacity, data.growthStep,
        data.recordCount, data.viewPosition, data.levelZoom,       data.timeZoom, 0};
    words[0] = MAGIC;
    for (int i = 1; i < HEADER_WORDS; ++i)
        words[i] = static_cast<uint32_t>(fields[i - 1]);
}

int SrcModHistoryFile::Write(const char* path, const SrcModHistoryData& data)
{
    QDspPosixFile file;
    if (file.Create(path) != 0)
        return OPEN_FAILED;
    uint32_t words[HEADER_WORDS];
    HeaderWords(data, words);
    uint8_t header[HEADER_BYTES];
    for (int i = 0; i < HEADER_WORDS; ++i)
        PutWord(header + 4 * i, words[i]);
    int failed = file.Write(header, sizeof header);

    const size_t count = data.records && data.recordCount > 0 ? static_cast<size_t>(data.recordCount) : 0;
    std::vector<uint8_t> slice;
    if (count > 0 && failed == 0)
    {
        slice.resize(kSliceRecords * RECORD_BYTES);
        for (size_t done = 0; done < count && failed == 0;)
        {
            // The last slice takes what is left: 10000 records go out as 4096, 4096 and 1808.
            const size_t n = count - done < kSliceRecords ? count - done : kSliceRecords;
            for (size_t i = 0; i < n; ++i)
            {
                const SrcModHistoryPoint& r = data.records[done + i];
                uint8_t* out = slice.data() + i * RECORD_BYTES;
                PutWord(out, FloatBits(r.inputLevel));
                PutWord(out + 4, FloatBits(r.modulationLevel));
                PutWord(out + 8, r.resets);
            }
            failed = file.Write(slice.data(), n * RECORD_BYTES);
            done += n;
        }
    }
    // The close reports what the disk only finds out at the end.
    const int closed = file.Close();
    // The close is attempted even after a failed write, and either failure gives the same result.
    return failed != 0 || closed != 0 ? WRITE_FAILED : OK;
}

// Makes all its checks before the first assignment, so a refused header leaves data untouched. The
// words are read back as signed numbers, so one with its top bit set turns negative and fails the
// lower bounds.
bool SrcModHistoryFile::ParseHeader(const uint32_t words[HEADER_WORDS], uint64_t fileBytes, SrcModHistoryData& data)
{
    // The size test also keeps the unsigned subtraction of HEADER_BYTES further down from wrapping
    // round.
    if (words[0] != MAGIC || fileBytes < HEADER_BYTES)
        return false;
    const int32_t channels = static_cast<int32_t>(words[1]);
    const int32_t sampleRate = static_cast<int32_t>(words[2]);
    const int32_t samplesPerPoint = static_cast<int32_t>(words[3]);
    const int32_t capacity = static_cast<int32_t>(words[4]);
    const int32_t growthStep = static_cast<int32_t>(words[5]);
    const int32_t recordCount = static_cast<int32_t>(words[6]);
    if (!InRange(channels, 1, SrcModHistoryStore::MAX_CHANNELS) ||
        !InRange(sampleRate, 1, SrcModHistoryStore::MAX_SAMPLE_RATE) ||
        !InRange(samplesPerPoint, 1, SrcModHistoryStore::MAX_SAMPLES_PER_POINT) ||
        !InRange(growthStep, 1, MAX_GROWTH_STEP) || recordCount < 0 || capacity < recordCount)
        return false;
    // The store leaves less than one growth step free behind its records; a larger gap is
    // no history's.
    const long long room = static_cast<long long>(capacity) - recordCount;
    // Room of exactly one step still passes: with 100 records and a step of 50, a capacity of 150
    // is accepted and 151 is refused.
    if (room > growthStep)
        return false;

    // A file that holds fewer whole records than its header counts was cut off: its history is
    // not the one written. The empty room behind the records is what the file holds nothing
    // for: at most what the store itself ever allocates empty, so no header can make the
    // reader allocate gigabytes.
    const uint64_t held = (fileBytes - HEADER_BYTES) / RECORD_BYTES;
    // The division drops a partial record: 30 bytes behind the header hold two whole records, so a
    // count of 3 is refused.
    if (held < static_cast<uint64_t>(recordCount))
        return false;
    const int32_t records = recordCount;
    const long long kept = room < MAX_EMPTY_ROOM ? room : MAX_EMPTY_ROOM;
    data.channels = channels;
    data.sampleRate = sampleRate;
    data.samplesPerPoint = samplesPerPoint;
    // kept is at most room, so the sum never exceeds the capacity in the header and fits its type.
    data.capacity = records + static_cast<int32_t>(kept);
    data.growthStep = growthStep;
    data.recordCount = records;
    int32_t view = static_cast<int32_t>(words[7]);
    if (view < -channels)
        view = -channels;
    // The upper bound is the capacity just reduced, not the one the file names.
    if (view > data.capacity)
        view = data.capacity;
    data.viewPosition = view;
    data.levelZoom = static_cast<int32_t>(words[8]);
    data.timeZoom = static_cast<int32_t>(words[9]);
    return true;
}

int SrcModHistoryFile::Read(const char* path, SrcModHistoryData& data)
{
    QDspPosixFile file;
    if (file.OpenRead(path) != 0)
        return OPEN_FAILED;
    uint64_t size = 0;
    if (file.GetSize(&size) != 0)
        return READ_FAILED;
    if (size < HEADER_BYTES)
        return CORRUPT;
    uint8_t header[HEADER_BYTES];
    if (file.ReadExact(header, sizeof header) != 0)
        return READ_FAILED;
    uint32_t words[HEADER_WORDS];
    for (int i = 0; i < HEADER_WORDS; ++i)
        words[i] = GetWord(header + 4 * i);
    SrcModHistoryData loaded;
    if (!ParseHeader(words, size, loaded))
        return CORRUPT;

    // A capacity of 0 leaves the array null, which the data's invariants allow.
    if (loaded.capacity > 0)
    {
        loaded.records.reset(new (std::nothrow) SrcModHistoryPoint[static_cast<size_t>(loaded.capacity)]);
        if (!loaded.records)
            return NO_MEMORY;
        // Empties the whole array; the loop below overwrites the first recordCount entries, and
        // the room behind them stays empty as the invariants demand.
        for (int i = 0; i < loaded.capacity; ++i)
            loaded.records[i] = kEmptyModHistoryPoint;
    }
    std::vector<uint8_t> slice;
    const size_t count = static_cast<size_t>(loaded.recordCount);
    if (count > 0)
        slice.resize(kSliceRecords * RECORD_BYTES);
    for (size_t done = 0; done < count;)
    {
        const size_t n = count - done < kSliceRecords ? count - done : kSliceRecords;
        // The size was measured: a file that shrinks meanwhile fails here.
        if (file.ReadExact(slice.data(), n * RECORD_BYTES) != 0)
            return READ_FAILED;
        for (size_t i = 0; i < n; ++i)
        {
            const uint8_t* in = slice.data() + i * RECORD_BYTES;
            loaded.records[done + i] = {BitsFloat(GetWord(in)), BitsFloat(GetWord(in + 4)), GetWord(in + 8)};
        }
        done += n;
    }
    // Reached only when every record has been read; each earlier return drops loaded and leaves
    // the caller's history alone.
    data = std::move(loaded);
    return OK;
}

const char* SrcModHistoryFile::GetErrorText(int code)
{
    switch (code)
    {
    case OK: return "No error.";
    case OPEN_FAILED: return "Can not open the file.";
    case CORRUPT: return "The file is corrupt.";
    case NO_MEMORY: return "Not enough memory for the history.";
    case WRITE_FAILED: return "Writing the file failed.";
    case READ_FAILED: return "Reading the file failed.";
    default: return "Unknown error.";
    }
}
