#include "SrcAsyncStreamRedirect.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/textctrl.h>

wxDEFINE_EVENT(SrcEvtLogLine, wxCommandEvent);

// clang-format off
wxBEGIN_EVENT_TABLE(SrcAsyncStreamRedirect, wxEvtHandler)
    EVT_COMMAND(SrcAsyncStreamRedirect::LINE_EVENT_ID, SrcEvtLogLine, SrcAsyncStreamRedirect::OnLine)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Orders the lines of every redirect, so two streams shown together keep their order.
std::atomic<unsigned long long> theNextSequence{0};

// The live redirects, whose waiting lines still reach their files when the program ends by
// exit() and no window is destroyed.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::set<SrcAsyncStreamRedirect*>& Registry()
{
    static std::set<SrcAsyncStreamRedirect*> live;
    return live;
}

std::ostream& StreamOf(int which)
{
    return which == 1 ? std::cerr : std::cout;
}

// The length of the valid UTF-8 sequence at s (at most n bytes long), 0 when there is none.
size_t Utf8Length(const unsigned char* s, size_t n, wxUint32& code)
{
    const unsigned char c = s[0];
    size_t len;
    wxUint32 min;
    if (c < 0x80)
    {
        code = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0)
        len = 2, code = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        len = 3, code = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        len = 4, code = c & 0x07, min = 0x10000;
    else
        return 0;
    if (len > n)
        return 0;
    for (size_t i = 1; i < len; ++i)
    {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}
} // namespace

SrcAsyncStreamRedirect::SrcAsyncStreamRedirect() : m_flushTimer(this)
{
    Bind(wxEVT_TIMER, &SrcAsyncStreamRedirect::OnTimer, this);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    std::set<SrcAsyncStreamRedirect*>& live = Registry();
    // Registered after the registry is made, so it is still there when the handler runs.
    static const bool atExit = std::atexit(WriteOutAtExit) == 0;
    (void)atExit;
    live.insert(this);
}

SrcAsyncStreamRedirect::~SrcAsyncStreamRedirect()
{
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Registry().erase(this);
    }
    if (m_partner && m_partner->m_partner == this)
        m_partner->m_partner = nullptr;
    m_flushTimer.Stop();
    GiveBack();
}

void SrcAsyncStreamRedirect::GiveBack()
{
    if (!m_savedBuffer)
        return;
    std::ostream& os = StreamOf(m_stream);
    os.rdbuf(m_savedBuffer);
    m_savedBuffer = nullptr;
    const std::vector<Line> lines = TakeLines();
    WriteToFile(lines);
    const auto toStream = [&os](const Line& line)
    {
        const wxScopedCharBuffer bytes = line.text.utf8_str();
        os.write(bytes.data(), static_cast<std::streamsize>(bytes.length()));
    };
    std::for_each(m_unshown.begin(), m_unshown.end(), toStream);
    m_unshown.clear();
    std::for_each(lines.begin(), lines.end(), toStream);
    wxMutexLocker lock(m_linesMutex);
    for (auto& entry : m_pendingLines)
        os.write(entry.second.collecting.data(), static_cast<std::streamsize>(entry.second.collecting.size()));
    m_pendingLines.clear();
    os.flush();
}

void SrcAsyncStreamRedirect::WriteOutAtExit()
{
    // The toolkit goes after this: what is written to the streams later goes to their own
    // buffers, never to an event handler without its application.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (SrcAsyncStreamRedirect* redirect : Registry())
        redirect->GiveBack();
}

std::streambuf* SrcAsyncStreamRedirect::Redirect(int which)
{
    if (m_savedBuffer)
        StreamOf(m_stream).rdbuf(m_savedBuffer);
    std::ostream& os = StreamOf(which);
    m_savedBuffer = os.rdbuf(this);
    m_stream = which;
    os.clear();
    return m_savedBuffer;
}

