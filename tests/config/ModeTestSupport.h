#pragma once
#include <gtest/gtest.h>
#include <sndfile.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/filename.h>

#include "DffFixture.h"
#include "PcmFile.h"
#include "TempFolder.h"

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Switches LC_NUMERIC to a locale whose decimal point is a comma for the
// scope's lifetime: an installed one, or one compiled into a temporary folder.
// `active` is false when neither is possible (the caller then skips).
class CommaLocaleScope
{
public:
    CommaLocaleScope() { active = TryNames() || Compile(); }
    ~CommaLocaleScope() { setlocale(LC_NUMERIC, "C"); }
    bool active = false;

private:
    static bool TryNames()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (setlocale(LC_NUMERIC, name) && std::string(localeconv()->decimal_point) == ",")
                return true;
        return false;
    }
    bool Compile()
    {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (m_dir / "de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (m_dir.Path().empty() || std::system(command.c_str()) != 0)
            return false;
        setenv("LOCPATH", m_dir.Path().c_str(), 1);
        return TryNames();
    }
    TempFolder m_dir; // outlives nothing that uses it: the locale is reset first
};

// Captures what the application log writes while it lives (both streams).
class ModeLogCapture
{
public:
    ModeLogCapture()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~ModeLogCapture() { Text(); }
    // Everything written so far; ends the capture.
    const std::string& Text()
    {
        if (!m_done)
        {
            m_text = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
            m_done = true;
        }
        return m_text;
    }

private:
    bool m_done = false;
    std::string m_text;
};
