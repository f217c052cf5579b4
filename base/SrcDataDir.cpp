/*
 * Finds the data folder: a set override wins, otherwise two places beside the binary that holds
 * this code are looked up on the disk at each call. A mutex guards the override, so it can be set
 * while another thread asks for the folder.
 */
#include "SrcDataDir.h"

#include "SrcMultiBytePath.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>

namespace
{
std::mutex theOverrideMutex;
wxString theOverride;

// The folder of the binary this function was linked into.
wxString ModuleFolder()
{
    Dl_info info;
    struct link_map* map = nullptr;
    std::string file;
    if (dladdr1(reinterpret_cast<void*>(&ModuleFolder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) &&
        map && map->l_name && map->l_name[0])
        file = map->l_name;
    else
    {
        // The main executable has no name in the link map; argv[0] may be relative or a PATH lookup.
        char buf[PATH_MAX];
        // readlink writes no terminating zero, so the length n bounds the copy below.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            file.assign(buf, static_cast<size_t>(n));
    }
    // Follows symbolic links, so the search starts beside the real file. When that fails, the path
    // stays as it was found.
    char* real = file.empty() ? nullptr : realpath(file.c_str(), nullptr);
    if (real)
    {
        file = real;
        free(real);
    }
    wxFileName fn(SrcMultiBytePath::ToText(file.c_str()));
    return fn.GetPath();
}

wxString Tidy(const wxString& dir)
{
    wxFileName fn = wxFileName::DirName(dir);
    // "/opt/k/lib/../share/korvane" becomes "/opt/k/share/korvane".
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return fn.GetPath();
}
} // namespace

wxString SrcDataDir()
{
    {
        std::lock_guard<std::mutex> lock(theOverrideMutex);
        if (!theOverride.empty())
            return theOverride;
    }
    const wxString here = ModuleFolder();
    const wxString candidates[] = {here + "/../share/korvane", here + "/data"};
    for (const wxString& c : candidates)
        if (wxDirExists(c))
            return Tidy(c);
    return Tidy(candidates[0]);
}

void SrcSetDataDir(const wxString& dir)
{
    std::lock_guard<std::mutex> lock(theOverrideMutex);
    theOverride = dir;
}
