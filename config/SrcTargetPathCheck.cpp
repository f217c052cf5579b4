#include "SrcTargetPathCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "QDspTempTarget.h"
#include "SrcMultiBytePath.h"

namespace
{
bool IsNullDevice(const struct stat& st)
{
    struct stat null;
    return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

// The longest name of the file system that holds path: asked of the nearest folder that exists.
size_t NameMax(const std::string& path)
{
    std::string folder = path;
    for (;;)
    {
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        struct stat st;
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        {
            const long max = pathconf(folder.c_str(), _PC_NAME_MAX);
            return max > 0 ? static_cast<size_t>(max) : NAME_MAX;
        }
        if (folder == "." || folder == "/")
            return NAME_MAX;
    }
}
} // namespace

int SrcCheckTargetPath(const wxString& target)
{
    SrcMultiBytePath converted;
    const std::string path = converted.Convert(target);
    if (path.empty())
        return SRC_TARGET_PATH_OK; // the conversion has logged why; the open fails on its own
    struct stat st;
    // A folder at the name blocks nothing: its job fails when it cannot put its target there.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !IsNullDevice(st))
        return SRC_TARGET_PATH_NOT_REGULAR;

    // "." + name + "." + 8 random characters + the suffix, beside the final name.
    const size_t tempLength = QDspTempTarget::TempPrefix(path).size() + 8 + strlen(QDspTempTarget::kSuffix);
    if (path.size() >= PATH_MAX || tempLength >= PATH_MAX)
        return SRC_TARGET_PATH_TOO_LONG;
    const size_t nameMax = NameMax(path);
    for (size_t begin = 0; begin < path.size();)
    {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (end - begin > nameMax)
            return SRC_TARGET_PATH_TOO_LONG;
        begin = end + 1;
    }
    return SRC_TARGET_PATH_OK;
}
