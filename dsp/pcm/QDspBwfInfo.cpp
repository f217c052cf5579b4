/*
 * Keeps a broadcast extension record as one heap block: a fixed part of FIXED_BYTES, followed by
 * room for the coding history. Numbers and texts are read and written in place at byte offsets,
 * and m_size counts both parts. Each method here that replaces the block allocates the new one
 * before it frees the old, so running out of memory leaves the record as it was. An object whose
 * first allocation failed has a null record and size 0, which the accessors treat as empty.
 * QDspSetOriginatorReference fills one field from outside the class, and QDspDumpBext prints the
 * record.
 */
#include "QDspBwfInfo.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>

#include "QDspLogMessage.h"
#include "QDspRandomSeed.h"

namespace
{
// Also used as padding, so they must stay at least 5 and 12 characters long.
const char* const kDefaultFacility = "XXQLM";
const char* const kDefaultSerial = "KORVANExxxxx";

void InitDefaults(unsigned char* record)
{
    // Copied with memcpy because the offset need not be aligned for the type. The bytes are in the
    // machine's own order.
    int16_t version = 1;
    std::memcpy(record + QDspBwfInfo::VERSION, &version, sizeof version);
}
} // namespace

QDspBwfInfo::QDspBwfInfo() : m_record(nullptr), m_size(0)
{
    // Zeroed memory makes each text read as empty and the coding history size as 0.
    m_record = static_cast<unsigned char*>(std::calloc(FIXED_BYTES + DEFAULT_HISTORY_ROOM, 1));
    if (m_record)
    {
        m_size = FIXED_BYTES + DEFAULT_HISTORY_ROOM;
        InitDefaults(m_record);
        QDspSetOriginatorReference(*this, kDefaultFacility, kDefaultSerial);
    }
}

// Starts out empty because the assignment frees m_record. If its allocation fails, the new object
// stays without a record.
QDspBwfInfo::QDspBwfInfo(const QDspBwfInfo& other) : m_record(nullptr), m_size(0)
{
    *this = other;
}

QDspBwfInfo& QDspBwfInfo::operator=(const QDspBwfInfo& other)
{
    if (this == &other)
        return *this;
    unsigned char* copy = other.m_size ? static_cast<unsigned char*>(std::malloc(other.m_size)) : nullptr;
    if (other.m_size && !copy)
        return *this; // keep our own record rather than none
    if (copy)
        std::memcpy(copy, other.m_record, other.m_size);
    std::free(m_record);
    m_record = copy;
    m_size = other.m_size;
    return *this;
}

QDspBwfInfo::~QDspBwfInfo()
{
    std::free(m_record);
}

bool QDspBwfInfo::Reset(uint32_t historyRoom)
{
    // Keeps the 32-bit sum of both parts from wrapping to a block smaller than the fixed part.
    if (historyRoom > UINT32_MAX - FIXED_BYTES)
        return false;
    unsigned char* block = static_cast<unsigned char*>(std::calloc(FIXED_BYTES + historyRoom, 1));
    if (!block)
        return false;
    std::free(m_record);
    m_record = block;
    m_size = FIXED_BYTES + historyRoom;
    InitDefaults(m_record);
    QDspSetOriginatorReference(*this, kDefaultFacility, kDefaultSerial);
    return true;
}

// Gives 0 without a record. The offset is not checked, so four bytes from it must lie inside the
// block.
uint32_t QDspBwfInfo::ReadWord(int offset) const
{
    uint32_t v = 0;
    if (m_record)
        std::memcpy(&v, m_record + offset, sizeof v);
    return v;
}

void QDspBwfInfo::WriteWord(int offset, uint32_t value)
{
    if (m_record)
        std::memcpy(m_record + offset, &value, sizeof value);
}

