#pragma once
// Loading a program library and handing over to its exported main, for the executable and for
// the hand-over of a window start.
#include <dlfcn.h>

#include <cstdio>
#include <string>

// Returns that main's exit status, or 127 when the library or its entry cannot be found. The
// library stays loaded: its objects live until the process ends.
inline int KorvaneRunLibrary(const std::string& path, int argc, char** argv)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        std::fprintf(stderr, "korvane: can not load %s: %s\n", path.c_str(), dlerror());
        return 127;
    }
    using Entry = int (*)(int, char**);
    Entry entry = reinterpret_cast<Entry>(dlsym(library, "main"));
    if (!entry)
    {
        std::fprintf(stderr, "korvane: %s has no entry: %s\n", path.c_str(), dlerror());
        return 127;
    }
    return entry(argc, argv);
}
