#include "SrcInputFileInfo.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "SrcMultiBytePath.h"

SrcInputFileInfo::~SrcInputFileInfo() {}

bool SrcInputFileInfo::Stamp::operator==(const Stamp& other) const
{
    return known && other.known && device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
}

SrcInputFileInfo::Stamp SrcInputFileInfo::StampOf(const char* native)
{
    Stamp stamp;
    struct stat st;
    if (!native || ::stat(native, &st) != 0)
        return stamp;
    stamp.device = (uint64_t)st.st_dev;
    stamp.inode = (uint64_t)st.st_ino;
    stamp.size = (uint64_t)st.st_size;
    stamp.modified = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = (int64_t)st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec;
    // Some file systems keep whole seconds (or two): a file written again within that grain
    // would keep its stamp, so a file changed lately is always read again.
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return stamp;
    const int64_t nowNs = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    const int64_t grain = 3000000000LL;
    stamp.known = nowNs - stamp.modified > grain && nowNs - stamp.changed > grain;
    return stamp;
}

bool SrcInputFileInfo::IsAsProbed() const
{
    SrcMultiBytePath native;
    const Stamp now = StampOf(native.Convert(m_file.GetFullPath()));
    // Recent or not: between a probe and a job, any change at all counts.
    return m_valid && now.device == m_stamp.device && now.inode == m_stamp.inode && now.size == m_stamp.size &&
           now.modified == m_stamp.modified && now.device != 0;
}

bool SrcInputFileInfo::Reanalyse(bool verbose)
{
    if (m_valid && !verbose && m_stamp.known)
    {
        SrcMultiBytePath native;
        if (StampOf(native.Convert(m_file.GetFullPath())) == m_stamp)
            return true;
    }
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
