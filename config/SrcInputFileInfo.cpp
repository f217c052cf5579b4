#include "SrcInputFileInfo.h"

#include <cstring>

SrcInputFileInfo::~SrcInputFileInfo() {}

bool SrcInputFileInfo::Reanalyse(bool verbose)
{
    m_valid = false;
    const wxFileName file = m_file;
    return Analyse(file, verbose);
}

int SrcInputFileInfo::GetType() const
{
    return -1;
}

bool SrcInputFileInfo::operator==(const SrcInputFileInfo& other) const
{
    return m_valid == other.m_valid && m_file.SameAs(other.m_file, wxPATH_NATIVE);
}

bool SrcInputFileInfo::operator!=(const SrcInputFileInfo& other) const
{
    return !operator==(other);
}

bool SrcInputFileInfo::operator<(const SrcInputFileInfo& other) const
{
    // The strings must outlive the buffers: utf8_str() may point into them.
    const wxString pathA = m_file.GetFullPath();
    const wxString pathB = other.m_file.GetFullPath();
    const wxScopedCharBuffer a = pathA.utf8_str();
    const wxScopedCharBuffer b = pathB.utf8_str();
    const size_t common = a.length() < b.length() ? a.length() : b.length();
    // memcmp compares unsigned bytes, unlike char, whose sign depends on the CPU.
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0)
        return c < 0;
    return a.length() < b.length();
}
