#pragma once
#include <chrono>
#include <deque>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>
#include <wx/timer.h>

class wxTextCtrl;

// Finished output lines are waiting: a command event with the id
// SrcAsyncStreamRedirect::LINE_EVENT_ID, posted once until they are written out.
wxDECLARE_EVENT(SrcEvtLogLine, wxCommandEvent);

// Takes the place of the standard output or error stream's buffer: whatever any thread writes
// there is shown in a log text control and mirrored to a log file, in batches of lines.
//
// Threads: every thread may write to the redirected stream. The bytes are only collected there,
// per writing thread and under m_linesMutex, and finished lines join one queue in the order of
// their line feeds; the first one waiting posts an event to the GUI thread, which writes out the
// whole queue at most FLUSH_INTERVAL_MS after the batch before it: decoded (UTF-8) and appended
// to the file, then shown a pass at a time (ShowWaiting). So a thread's lines stay whole and in
// order, and lines of several threads come out in the order of their line feeds; so do those of
// a partner redirect that shows in the same control. A program that ends by exit() still writes
// the waiting lines to the file and gives the stream its own buffer back. Redirect, OpenLogFile,
// WriteLine, Flush, ShowWaiting, OnLine and the destructor: GUI thread only, and no other thread
// may write to the stream while the object is destroyed.
class SrcAsyncStreamRedirect : public wxEvtHandler, public std::streambuf
{
public:
    enum
    {
        LINE_EVENT_ID = 6000,
        // A log file holds its header and at most this many lines; the next one starts it anew.
        MAX_LOG_LINES = 1000,
        // Lines arriving closer together than this wait for one write of them all.
        FLUSH_INTERVAL_MS = 200,
        // Lines a control is given at a time: the rest wait for ShowWaiting.
        SHOWN_PER_PASS = 1000,
    };

    // A finished line, decoded, with its place among the lines of every redirect.
    struct Line
    {
        unsigned long long sequence = 0;
        wxString text;    // line feed included
        std::string file; // what the file gets: the line's UTF-8 without the line feed
    };

    SrcAsyncStreamRedirect();
    // Gives the stream its own buffer back. Lines not written out yet go to the log file and to
    // that buffer, so none is lost.
    ~SrcAsyncStreamRedirect() override;

    // Becomes the buffer of the standard error stream (which 1) or of the standard output stream
    // (any other value), after giving a stream redirected before its buffer back. Clears the
    // stream's state flags. Returns the buffer the stream had.
    std::streambuf* Redirect(int which);

    // Starts the log file at path anew, holding only firstLine (an empty one gets a dated default).
    // 0, or 1 when the file can be neither opened nor created: the lines are then only shown.
    int OpenLogFile(const wxString& path, const wxString& firstLine);

    // Writes out one finished line (ending with its line feed) at once, as a batch of its own.
    void WriteLine(const wxString& line);

    // Writes out every finished line now, the partner's too: appended to the log files (each
    // rewritten only when its cap starts it anew), then shown (ShowWaiting).
    void Flush();

    // Shows the lines written to the files but not shown yet, this redirect's and the
    // partner's merged in the order of their line feeds: all of them without a text control,
    // else at most SHOWN_PER_PASS, since the control lays out every line it gets before the
    // window answers again. True when lines still wait: the control's owner calls it again
    // when idle.
    bool ShowWaiting();

    // The stream buffer's: collects one byte of the calling thread; end-of-file adds nothing.
    // Returns 0.
    int overflow(int character) override;

    // Handler of SrcEvtLogLine: writes the waiting lines out now, or starts the timer that does
    // when the last batch was less than FLUSH_INTERVAL_MS ago.
    void OnLine(wxCommandEvent& event);

    // The text control that shows the lines; not owned. Null shows nothing.
    wxTextCtrl* m_textCtrl = nullptr;
    // The redirect of the other stream shown in the same control, or null: each writes out the
    // other's lines with its own, so the control shows both in the order of their line feeds.
    SrcAsyncStreamRedirect* m_partner = nullptr;

    // Bytes as UTF-8; a byte that is no part of valid UTF-8 becomes U+FFFD, so nothing is dropped.
    static wxString DecodeLine(const std::string& bytes);

protected:
    // Whole writes of the stream arrive here: collected under one lock.
    std::streamsize xsputn(const char* text, std::streamsize count) override;

    // Shows a run of this stream's lines, oldest first, after the file step. This base shows
    // nothing.
    virtual void ShowLines(const std::vector<Line>& lines);

private:
    struct PendingLines
    {
        std::string collecting; // bytes after the thread's last line feed
    };
    struct FinishedLine
    {
        unsigned long long sequence;
        std::string bytes; // line feed included
    };

    void Collect(const char* text, size_t count);
    // Gives the stream its own buffer back and writes out what waits: finished lines to the log
    // file, then lines not shown and partial ones to that buffer.
    void GiveBack();
    // Gives back every live redirect: the handler at exit(), which destroys no window.
    static void WriteOutAtExit();
    // Writes content to path as a whole file; false when that fails.
    static bool RewriteFile(const wxString& path, const std::string& content);
    // The finished lines, decoded, oldest first; the queue is then empty.
    std::vector<Line> TakeLines();
    // Appends lines to the log file, starting it anew with the header where the cap says so.
    void WriteToFile(const std::vector<Line>& lines);
    void OnTimer(wxTimerEvent& event);

    std::map<wxThreadIdType, PendingLines> m_pendingLines;
    std::deque<FinishedLine> m_finished;
    std::deque<Line> m_unshown; // in the file, not shown yet; GUI thread only
    bool m_eventPosted = false;
    wxString m_path;
    bool m_fileOpen = false;
    size_t m_fileLines = 0; // lines after the header
    std::string m_header;
    wxMutex m_linesMutex; // guards m_pendingLines, m_finished and m_eventPosted; taken before m_fileMutex
    wxMutex m_fileMutex;  // guards the file's path, state and header
    wxTimer m_flushTimer;
    std::chrono::steady_clock::time_point m_lastFlush;
    std::streambuf* m_savedBuffer = nullptr;
    int m_stream = 0;

    wxDECLARE_EVENT_TABLE();
};
