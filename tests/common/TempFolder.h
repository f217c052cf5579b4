#pragma once
// The tests' one temporary folder: fresh under the test temp dir, removed with everything in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempFolder
{
public:
    // The folder's name starts with prefix, so a folder left by a crash tells whose it was.
    explicit TempFolder(const std::string& prefix = "korvane-")
    {
        std::string pattern = testing::TempDir() + prefix + "XXXXXX";
        if (mkdtemp(&pattern[0]))
            m_path = pattern;
        EXPECT_FALSE(m_path.empty()) << pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Makes a subfolder (and its parents) and returns its path.
    std::string MakeDir(const std::string& name) const
    {
        std::error_code ec;
        std::filesystem::create_directories(*this / name, ec);
        return *this / name;
    }

private:
    std::string m_path;
};
