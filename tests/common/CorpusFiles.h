#pragma once
// The seed files of a fuzz corpus folder, so that its inputs also run as normal tests.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// The names (not paths) of the files in folder, hidden ones left out, in sorted order.
inline std::vector<std::string> CorpusFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
