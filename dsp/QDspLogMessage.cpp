/*
 * Builds log lines, writes them to the standard streams and formats the text for them.
 * QDspLogMessage joins stamp, level prefix and text into one string and hands it over in a single
 * write. Text with arguments is made beforehand by QDspFormatString, which passes its argument
 * list on to QDspFormatStringV.
 */
#include "QDspLogMessage.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vector>

std::string QDspLogStamp(long long unixSeconds)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    // Exactly eight characters of time plus the terminator are needed; the initial text stays in
    // place when localtime_r fails, so the stamp keeps its shape.
    char buf[16] = "00:00:00";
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
    case QDSP_LOG_ERROR: prefix = "[error] "; toErr = true; break;
    case QDSP_LOG_EXCEPTION: prefix = "[exception] "; break;
    default: break;
    }
    // An error's stamp travels with its text, so a line is never split over two streams.
    std::string line = QDspLogStamp(static_cast<long long>(time(nullptr)));
    line += prefix;
    line += text;
    if (endLine)
        line += '\n';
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
        va_list copy;
        // vsnprintf uses up the list it is given, so each pass formats from a fresh copy and args
        // stays usable for the next.
        va_copy(copy, args);
        int n = vsnprintf(buf.data(), buf.size(), format, copy);
        va_end(copy);
        if (n < 0)
        {
            // Encoding error: doubling would never help.
            out.clear();
            return;
        }
        // n leaves out the terminator: 256 characters fit the first buffer of 257, while 257 fail
        // here and a second pass runs with 258.
        if (static_cast<size_t>(n) < buf.size())
            break;
        buf.assign(static_cast<size_t>(n) + 1, '\0');
    }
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
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
