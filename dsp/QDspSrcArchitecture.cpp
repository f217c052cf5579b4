#include "QDspSrcArchitecture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

const unsigned kMaxFiles = 20;

// Whole lines of any length; a carriage return before the line feed is dropped
// so files written on Windows read the same.
bool ReadLine(std::istream& is, std::string& line)
{
    if (!std::getline(is, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool Holds(const std::string& line, const std::string& tag)
{
    return line.find(tag) != std::string::npos;
}

}  // namespace

bool QDspIsReadableFile(const std::string& path)
{
    struct stat st;
    // Regular files only: opening or reading a FIFO or a device named by an
    // untrusted file could block the job for ever.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream f(path.c_str(), std::ios::binary);
    return f.is_open();
}

int QDspSrcArchitecture::Read(int inRate, int outRate, const std::string& coeffDir)
{
    const std::string archPath = coeffDir + "/korvane.arch";
    if (!QDspIsReadableFile(archPath))
        return 1;
    std::ifstream arch(archPath.c_str());
    if (!arch.is_open())
        return 1;

    const std::string inTag = "<in:" + std::to_string(inRate) + ">";
    const std::string outTag = "<out:" + std::to_string(outRate) + ">";
    std::string line;

    for (;;)
    {
        if (!ReadLine(arch, line))
            return 2;
        if (Holds(line, inTag))
            break;
    }
    if (arch.eof())
        return 4;

    for (;;)
    {
        if (!ReadLine(arch, line))
            return 3;
        if (Holds(line, "<in:"))
            return 3;
        if (Holds(line, outTag))
            break;
        if (arch.eof())
            return 3;
    }
    if (arch.eof())
        return 4;

    ReadLine(arch, line);
    const long count = std::strtol(line.c_str(), nullptr, 10);
    if ((unsigned long)count > kMaxFiles)
        return 5;

    for (long i = 0; i < count; ++i)
    {
        if (arch.eof())
            return 4;
        ReadLine(arch, line);
        const std::string path = coeffDir + "/" + line;
        if (!QDspIsReadableFile(path))
            return 6;
        m_paths.push_back(path);
    }
    return 0;
}
