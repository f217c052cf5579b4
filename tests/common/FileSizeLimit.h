#pragma once
// A disk that is full after a given size, for as long as the object lives: files of this
// process may not grow beyond it, and writes past it fail instead of ending the process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = signal(SIGXFSZ, SIG_IGN);
        m_set = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        struct rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = m_set && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        EXPECT_TRUE(m_set) << "the file-size limit cannot be set";
    }
    ~FileSizeLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Ok() const { return m_set; }

private:
    struct rlimit m_saved = {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};
