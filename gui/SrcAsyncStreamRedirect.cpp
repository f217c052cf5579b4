#include "SrcAsyncStreamRedirect.h"

#include <iostream>

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/strconv.h>

wxDEFINE_EVENT(SrcEvtLogLine, wxCommandEvent);

wxBEGIN_EVENT_TABLE(SrcAsyncStreamRedirect, wxEvtHandler)
    EVT_COMMAND(SrcAsyncStreamRedirect::LINE_EVENT_ID, SrcEvtLogLine, SrcAsyncStreamRedirect::OnLine)
        wxEND_EVENT_TABLE()

            namespace
{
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

SrcAsyncStreamRedirect::~SrcAsyncStreamRedirect()
{
    if (!m_savedBuffer)
        return;
    std::ostream& os = StreamOf(m_stream);
    os.rdbuf(m_savedBuffer);
    wxMutexLocker lock(m_linesMutex);
    for (auto& entry : m_pendingLines)
    {
        for (const std::string& line : entry.second.finished)
            os.write(line.data(), static_cast<std::streamsize>(line.size()));
        os.write(entry.second.collecting.data(), static_cast<std::streamsize>(entry.second.collecting.size()));
    }
    os.flush();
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
    if (m_logFile.IsOpened())
        m_logFile.Close();
    // Creating leaves the file closed. Read as Latin-1, which no old content can fail: it is
    // dropped anyway.
    if (!wxFileExists(path))
        m_logFile.Create(path);
    if (!m_logFile.Open(path, wxConvISO8859_1))
        return 1;
    m_logFile.Clear();
    m_header = firstLine.empty() ? "Stream redirect log file. Created " + wxDateTime::Now().Format() : firstLine;
    m_logFile.AddLine(m_header);
    m_logFile.Write(wxTextFileType_Unix, wxConvUTF8);
    return 0;
}

void SrcAsyncStreamRedirect::WriteLine(const wxString& line)
{
    wxMutexLocker lock(m_fileMutex);
    if (!m_logFile.IsOpened())
        return;
    wxLogNull quiet;
    if (m_logFile.GetLineCount() > MAX_LOG_LINES)
    {
        m_logFile.Clear();
        m_logFile.AddLine(m_header);
    }
    m_logFile.AddLine(line.BeforeFirst('\n'));
    // The next line writes the whole file again, so a failed write is not examined.
    m_logFile.Write(wxTextFileType_Unix, wxConvUTF8);
}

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
    PendingLines& lines = m_pendingLines[thread];
    for (size_t i = 0; i < count; ++i)
    {
        lines.collecting += text[i];
        if (text[i] != '\n')
            continue;
        lines.finished.push_back(std::move(lines.collecting));
        lines.collecting.clear();
        wxCommandEvent* event = new wxCommandEvent(SrcEvtLogLine, LINE_EVENT_ID);
        event->SetExtraLong(static_cast<long>(thread));
        QueueEvent(event);
    }
}

void SrcAsyncStreamRedirect::OnLine(wxCommandEvent& event)
{
    std::string bytes;
    {
        wxMutexLocker lock(m_linesMutex);
        const auto it = m_pendingLines.find(static_cast<wxThreadIdType>(event.GetExtraLong()));
        if (it == m_pendingLines.end() || it->second.finished.empty())
            return;
        bytes = std::move(it->second.finished.front());
        it->second.finished.pop_front();
        // Channel threads come and go with every job: keep no entry for a thread that is done.
        if (it->second.finished.empty() && it->second.collecting.empty())
            m_pendingLines.erase(it);
    }
    // Written without the lock, so writers on other threads never wait for the file, and a line
    // this thread writes while showing one cannot lock itself out.
    WriteLine(DecodeLine(bytes));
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
