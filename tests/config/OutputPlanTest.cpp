#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SrcConfiguration.h"
#include "SrcOutputPlan.h"

namespace
{
// One line per job: "inputs>outputs" with each output as stem:channels[.split][s], s for a cut
// channel part, and the job's group after "@" in Smart Interleave.
std::vector<std::string> Lines(const SrcOutputPlan& plan)
{
    std::vector<std::string> lines;
    for (unsigned int j = 0; j < plan.GetJobCount(); ++j)
    {
        const SrcPlannedJob& job = plan.GetJobs()[j];
        std::string line;
        for (size_t input : job.inputs)
            line += std::to_string(input);
        line += ">";
        for (int number : job.outputs)
        {
            const SrcPlannedOutput* output = plan.GetOutput(number);
            EXPECT_NE(output, nullptr);
            if (!output)
                continue;
            EXPECT_EQ(output->number, number);
            EXPECT_EQ(output->job, j);
            line += " " + std::to_string(output->stem) + ":" + std::to_string(output->channels);
            if (output->splitChannel)
                line += "." + std::to_string(output->splitChannel);
            if (output->stripChannel)
                line += "s";
        }
        if (job.group >= 0)
            line += " @" + std::to_string(job.group);
        lines.push_back(line);
    }
    return lines;
}
} // namespace

// Inputs 0 and 1 form a set, 2 is stereo and alone, 3 and 4 another set; inputs 2 and 5 are group 0.
TEST(OutputPlan, JobsOutputsChannelsAndStemsPerBatchMode)
{
    const std::vector<int> channels = {1, 1, 2, 1, 1, 3};
    const std::vector<std::vector<size_t>> groups = {{2, 5}, {0, 1}, {3, 4}};
    struct
    {
        int mode;
        std::vector<std::string> jobs;
    } table[] = {
        {SRC_BATCH_NORMAL, {"0> 0:1", "1> 1:1", "2> 2:2", "3> 3:1", "4> 4:1", "5> 5:3"}},
        {SRC_BATCH_SMART_INTERLEAVE, {"2> 2:2 @0", "5> 5:3 @0", "01> 0:2s @1", "34> 3:2s @2"}},
        {SRC_BATCH_INTERLEAVE_ALL, {"012345> 0:9"}},
        {SRC_BATCH_SPLIT, {"0> 0:1.1", "1> 1:1.1", "2> 2:1.1 2:1.2", "3> 3:1.1", "4> 4:1.1", "5> 5:1.1 5:1.2 5:1.3"}},
        {7, {"0> 0:1", "1> 1:1", "2> 2:2", "3> 3:1", "4> 4:1", "5> 5:3"}}, // unknown: as Normal
    };
    for (const auto& e : table)
    {
        const SrcOutputPlan plan(e.mode, channels, groups);
        EXPECT_EQ(Lines(plan), e.jobs) << e.mode;
        int files = 0;
        for (const SrcPlannedJob& job : plan.GetJobs())
            files += static_cast<int>(job.outputs.size());
        EXPECT_EQ(plan.GetOutputs().size(), static_cast<size_t>(files)) << e.mode;
        EXPECT_EQ(plan.GetOutput(files), nullptr) << e.mode;
        EXPECT_EQ(plan.GetOutput(-1), nullptr) << e.mode;
        EXPECT_EQ(plan.GetJob(plan.GetJobCount()), nullptr) << e.mode;
    }
}

TEST(OutputPlan, EmptyInputsAndGroups)
{
    // Interleave All always has its one job; without inputs it writes nothing.
    const SrcOutputPlan all(SRC_BATCH_INTERLEAVE_ALL, {}, {});
    EXPECT_EQ(Lines(all), (std::vector<std::string>{">"}));
    EXPECT_TRUE(all.GetOutputs().empty());
    for (int mode : {SRC_BATCH_NORMAL, SRC_BATCH_SMART_INTERLEAVE, SRC_BATCH_SPLIT})
    {
        EXPECT_EQ(SrcOutputPlan(mode, {}, {}).GetJobCount(), 0u) << mode;
        EXPECT_EQ(SrcOutputPlan(mode, {}, {{}}).GetJobCount(), 0u) << mode;
    }
    // A Split input without channels still is a job, with no file; numbering goes on after it.
    EXPECT_EQ(Lines(SrcOutputPlan(SRC_BATCH_SPLIT, {0, 2}, {{0, 1}})),
              (std::vector<std::string>{"0>", "1> 1:1.1 1:1.2"}));
    // Indices beyond the inputs are dropped, so the plan never names a missing input.
    EXPECT_EQ(Lines(SrcOutputPlan(SRC_BATCH_SMART_INTERLEAVE, {1, 1}, {{7}, {0, 1, 9}})),
              (std::vector<std::string>{"01> 0:2s @1"}));
}
