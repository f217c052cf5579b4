#pragma once
#include <deque>
#include <map>
#include <streambuf>
#include <string>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/textfile.h>
#include <wx/thread.h>

class wxTextCtrl;

// One finished output line is waiting: a command event with the id
// SrcAsyncStreamRedirect::LINE_EVENT_ID whose extra long is the id of the thread that wrote it.
wxDECLARE_EVENT(SrcEvtLogLine, wxCommandEvent);

// Takes the place of the standard output or error stream's buffer: whatever any thread writes
// there is shown in a log text control and mirrored to a log file, line by line.
//
// Threads: every thread may write to the redirected stream. The bytes are only collected there,
// per writing thread and under linesMutex, and each finished line is announced to the GUI thread
// by a pending event; the GUI thread decodes it (UTF-8), writes it to the file and shows it. So a
// thread's lines stay whole and in order, and lines of several threads come out in the order of
// their line feeds. Redirect, OpenLogFile, WriteLine, OnLine and the destructor: GUI thread only,
// and no other thread may write to the stream while the object is destroyed.
class SrcAsyncStreamRedirect : public wxEvtHandler, public std::streambuf
{
public:
    enum
    {
        LINE_EVENT_ID = 6000,
        // A log file holds its header and at most this many lines; the next one starts it anew.
        MAX_LOG_LINES = 1000,
    };

    SrcAsyncStreamRedirect() = default;
    // Gives the stream its own buffer back. Lines not shown yet are written there, so none is lost.
    ~SrcAsyncStreamRedirect() override;

    // Becomes the buffer of the standard error stream (which 1) or of the standard output stream
    // (any other value), after giving a stream redirected before its buffer back. Clears the
    // stream's state flags. Returns the buffer the stream had.
    std::streambuf* Redirect(int which);

    // Starts the log file at path anew, holding only firstLine (an empty one gets a dated default).
    // 0, or 1 when the file can be neither opened nor created: the lines are then only shown.
    int OpenLogFile(const wxString& path, const wxString& firstLine);

    // One finished line, ending with its line feed: this base writes it to the log file (without
    // the line feed); the subclasses then show it in textCtrl.
    virtual void WriteLine(const wxString& line);

    // The stream buffer's: collects one byte of the calling thread; end-of-file adds nothing.
    // Returns 0.
    int overflow(int character) override;

    // Handler of SrcEvtLogLine: writes out the oldest finished line of the event's thread.
    void OnLine(wxCommandEvent& event);

    // The text control that shows the lines; not owned. Null shows nothing.
    wxTextCtrl* m_textCtrl = nullptr;

    // Bytes as UTF-8; a byte that is no part of valid UTF-8 becomes U+FFFD, so nothing is dropped.
    static wxString DecodeLine(const std::string& bytes);

protected:
    // Whole writes of the stream arrive here: collected under one lock.
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    struct PendingLines
    {
        std::string collecting;           // bytes after the thread's last line feed
        std::deque<std::string> finished; // lines not yet written out, line feed included
    };

    void Collect(const char* text, size_t count);

    std::map<wxThreadIdType, PendingLines> m_pendingLines;
    wxTextFile m_logFile;
    wxString m_header;
    wxMutex m_linesMutex; // guards pendingLines; taken before fileMutex, never after
    wxMutex m_fileMutex;  // guards logFile and header
    std::streambuf* m_savedBuffer = nullptr;
    int m_stream = 0;

    wxDECLARE_EVENT_TABLE();
};
