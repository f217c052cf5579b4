#pragma once
#include <string>
#include <vector>

// Reads one rate pair's entry from the converter's architecture file
// "korvane.arch" in the coefficient directory. The entry lists, in stage
// order, the coefficient files of the chain; Read returns their full paths.
//
// Results: 0 found (the list may be empty), 1 the architecture file cannot be
// opened, 2 no section for the input rate, 3 no subsection for the output rate
// inside it, 4 the file ends inside the entry, 5 the count is above 20 or
// negative, 6 a named coefficient file cannot be opened.
class QDspSrcArchitecture
{
public:
    virtual ~QDspSrcArchitecture() {}

    int Read(int inRate, int outRate, const std::string& coeffDir);

    const std::vector<std::string>& Paths() const { return m_paths; }
    // After a failed Read, the file it is about: the architecture file for 1
    // to 5, the coefficient file that cannot be opened for 6.
    const std::string& FailedPath() const { return m_failedPath; }

private:
    int Fail(int result, const std::string& path)
    {
        m_failedPath = path;
        return result;
    }

    std::vector<std::string> m_paths;
    std::string m_failedPath;
};

// True when path names a regular file that can be opened and read (a
// directory, a FIFO or a device does not count).
bool QDspIsReadableFile(const std::string& path);
