/*
 * Builds log lines and the text that goes into them. A message is stamped, prefixed and assembled
 * whole, then handed either to the calling thread's sink or to a standard stream. The sink is
 * thread-local, so redirecting one thread leaves the others writing to the streams. The
 * formatting, lower-casing and escaping helpers hold no state between calls.
 */
#include "QDspLogMessage.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
thread_local QDspThreadLogSink theThreadSink;
} // namespace

QDspThreadLogSink QDspExchangeThreadLogSink(QDspThreadLogSink next)
{
    const QDspThreadLogSink before = theThreadSink;
    theThreadSink = next;
    return before;
}

std::string QDspLogStamp(long long unixSeconds)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    char buf[16] = "00:00:00";
    // When the time can't be converted, buf keeps its zero stamp.
    if (localtime_r(&t, &local))
        strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return std::string("{") + buf + "} ";
}

void QDspLogMessage(const std::string& text, int level, bool endLine)
{
    const char* prefix = "";
    bool toErr = false;
    switch (level)
    {
    case QDSP_LOG_WARNING: prefix = "[warning] "; break;
    case QDSP_LOG_ERROR:
        prefix = "[error] ";
        toErr = true;
        break;
    case QDSP_LOG_EXCEPTION: prefix = "[exception] "; break;
    default: break;
    }
    // An error's stamp travels with its text, so a line is never split over two streams.
    std::string line = QDspLogStamp(static_cast<long long>(time(nullptr)));
    line += prefix;
    line += text;
    if (endLine)
        line += '\n';
    // The sink gets the finished line, stamp and any newline included, and must tell errors apart
    // by the flag, as no stream is touched.
    if (theThreadSink.sink)
    {
        theThreadSink.sink(theThreadSink.context, std::move(line), toErr);
        return;
    }
    std::ostream& os = toErr ? std::cerr : std::cout;
    os.write(line.data(), static_cast<std::streamsize>(line.size()));
    os.flush();
}

void QDspFormatStringV(std::string& out, const char* format, va_list args)
{
    if (!format)
    {
        out.clear();
        return;
    }
    std::vector<char> buf(257, '\0');
    for (;;)
    {
        // vsnprintf uses up the list it is given, so each round needs its own copy of args.
        va_list copy;
        va_copy(copy, args);
        int n = vsnprintf(buf.data(), buf.size(), format, copy);
        va_end(copy);
        if (n < 0)
        {
            // Encoding error: doubling would never help.
            out.clear();
            return;
        }
        // n leaves out the terminator: 256 characters fit the first 257 bytes, while 257 need a
        // second round with 258.
        if (static_cast<size_t>(n) < buf.size())
            break;
        buf.assign(static_cast<size_t>(n) + 1, '\0');
    }
    // Copies up to the first zero byte, so a "%c" given 0 ends the text there.
    out.assign(buf.data());
}

std::string QDspFormatString(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    QDspFormatStringV(out, format, args);
    va_end(args);
    return out;
}

std::string QDspToLower(const std::string& text)
{
    std::string out(text);
    // Going through unsigned char matters: tolower is undefined for negative values other than
    // EOF, which bytes from 0x80 up become where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace
{
// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when there is none.
size_t Utf8Length(const unsigned char* p, size_t n, uint32_t& code)
{
    const unsigned char c = p[0];
    size_t length = 0;
    uint32_t min = 0;
    // 0xC0 and 0xC1 could only start overlong forms, so they are refused here; min catches the
    // longer ones, such as E0 80 80, which decodes to 0.
    if (c >= 0xC2 && c <= 0xDF)
        length = 2, code = c & 0x1Fu, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3, code = c & 0x0Fu, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4, code = c & 0x07u, min = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (n < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (p[i] & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no valid text.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

void AppendEscape(std::string& out, unsigned char c)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}
} // namespace

std::string QDspEscapeText(const std::string& bytes, bool keepLineBreaks)
{
    std::string out;
    out.reserve(bytes.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;)
    {
        const unsigned char c = p[i];
        if ((c >= 0x20 && c < 0x7F) || (keepLineBreaks && c == '\n'))
        {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        uint32_t code = 0;
        // ASCII bytes that reach this point are controls or 0x7F; length 0 sends them to the
        // escape below.
        const size_t length = c >= 0x80 ? Utf8Length(p + i, n - i, code) : 0;
        if (length == 0 || (code >= 0x80 && code <= 0x9F))
        {
            // A C1 control escapes all its bytes, so no terminal acts on it.
            const size_t bad = length ? length : 1;
            // A bad byte is escaped alone and decoding resumes at the next: E2 82 41 becomes
            // "\xe2\x82A". The valid pair C2 9B is a C1 control and becomes "\xc2\x9b".
            for (size_t k = 0; k < bad; ++k)
                AppendEscape(out, p[i + k]);
            i += bad;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

bool QDspIsPrintableId(const std::string& id)
{
    // Shorter ids pass, the empty one included.
    if (id.size() > 4)
        return false;
    for (char c : id)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}
