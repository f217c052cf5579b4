/*
 * Identifies files by what stat reports instead of by their path text, so different spellings and
 * links lead to the same result.
 */
#include "SrcFileIdentity.h"

#include <sys/stat.h>

#include "SrcMultiBytePath.h"

bool SrcGetFileIdentity(const wxString& path, std::pair<uint64_t, uint64_t>& identity)
{
    if (path.empty())
        return false;
    SrcMultiBytePath bytes;
    struct stat st;
    if (::stat(bytes.Convert(path), &st) != 0)
        return false;
    identity = std::make_pair((uint64_t)st.st_dev, (uint64_t)st.st_ino);
    return true;
}

bool SrcIsSameExistingFile(const wxString& a, const wxString& b)
{
    if (a.empty() || b.empty())
        return false;
    SrcMultiBytePath pathA, pathB;
    struct stat sa, sb;
    if (::stat(pathA.Convert(a), &sa) != 0 || ::stat(pathB.Convert(b), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both values must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
