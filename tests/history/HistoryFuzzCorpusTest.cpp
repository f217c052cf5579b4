#include <gtest/gtest.h>

#include "../fuzz/MlhFuzzInput.h"
#include "CorpusFiles.h"
#include "HistoryTestSupport.h"

namespace
{
const std::string kCorpus = KORVANE_TEST_SOURCE_DIR "/fuzz/corpus/mlh/";
}

TEST(HistoryFuzzCorpus, EverySeedAndEveryPrefixKeepsTheInvariants)
{
    const std::vector<std::string> names = CorpusFiles(kCorpus);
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
