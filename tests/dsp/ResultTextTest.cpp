/*
 * Pins the result codes of the source, the sink and the modulator to fixed numbers and checks that
 * their texts are distinct. The single test passes a static text function and a table of constants
 * with their numbers to a shared checker, which also probes one code on either side of the table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QDspInterpolDs.h"
#include "QDspSink.h"
#include "QDspSource.h"

namespace
{
struct Code
{
    int value;
    int number; // what callers and log lines rely on: never renumbered
};

// Every code has a text of its own; any other code is unknown, with its number.
void ExpectTexts(const char* what, std::string (*text)(int), const std::vector<Code>& codes)
{
    std::set<std::string> seen;
    for (const Code& c : codes)
    {
        EXPECT_EQ(c.value, c.number) << what;
        const std::string t = text(c.value);
        EXPECT_EQ(t.find("Unknown error"), std::string::npos) << what << " " << c.value << ": " << t;
        EXPECT_TRUE(seen.insert(t).second) << what << " " << c.value << " repeats " << t;
    }
    // The tables count up from 0 without gaps, so the size is the first code past the end: the
    // source's 8 rows ask for code 8 and expect "Unknown error (8).". A new code 8 with a text of
    // its own fails here until its row is added.
    EXPECT_EQ(text(static_cast<int>(codes.size())), "Unknown error (" + std::to_string(codes.size()) + ").") << what;
    EXPECT_EQ(text(-1), "Unknown error (-1).") << what;
}
} // namespace

TEST(ResultTexts, EveryCodeOfSourceSinkAndModulatorHasItsText)
{
    ExpectTexts("source", &QDspSource::GetErrorText,
                {{QDspSource::OPEN_OK, 0},
                 {QDspSource::OPEN_FAILED, 1},
                 {QDspSource::OPEN_ROUTING_SIZE, 2},
                 {QDspSource::OPEN_ROUTING_RANGE, 3},
                 {QDspSource::OPEN_NO_PATHS, 4},
                 {QDspSource::OPEN_RATE_MISMATCH, 5},
                 {QDspSource::OPEN_BAD_BLOCK_SIZE, 6},
                 {QDspSource::OPEN_NO_MEMORY, 7}});
    ExpectTexts("sink", &QDspSink::GetErrorText,
                {{QDspSink::OPEN_OK, 0},
                 {QDspSink::OPEN_QUANTIZER_RATE, 1},
                 {QDspSink::OPEN_QUANTIZER_TYPE, 2},
                 {QDspSink::OPEN_COUNT_MISMATCH, 3},
                 {QDspSink::OPEN_CREATE_FAILED, 4},
                 {QDspSink::OPEN_NO_WRITER, 5},
                 {QDspSink::OPEN_BAD_BLOCK_SIZE, 6},
                 {QDspSink::OPEN_NO_MEMORY, 7}});
    ExpectTexts(
        "modulator", &QDspInterpolDs::GetErrorText,
        {{QDSP_DS_OK, 0}, {QDSP_DS_BAD_RATE, 1}, {QDSP_DS_BAD_TYPE, 2}, {QDSP_DS_ROW_RATE, 3}, {QDSP_DS_NO_MEMORY, 4}});
}
