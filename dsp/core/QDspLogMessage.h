#pragma once
#include <cstdarg>
#include <string>

// The library's own log lines, never filtered by the application's verbosity.
enum
{
    QDSP_LOG_INFO = 0,
    QDSP_LOG_WARNING = 1,
    QDSP_LOG_ERROR = 2,
    QDSP_LOG_EXCEPTION = 3
};

// "{hh:mm:ss} " + level prefix + text. Errors go to the standard error stream,
// everything else to the standard output. Safe from any thread: the line is
// built first and written with one write, so lines of two threads never mix.
void QDspLogMessage(const std::string& text, int level, bool endLine = true);

// Where the calling thread's lines go instead of the streams while one is set: the
// application holds back the lines of work that runs beside other work. Exchange sets the
// thread's sink and returns the one before, which the caller restores.
struct QDspThreadLogSink
{
    void (*sink)(void* context, std::string line, bool error) = nullptr;
    void* context = nullptr;
};
QDspThreadLogSink QDspExchangeThreadLogSink(QDspThreadLogSink next);

// printf into a byte string of any length; a null format gives "".
void QDspFormatStringV(std::string& out, const char* format, va_list args);
std::string QDspFormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string QDspToLower(const std::string& text);

// Text read from a file, made safe for a log line or a terminal: control bytes,
// C1 controls and bytes that are no valid UTF-8 become "\xNN" (two lower-case
// hex digits); printable ASCII and valid UTF-8 stay exactly as they are. With
// keepLineBreaks a "\n" stays too, for listings that are lines by design.
std::string QDspEscapeText(const std::string& bytes, bool keepLineBreaks = false);

// A DSDIFF channel ID: at most four printable ASCII characters (0x20 to 0x7E);
// shorter ones are filled with spaces when written.
bool QDspIsPrintableId(const std::string& id);

// Builds the "{hh:mm:ss} " stamp for a given calendar time (local time).
std::string QDspLogStamp(long long unixSeconds);
