#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

// A broadcast-wave (bext) record in libsndfile's SF_BROADCAST_INFO layout: 608 fixed
// bytes, then the coding history (CR LF lines, no terminating zero). The fixed-width
// text fields need not be terminated. The block is owned and grows when the history
// does not fit; the stored history size never exceeds the room the block has.
class QDspBwfInfo
{
public:
    // Byte offsets and widths of the fields.
    enum
    {
        DESCRIPTION = 0,
        DESCRIPTION_WIDTH = 256,
        ORIGINATOR = 256,
        ORIGINATOR_WIDTH = 32,
        ORIGINATOR_REFERENCE = 288,
        ORIGINATOR_REFERENCE_WIDTH = 32,
        ORIGINATION_DATE = 320,
        ORIGINATION_DATE_WIDTH = 10,
        ORIGINATION_TIME = 330,
        ORIGINATION_TIME_WIDTH = 8,
        TIME_REFERENCE_LOW = 340,
        TIME_REFERENCE_HIGH = 344,
        VERSION = 348,
        UMID = 350,
        CODING_HISTORY_SIZE = 604,
        FIXED_BYTES = 608,
        DEFAULT_HISTORY_ROOM = 256
    };

    // 864 zero bytes, version 1, originator reference from facility "XXQLM" and
    // serial "KORVANExxxxx".
    QDspBwfInfo();
    QDspBwfInfo(const QDspBwfInfo& other);
    QDspBwfInfo& operator=(const QDspBwfInfo& other);
    virtual ~QDspBwfInfo();

    unsigned char* Data() { return m_record; }
    const unsigned char* Data() const { return m_record; }
    uint32_t AllocatedSize() const { return m_size; }

    // Starts afresh as the default constructor does, with room for historyRoom bytes of
    // history. false (record unchanged) when the heap refuses the block.
    bool Reset(uint32_t historyRoom);

    // A text field up to its first zero byte, at most its width.
    std::string GetText(int offset, int width) const;
    uint64_t GetTimeReference() const;
    void SetTimeReference(uint64_t samples);
    int GetVersion() const;
    uint32_t GetCodingHistorySize() const;
    // Cuts the stored history size to the room the block has (sizes come from files).
    void BoundCodingHistorySize();
    // Up to the history size or an earlier zero byte.
    std::string GetCodingHistory() const;

    // Appends "A=PCM,F=<rate>,W=<bits>,M=<mode>,T=Korvane SRC (Quelmar Labs)" CR LF,
    // growing the block to exactly the size needed. false when the heap refuses.
    bool AddCodingHistory(int channels, int sampleRate, int bitsPerSample);

private:
    uint32_t ReadWord(int offset) const;
    void WriteWord(int offset, uint32_t value);

    unsigned char* m_record;
    uint32_t m_size;
};

// Writes a new 32-character EBU originator reference: facility (5) + serial (12) +
// local time hhmmss + nine random digits. Codes of the wrong width are repaired with
// "XXQLM" / "KORVANExxxxx" and a warning. Nothing outside the 32-byte field changes.
void QDspSetOriginatorReference(QDspBwfInfo& info, const std::string& facility, const std::string& serial);

// A readable listing of the record for the log; with sampleRate > 0 also the time
// reference as h:m:s:samples. Flushes the stream.
void QDspDumpBext(const QDspBwfInfo& info, std::ostream& os, int sampleRate);
