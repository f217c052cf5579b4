#include "QDspSrcArchitecture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace
{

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

} // namespace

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
    m_failedPath.clear();
    if (!QDspIsReadableFile(archPath))
        return Fail(1, archPath);
    std::ifstream arch(archPath.c_str());
    if (!arch.is_open())
        return Fail(1, archPath);

    const std::string inTag = "<in:" + std::to_string(inRate) + ">";
    const std::string outTag = "<out:" + std::to_string(outRate) + ">";
    std::string line;

    for (;;)
    {
        if (!ReadLine(arch, line))
            return Fail(2, archPath);
        if (Holds(line, inTag))
            break;
    }
    if (arch.eof())
        return Fail(4, archPath);

    for (;;)
    {
        if (!ReadLine(arch, line))
            return Fail(3, archPath);
        if (Holds(line, "<in:"))
            return Fail(3, archPath);
        if (Holds(line, outTag))
            break;
        if (arch.eof())
            return Fail(3, archPath);
    }
    if (arch.eof())
        return Fail(4, archPath);

    ReadLine(arch, line);
    const long count = std::strtol(line.c_str(), nullptr, 10);
    if ((unsigned long)count > kMaxFiles)
        return Fail(5, archPath);

    for (long i = 0; i < count; ++i)
    {
        if (arch.eof())
            return Fail(4, archPath);
        ReadLine(arch, line);
        const std::string path = coeffDir + "/" + line;
        if (!QDspIsReadableFile(path))
            return Fail(6, path);
        m_paths.push_back(path);
    }
    return 0;
}