std::string QDspBwfInfo::GetText(int offset, int width) const
{
    // Limits the field to the fixed part. Negative values are refused before the casts, and the
    // sum of two non-negative ints fits in 32 unsigned bits.
    if (!m_record || offset < 0 || width < 0 ||
        static_cast<uint32_t>(offset) + static_cast<uint32_t>(width) > FIXED_BYTES)
        return std::string();
    const char* p = reinterpret_cast<const char*>(m_record + offset);
    // A text that fills its field has no terminating zero, so the width ends the search as well.
    size_t n = 0;
    while (n < static_cast<size_t>(width) && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

uint64_t QDspBwfInfo::GetTimeReference() const
{
    // The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(ReadWord(TIME_REFERENCE_HIGH)) << 32) | ReadWord(TIME_REFERENCE_LOW);
}

void QDspBwfInfo::SetTimeReference(uint64_t samples)
{
    WriteWord(TIME_REFERENCE_LOW, static_cast<uint32_t>(samples));
    WriteWord(TIME_REFERENCE_HIGH, static_cast<uint32_t>(samples >> 32));
}

int QDspBwfInfo::GetVersion() const
{
    int16_t v = 0;
    if (m_record)
        std::memcpy(&v, m_record + VERSION, sizeof v);
    return v;
}

uint32_t QDspBwfInfo::GetCodingHistorySize() const
{
    return ReadWord(CODING_HISTORY_SIZE);
}

// Lowers a declared size that exceeds the room behind the fixed part: 1000 declared with room for
// 256 becomes 256. A smaller size is kept.
void QDspBwfInfo::BoundCodingHistorySize()
{
    if (m_record && GetCodingHistorySize() > m_size - FIXED_BYTES)
        WriteWord(CODING_HISTORY_SIZE, m_size - FIXED_BYTES);
}

std::string QDspBwfInfo::GetCodingHistory() const
{
    if (!m_record)
        return std::string();
    uint32_t size = GetCodingHistorySize();
    // Limits a local copy, so reading stays inside the block even if BoundCodingHistorySize was
    // not called, and the record is not changed.
    if (size > m_size - FIXED_BYTES)
        size = m_size - FIXED_BYTES;
    const char* p = reinterpret_cast<const char*>(m_record + FIXED_BYTES);
    uint32_t n = 0;
    while (n < size && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

bool QDspBwfInfo::AddCodingHistory(int channels, int sampleRate, int bitsPerSample)
{
    if (!m_record)
        return false;
    std::string mode;
    if (channels == 1)
        mode = "M=mono,";
    else if (channels == 2)
        mode = "M=stereo,";
    else
        mode = QDspFormatString("M=%i-channel,", channels);
    // The text ends at the first zero byte, so padding in the old history is dropped and the new
    // line follows the text directly.
    std::string history = GetCodingHistory();
    // Each line of a coding history ends in CR LF; a source's last line may not, and
    // would otherwise run into ours.
    const bool ended = history.size() >= 2 && history.compare(history.size() - 2, 2, "\r\n") == 0;
    if (!history.empty() && !ended)
    {
        // A lone CR or LF at the end is replaced by the full pair, which avoids an extra line
        // break.
        if (history.back() == '\r' || history.back() == '\n')
            history.pop_back();
        history += "\r\n";
    }
    history += QDspFormatString("A=PCM,F=%i,W=%i,", sampleRate, bitsPerSample);
    history += mode;
    history += "T=Korvane SRC (Quelmar Labs)\r\n";
    // Checked before the narrowing below, so that needed can't wrap.
    if (history.size() > UINT32_MAX - FIXED_BYTES)
        return false;
    uint32_t needed = static_cast<uint32_t>(FIXED_BYTES + history.size());
    if (needed > m_size)
    {
        unsigned char* block = static_cast<unsigned char*>(std::calloc(needed, 1));
        if (!block)
            return false;
        // The fixed part alone is copied, because history already holds the old text together with
        // the new line.
        std::memcpy(block, m_record, FIXED_BYTES);
        std::free(m_record);
        m_record = block;
        m_size = needed;
    }
    // No terminating zero is added: a block grown to the exact size has no room for one, and the
    // size field marks the end.
    std::memcpy(m_record + FIXED_BYTES, history.data(), history.size());
    WriteWord(CODING_HISTORY_SIZE, static_cast<uint32_t>(history.size()));
    return true;
}

// Builds the reference from facility code, recorder serial, local time and a random number: 5 + 12
// + 6 + 9 = 32 characters. Without a record the warnings are still logged but nothing is stored.
void QDspSetOriginatorReference(QDspBwfInfo& info, const std::string& facility, const std::string& serial)
{
    std::string code = facility;
    if (code.size() != 5)
    {
        // Appending the default and cutting to five handles both short and long codes: "AB"
        // becomes "ABXXQ". The serial works alike, so "123" becomes "123KORVANExx".
        code = (code + kDefaultFacility).substr(0, 5);
        QDspLogMessage("BWF: Facility code not five characters wide. Modified it to " + code + ".", QDSP_LOG_WARNING);
    }
    std::string recorder = serial;
    if (recorder.size() != 12)
    {
        recorder = (recorder + kDefaultSerial).substr(0, 12);
        QDspLogMessage("BWF: Recorder serial not 12 characters wide. Modified it to " + recorder + ".",
                       QDSP_LOG_WARNING);
    }
    time_t now = time(nullptr);
    struct tm local;
    // The zeros remain if the local time can't be determined, which keeps the width at six.
    char clock[8] = "000000";
    if (localtime_r(&now, &local))
        strftime(clock, sizeof clock, "%H%M%S", &local);
    // The remainder has at most nine digits and the format pads it with zeros, so 42 becomes
    // 000000042.
    std::string reference = code + recorder + clock + QDspFormatString("%.9u", QDspRandomSeed() % 1000000000u);
    if (!info.Data())
        return;
    const size_t width = QDspBwfInfo::ORIGINATOR_REFERENCE_WIDTH;
    unsigned char* field = info.Data() + QDspBwfInfo::ORIGINATOR_REFERENCE;
    // Clears the whole field first, so nothing of a longer earlier reference remains behind the
    // new one.
    std::memset(field, 0, width);
    std::memcpy(field, reference.data(), reference.size() < width ? reference.size() : width);
}

void QDspDumpBext(const QDspBwfInfo& info, std::ostream& os, int sampleRate)
{
    const uint64_t reference = info.GetTimeReference();
    // The texts come from the file: the log shows their control bytes escaped.
    auto text = [&info](int field, int width) { return QDspEscapeText(info.GetText(field, width)); };
    os << "BEXT\n  description          : " << text(QDspBwfInfo::DESCRIPTION, QDspBwfInfo::DESCRIPTION_WIDTH)
       << "\n  originator           : " << text(QDspBwfInfo::ORIGINATOR, QDspBwfInfo::ORIGINATOR_WIDTH)
       << "\n  originator reference : "
       << text(QDspBwfInfo::ORIGINATOR_REFERENCE, QDspBwfInfo::ORIGINATOR_REFERENCE_WIDTH)
       << "\n  origination date     : " << text(QDspBwfInfo::ORIGINATION_DATE, QDspBwfInfo::ORIGINATION_DATE_WIDTH)
       << "\n  origination time     : " << text(QDspBwfInfo::ORIGINATION_TIME, QDspBwfInfo::ORIGINATION_TIME_WIDTH)
       << "\n  time reference low   : " << static_cast<uint32_t>(reference)
       << "\n  time reference high  : " << static_cast<uint32_t>(reference >> 32)
       << "\n  time reference 64bit : " << reference << "\n";
    // Needs a positive rate, since the reference is divided by it. At 48000 a reference of
    // 180000100 is 3750 seconds and 100 samples, printed as 1:2:30:100.
    if (sampleRate > 0)
    {
        const uint64_t rate = static_cast<uint64_t>(sampleRate);
        const uint64_t seconds = reference / rate;
        os << "  time reference       : " << seconds / 3600 << ":" << (seconds / 60) % 60 << ":" << seconds % 60 << ":"
           << reference % rate << " (h:m:s:samples)\n";
    }
    std::string history = info.GetCodingHistory();
    // Works on the copy, so the carriage returns in the record itself are kept.
    for (char& c : history)
        if (c == '\r')
            c = ' ';
    os << "  version              : " << info.GetVersion() << "\n  UMID                 : "
       << " <not implemented> "
       << "\n  coding history size  : " << info.GetCodingHistorySize()
       << "\n  coding history       : " << QDspEscapeText(history, true);
    os.flush();
}
