// The program's executable: loads libkorvane.so from its own folder and hands over to its main.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
    {
        std::fprintf(stderr, "korvane: can not find the program's own folder.\n");
        return 127;
    }
    std::string path(self, static_cast<size_t>(n));
    path.erase(path.rfind('/') + 1);
    path += "libkorvane.so";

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
    // The library stays loaded: its objects live until the process ends.
    return entry(argc, argv);
}
