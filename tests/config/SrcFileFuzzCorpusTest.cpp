/*
 * Runs each stored seed, and each shorter beginning of it, through the fuzz entry point as an
 * ordinary unit test.
 */
#include <gtest/gtest.h>

#include "../fuzz/SrcFileFuzzInput.h"
#include "CorpusFiles.h"
#include "ModeTestSupport.h"
#include "SrcLogMessage.h"

namespace
{
const std::string kCorpus = KORVANE_TEST_SOURCE_DIR "/fuzz/corpus/srcfile/";
}

TEST(SrcFileFuzzCorpus, EverySeedAndEveryPrefixKeepsTheInvariants)
{
    SrcSetVerbosity(0);
    const std::vector<std::string> names = CorpusFiles(kCorpus);
    // A wrong corpus path would otherwise leave the loop with nothing to do and the test green.
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names)
    {
        const std::string bytes = ReadBytes(kCorpus + name);
        // The loop below includes length 0 and the full length.
        ASSERT_FALSE(bytes.empty()) << name;
        // Cut short anywhere, a file must still be read without breaking anything.
        for (size_t n = 0; n <= bytes.size(); ++n)
            ASSERT_EQ(korvane_fuzz::FuzzSrcFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), n), 0)
                << name << " cut at " << n;
    }
    SrcSetVerbosity(3);
}