int SrcAsyncStreamRedirect::OpenLogFile(const wxString& path, const wxString& firstLine)
{
    wxMutexLocker lock(m_fileMutex);
    // A file that fails is reported by the result; the toolkit's own box would come on top.
    wxLogNull quiet;
    const wxString header =
        firstLine.empty() ? "Stream redirect log file. Created " + wxDateTime::Now().Format() : firstLine;
    m_header = header.utf8_string();
    m_path = path;
    m_fileLines = 0;
    m_fileOpen = RewriteFile(path, m_header + '\n');
    return m_fileOpen ? 0 : 1;
}

bool SrcAsyncStreamRedirect::RewriteFile(const wxString& path, const std::string& content)
{
    // Beside the file and renamed over it: a reader never sees it half written.
    wxTempFile file(path);
    return file.IsOpened() && file.Write(content.data(), content.size()) && file.Commit();
}

void SrcAsyncStreamRedirect::WriteLine(const wxString& line)
{
    Line one;
    one.sequence = theNextSequence++;
    one.text = line;
    one.file = line.BeforeFirst('\n').utf8_string();
    WriteToFile(std::vector<Line>(1, one));
    m_unshown.push_back(std::move(one));
    ShowWaiting();
}

void SrcAsyncStreamRedirect::Flush()
{
    m_flushTimer.Stop();
    m_lastFlush = std::chrono::steady_clock::now();
    SrcAsyncStreamRedirect* both[2] = {this, m_partner};
    for (SrcAsyncStreamRedirect* redirect : both)
    {
        if (!redirect)
            continue;
        redirect->m_flushTimer.Stop();
        redirect->m_lastFlush = m_lastFlush;
        std::vector<Line> lines = redirect->TakeLines();
        redirect->WriteToFile(lines);
        for (Line& line : lines)
            redirect->m_unshown.push_back(std::move(line));
    }
    ShowWaiting();
}

bool SrcAsyncStreamRedirect::ShowWaiting()
{
    std::deque<Line>* queues[2] = {&m_unshown, m_partner ? &m_partner->m_unshown : nullptr};
    SrcAsyncStreamRedirect* owners[2] = {this, m_partner};
    // The control lays out what it is given before the window answers again: a pass at a time.
    // A hidden control lays out nothing yet: it takes them all.
    size_t budget = m_textCtrl && m_textCtrl->IsShownOnScreen() ? static_cast<size_t>(SHOWN_PER_PASS) : SIZE_MAX;
    std::vector<Line> run;
    bool shown = false;
    while (budget > 0)
    {
        // The queue with the oldest line gives a run of lines older than the other's first.
        int q = -1;
        for (int k = 0; k < 2; ++k)
            if (queues[k] && !queues[k]->empty() &&
                (q < 0 || queues[k]->front().sequence < queues[q]->front().sequence))
                q = k;
        if (q < 0)
            break;
        const std::deque<Line>* rival = queues[1 - q];
        const unsigned long long before = rival && !rival->empty() ? rival->front().sequence : ULLONG_MAX;
        run.clear();
        while (budget > 0 && !queues[q]->empty() && queues[q]->front().sequence < before)
        {
            run.push_back(std::move(queues[q]->front()));
            queues[q]->pop_front();
            --budget;
        }
        owners[q]->ShowLines(run);
        shown = true;
    }
    if (shown && m_textCtrl)
        m_textCtrl->SetInsertionPointEnd();
    return !m_unshown.empty() || (m_partner && !m_partner->m_unshown.empty());
}

void SrcAsyncStreamRedirect::ShowLines(const std::vector<Line>&) {}

int SrcAsyncStreamRedirect::overflow(int character)
{
    if (character != traits_type::eof())
    {
        const char c = traits_type::to_char_type(character);
        wxMutexLocker lock(m_linesMutex);
        Collect(&c, 1);
    }
    return 0;
}

std::streamsize SrcAsyncStreamRedirect::xsputn(const char* text, std::streamsize count)
{
    if (count <= 0)
        return 0;
    wxMutexLocker lock(m_linesMutex);
    Collect(text, static_cast<size_t>(count));
    return count;
}

