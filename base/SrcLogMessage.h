#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

#include "QDspLogMessage.h"

// The application's log: one line per message, "{hh:mm:ss.mmm} " first. Information and
// warnings ("[warning] " before the text) go to the standard output, errors to the standard
// error stream, stamp included. The process-wide verbosity decides what is written.
enum
{
    SRC_LOG_INFO = 0,
    SRC_LOG_WARNING = 1,
    SRC_LOG_ERROR = 2
};

// Verbosity: 0 none, 1 errors, 2 errors and warnings, 3 everything (the start value).
void SrcSetVerbosity(int verbosity);
int SrcGetVerbosity();

// Writes one line, or nothing at all when the verbosity filters the level out. Any level other
// than warning and error counts as information. Callable from any thread: the line is built
// whole and written with one write, so lines of two threads never mix. Never throws: when
// memory is short the line goes out piece by piece, at once.
void SrcLogMessage(const wxString& message, int level);

// An error line that takes no memory, written at once even where lines are held: for the
// places where building one may be what failed.
void SrcLogErrorNow(const char* message) noexcept;

// The stamp "{hh:mm:ss.mmm} " of one instant, in local time.
std::string SrcLogStamp(std::chrono::system_clock::time_point when);

// The whole line as UTF-8, line feed included: stamp, warning mark, message.
std::string SrcLogLine(std::chrono::system_clock::time_point when, const wxString& message, int level);

// Lines held back instead of written, whole and in the order they were logged, each with the
// stream it belongs to: for work that runs beside other work and is to be shown in an order
// of its own. Write sends them on and empties the list.
// A job's helper threads may add to the same list (see SrcLogHold), so adding is locked; Write
// and Empty are for the owner once those threads are done.
class SrcLogLines
{
public:
    void Add(std::string line, bool error);
    void Write();
    bool Empty() const { return m_lines.empty(); }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, bool>> m_lines; // line, error stream
};

// While a thread holds one, what it logs goes to lines instead of the streams (the verbosity
// still decides what is kept), the library's own lines too. Nested ones restore the one before.
// A helper thread of the same work takes the lines its starter holds (SrcHeldLogLines) into a
// hold of its own. A null list holds nothing.
class SrcLogHold
{
public:
    explicit SrcLogHold(SrcLogLines* lines);
    ~SrcLogHold();
    SrcLogHold(const SrcLogHold&) = delete;
    SrcLogHold& operator=(const SrcLogHold&) = delete;

private:
    SrcLogLines* m_before;
    QDspThreadLogSink m_beforeDsp;
};

// The lines the calling thread holds back, or null.
SrcLogLines* SrcHeldLogLines();
