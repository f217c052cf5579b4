/*
 * Writes log lines to the standard streams, errors to stderr and the rest to stdout, after a check
 * against one verbosity shared by all threads. A finished line goes either straight to its stream
 * or, while the thread has a hold, into that hold's list, which is written out later in one go.
 * When building or storing a line throws, a second path sends the message to the descriptor piece
 * by piece from a buffer on the stack. The hold also redirects the DSP library's lines of the same
 * thread, so both kinds stay in order in one list.
 */
#include "SrcLogMessage.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <utility>

#include <unistd.h>

namespace
{
std::atomic<int> theVerbosity{3};
// Null means that this thread writes directly. The list is not owned here: it must outlive the
// hold that set it.
thread_local SrcLogLines* theHeldLines = nullptr;

void WriteLine(const std::string& line, bool error)
{
    std::ostream& os = error ? std::cerr : std::cout;
    os.write(line.data(), static_cast<std::streamsize>(line.size()));
    os.flush();
}

// Never fails: code points that UTF-8 cannot carry (lone surrogates, beyond U+10FFFF) become
// U+FFFD, so an unconvertible path still shows up in the log.
template <typename Put> void EachUtf8Byte(const wxString& text, Put put)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        unsigned long c = static_cast<unsigned long>((*it).GetValue());
        // Replaced before the length is chosen, so the branches below see only values that fit in
        // one to four bytes.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80)
            put(static_cast<char>(c));
        else if (c < 0x800)
        {
            // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            put(static_cast<char>(0xC0 | (c >> 6)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            put(static_cast<char>(0xE0 | (c >> 12)));
            put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            put(static_cast<char>(0xF0 | (c >> 18)));
            put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

void AppendUtf8(std::string& out, const wxString& text)
{
    EachUtf8Byte(text, [&out](char byte) { out += byte; });
}

void WriteAll(int fd, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Gives up quietly: a log that cannot be written has nowhere to report it.
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// The start of a line written in pieces, after what the stream holds; its descriptor.
int WriteStampNow(std::chrono::system_clock::time_point when, int level) noexcept
{
    const bool error = level == SRC_LOG_ERROR;
    std::ostream& os = error ? std::cerr : std::cout;
    // The pieces go to the descriptor past the stream's buffer, so text still held there must
    // leave first to keep the order.
    os.flush();
    const int fd = error ? 2 : 1;
    const std::string::size_type stampSize = 32;
    // Zero-filled and copied one short of its size, so strlen finds an end. If making the stamp
    // throws, it stays empty and the line goes out without one.
    char stamp[stampSize] = {};
    try
    {
        // As short as the library keeps within the string itself.
        SrcLogStamp(when).copy(stamp, stampSize - 1);
    }
    catch (...)
    {
    }
    WriteAll(fd, stamp, std::strlen(stamp));
    if (level == SRC_LOG_WARNING)
        WriteAll(fd, "[warning] ", 10);
    return fd;
}

// The line of SrcLogLine without a byte of the heap.
void WriteLineNow(std::chrono::system_clock::time_point when, const wxString& message, int level) noexcept
{
    const int fd = WriteStampNow(when, level);
    char buf[256];
    size_t used = 0;
    EachUtf8Byte(message,
                 [&](char byte)
                 {
                     if (used == sizeof buf)
                     {
                         WriteAll(fd, buf, used);
                         used = 0;
                     }
                     buf[used++] = byte;
                 });
    // A message of exactly 256 bytes leaves the buffer full, since it is emptied only when a
    // further byte comes; the newline needs the room.
    if (used == sizeof buf)
    {
        WriteAll(fd, buf, used);
        used = 0;
    }
    buf[used++] = '\n';
    WriteAll(fd, buf, used);
}

// Verbosity 0 lets nothing through, 1 errors, 2 warnings too, 3 everything. A level not named here
// counts as information.
bool Wanted(int verbosity, int level)
{
    switch (level)
    {
    case SRC_LOG_WARNING: return verbosity >= 2;
    case SRC_LOG_ERROR: return verbosity >= 1;
    default: return verbosity >= 3;
    }
}
} // namespace

void SrcSetVerbosity(int verbosity)
{
    // A value out of range is ignored and the former verbosity stays.
    if (verbosity >= 0 && verbosity <= 3)
        theVerbosity.store(verbosity, std::memory_order_relaxed);
}

int SrcGetVerbosity()
{
    return theVerbosity.load(std::memory_order_relaxed);
}

std::string SrcLogStamp(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    // Seconds and milliseconds from the same instant, so 12:00:00.999 never becomes 12:00:01.999.
    const system_clock::time_point whole = floor<seconds>(when);
    // Rounding down rather than towards zero keeps this within 0 to 999, even for instants before
    // 1970.
    const long long ms = duration_cast<milliseconds>(when - whole).count();
    const time_t t = system_clock::to_time_t(whole);
    struct tm local = {};
    if (!localtime_r(&t, &local))
        local = tm();
    char buf[32];
    snprintf(buf, sizeof buf, "{%02d:%02d:%02d.%03lld} ", local.tm_hour, local.tm_min, local.tm_sec, ms);
    return buf;
}

std::string SrcLogLine(std::chrono::system_clock::time_point when, const wxString& message, int level)
{
    std::string line = SrcLogStamp(when);
    if (level == SRC_LOG_WARNING)
        line += "[warning] ";
    AppendUtf8(line, message);
    line += '\n';
    return line;
}

void SrcLogMessage(const wxString& message, int level)
{
    // Taken once, so a held line shows when it was logged, not when it was written, and the
    // fallback below carries the same time.
    const std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    if (!Wanted(SrcGetVerbosity(), level))
        return;
    try
    {
        std::string line = SrcLogLine(now, message, level);
        if (theHeldLines)
            theHeldLines->Add(std::move(line), level == SRC_LOG_ERROR);
        else
            WriteLine(line, level == SRC_LOG_ERROR);
    }
    catch (...)
    {
        // Goes out at once even when the thread holds its lines, because adding to the list may be
        // what failed.
        WriteLineNow(now, message, level);
    }
}

// Bypasses the hold: the stop watch calls this just before _exit, after which a held line would
// never be written. The message's bytes go out unconverted.
void SrcLogErrorNow(const char* message) noexcept
{
    if (!Wanted(SrcGetVerbosity(), SRC_LOG_ERROR))
        return;
    WriteStampNow(std::chrono::system_clock::now(), SRC_LOG_ERROR);
    WriteAll(2, message, std::strlen(message));
    WriteAll(2, "\n", 1);
}

void SrcLogLines::Add(std::string line, bool error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.emplace_back(std::move(line), error);
}

void SrcLogLines::Write()
{
    std::vector<std::pair<std::string, bool>> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Takes the lines out under the lock and writes them without it, so threads that add lines
        // do not wait for the output. Lines added meanwhile stay for the next call.
        lines.swap(m_lines);
    }
    // Neighbouring lines of one stream go out in one write, so nothing comes between them.
    std::string run;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        try
        {
            // A failed append leaves the run as it was, so the handler can write the run first and
            // then this line, in the right order. The run holds lines of this line's stream only,
            // as it is emptied at each change.
            run += lines[i].first;
        }
        catch (...)
        {
            // Short of memory: the lines one by one.
            WriteLine(run, lines[i].second);
            run.clear();
            WriteLine(lines[i].first, lines[i].second);
            continue;
        }
        // Lines for stdout, stdout, stderr, stdout go out in three writes.
        if (i + 1 == lines.size() || lines[i + 1].second != lines[i].second)
        {
            WriteLine(run, lines[i].second);
            run.clear();
        }
    }
}

namespace
{
// The DSP library hands back the context it was given, which is the list set by the hold.
void HoldLibraryLine(void* lines, std::string line, bool error)
{
    static_cast<SrcLogLines*>(lines)->Add(std::move(line), error);
}
} // namespace

// Keeps both former targets so that holds can nest; a null list makes the thread write directly
// for a while. The targets belong to the thread, so a hold must end on the thread that began it,
// inner holds first.
SrcLogHold::SrcLogHold(SrcLogLines* lines) : m_before(theHeldLines)
{
    theHeldLines = lines;
    QDspThreadLogSink sink;
    if (lines)
    {
        sink.sink = &HoldLibraryLine;
        sink.context = lines;
    }
    m_beforeDsp = QDspExchangeThreadLogSink(sink);
}

SrcLogHold::~SrcLogHold()
{
    theHeldLines = m_before;
    QDspExchangeThreadLogSink(m_beforeDsp);
}

SrcLogLines* SrcHeldLogLines()
{
    return theHeldLines;
}
