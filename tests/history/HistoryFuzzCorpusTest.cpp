#include <gtest/gtest.h>

#include <dirent.h>

#include "../fuzz/MlhFuzzInput.h"
#include "HistoryTestSupport.h"

namespace
{
const std::string kCorpus = KORVANE_TEST_SOURCE_DIR "/fuzz/corpus/mlh/";
}

TEST(HistoryFuzzCorpus, EverySeedAndEveryPrefixKeepsTheInvariants)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(kCorpus.c_str()))
    {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(dir);
    }
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names)
    {
        const std::vector<uint8_t> bytes = histtest::ReadBytes(kCorpus + name);
        ASSERT_GE(bytes.size(), 44u) << name;
        // Cut short anywhere, a file is read, refused or drawn without breaking anything.
        for (size_t n = 0; n <= bytes.size(); ++n)
            ASSERT_EQ(korvane_fuzz::FuzzMlhBytes(bytes.data(), n), 0) << name << " cut at " << n;
    }
}
