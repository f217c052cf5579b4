// The program's executable: loads libkorvane.so from its own folder and hands over to its main.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "KorvaneLoad.h"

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
    return KorvaneRunLibrary(path + "libkorvane.so", argc, argv);
}
