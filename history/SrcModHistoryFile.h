#pragma once
#include <cstdint>

#include "SrcModHistoryData.h"
#include "SrcModHistoryStore.h"

// The .mlh modulation level history file: a header of eleven 32-bit little-endian words
// (magic 0xAAAAAAAA, channels, sample rate, samples per point, capacity, growth step,
// record count, view position, level zoom, time zoom, a reserved 0), then the filled
// records in store order, 12 bytes each (input level and modulation level as IEEE single
// floats, resets as unsigned 32-bit). A file is 44 + 12 * record count bytes long.
//
// A file is untrusted input: Read checks every header value against the store's limits and
// the record count against the bytes really there before it allocates anything.
class SrcModHistoryFile
{
public:
    static constexpr uint32_t MAGIC = 0xAAAAAAAAu;
    // The largest growth step a history can have: 40 records per channel and screen pixel, for
    // every channel count and screen width the store takes. The store caps what it allocates
    // itself lower; a history written with a larger step (another build, another cap) still
    // loads.
    static constexpr int32_t MAX_GROWTH_STEP =
        40 * SrcModHistoryStore::MAX_CHANNELS * SrcModHistoryStore::MAX_SCREEN_WIDTH;
    // The most empty records a read allocates behind the filled ones: as many as the store's
    // largest first array.
    static constexpr int32_t MAX_EMPTY_ROOM = SrcModHistoryStore::MAX_GROWTH_STEP;
    enum
    {
        HEADER_WORDS = 11,
        HEADER_BYTES = 44,
        RECORD_BYTES = 12
    };
    enum
    {
        OK = 0,
        OPEN_FAILED = 1,  // cannot be opened (or created)
        CORRUPT = 2,      // wrong magic, short header or records, or a header value out of its range
        NO_MEMORY = 3,    // the record array cannot be allocated
        WRITE_FAILED = 4, // a write or the close failed: the file is incomplete
        READ_FAILED = 5   // reading failed before the end of the file
    };

    // Writes the header and the recordCount records of data (which the caller keeps still).
    static int Write(const char* path, const SrcModHistoryData& data);
    // Reads a file into data, which is replaced only on OK. A file shorter than its record
    // count says is CORRUPT; bytes after the records are not read. The empty room behind the
    // records shrinks to at most MAX_EMPTY_ROOM. The view
    // position is clamped to -channels .. capacity; the zooms are taken as stored (the view
    // clamps them).
    static int Read(const char* path, SrcModHistoryData& data);

    // The header words of data, as Write stores them.
    static void HeaderWords(const SrcModHistoryData& data, uint32_t words[HEADER_WORDS]);
    // Checks the header words against the limits and the file's size in bytes; fills every
    // field of data but the records. False when the file is to be refused as corrupt.
    static bool ParseHeader(const uint32_t words[HEADER_WORDS], uint64_t fileBytes, SrcModHistoryData& data);

    static const char* GetErrorText(int code);
};