void SrcAsyncStreamRedirect::Collect(const char* text, size_t count)
{
    const wxThreadIdType thread = wxThread::GetCurrentId();
    std::string& collecting = m_pendingLines[thread].collecting;
    for (size_t i = 0; i < count;)
    {
        const char* end = static_cast<const char*>(std::memchr(text + i, '\n', count - i));
        if (!end)
        {
            collecting.append(text + i, count - i);
            break;
        }
        const size_t length = static_cast<size_t>(end - (text + i)) + 1;
        collecting.append(text + i, length);
        i += length;
        m_finished.push_back(FinishedLine{theNextSequence++, std::move(collecting)});
        collecting.clear();
    }
    // Channel threads come and go with every job: keep no entry for a thread that is done.
    if (collecting.empty())
        m_pendingLines.erase(thread);
    if (!m_finished.empty() && !m_eventPosted)
    {
        m_eventPosted = true;
        QueueEvent(new wxCommandEvent(SrcEvtLogLine, LINE_EVENT_ID));
    }
}

std::vector<SrcAsyncStreamRedirect::Line> SrcAsyncStreamRedirect::TakeLines()
{
    std::deque<FinishedLine> finished;
    {
        wxMutexLocker lock(m_linesMutex);
        finished.swap(m_finished);
        m_eventPosted = false;
    }
    // Decoded without the lock, so writers on other threads never wait for it.
    std::vector<Line> lines(finished.size());
    for (size_t n = 0; n < finished.size(); ++n)
    {
        std::string& bytes = finished[n].bytes;
        Line& line = lines[n];
        line.sequence = finished[n].sequence;
        line.text = wxString::FromUTF8(bytes.data(), bytes.size());
        if (line.text.empty() && !bytes.empty())
        {
            line.text = DecodeLine(bytes);
            line.file = line.text.BeforeFirst('\n').utf8_string();
            continue;
        }
        // Valid UTF-8 goes to the file as it came, without the line feed.
        bytes.resize(std::min(bytes.find('\n'), bytes.size()));
        line.file = std::move(bytes);
    }
    return lines;
}

void SrcAsyncStreamRedirect::WriteToFile(const std::vector<Line>& lines)
{
    wxMutexLocker lock(m_fileMutex);
    if (!m_fileOpen || lines.empty())
        return;
    wxLogNull quiet;
    std::string text;
    bool anew = false;
    for (const Line& line : lines)
    {
        if (m_fileLines >= MAX_LOG_LINES)
        {
            // The cap starts the file anew: what went before in this batch is dropped as well.
            text = m_header + '\n';
            m_fileLines = 0;
            anew = true;
        }
        text += line.file;
        text += '\n';
        ++m_fileLines;
    }
    // The next batch writes again, so a failed write is not examined.
    if (anew)
    {
        RewriteFile(m_path, text);
        return;
    }
    wxFile file;
    if (file.Open(m_path, wxFile::write_append))
        file.Write(text.data(), text.size());
}

void SrcAsyncStreamRedirect::OnLine(wxCommandEvent&)
{
    if (m_flushTimer.IsRunning())
        return;
    const auto due = m_lastFlush + std::chrono::milliseconds(FLUSH_INTERVAL_MS);
    const auto now = std::chrono::steady_clock::now();
    if (now >= due)
    {
        Flush();
        return;
    }
    m_flushTimer.StartOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) +
                           1);
}

void SrcAsyncStreamRedirect::OnTimer(wxTimerEvent&)
{
    Flush();
}

wxString SrcAsyncStreamRedirect::DecodeLine(const std::string& bytes)
{
    wxString line = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!line.empty() || bytes.empty())
        return line;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0, n = bytes.size(); i < n;)
    {
        wxUint32 code = 0;
        const size_t len = Utf8Length(s + i, n - i, code);
        line += wxUniChar(len ? code : 0xFFFD);
        i += len ? len : 1;
    }
    return line;
}
