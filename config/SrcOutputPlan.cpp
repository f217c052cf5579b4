/*
 * Lays out jobs and output files once, in the constructor, which picks the inputs of each job by
 * batch mode and leaves the numbering to AddJob. Jobs and outputs refer to each other by their
 * positions in the two vectors, so entries may only be appended.
 */
#include "SrcOutputPlan.h"

#include <climits>

#include "SrcConfiguration.h"

SrcOutputPlan::SrcOutputPlan(int batchMode, const std::vector<int>& inputChannels,
                             const std::vector<std::vector<size_t>>& groups)
{
    const size_t count = inputChannels.size();
    switch (batchMode)
    {
    case SRC_BATCH_SMART_INTERLEAVE:
        for (size_t g = 0; g < groups.size(); ++g)
        {
            if (g > 0)
            {
                // A set becomes one job with one file, and the channel part of its stem name is
                // cut.
                AddJob(groups[g], inputChannels, static_cast<int>(g), false, true);
                continue;
            }
            for (size_t member : groups[0])
                if (member < count)
                    AddJob(std::vector<size_t>(1, member), inputChannels, 0, false, false);
        }
        break;
    case SRC_BATCH_INTERLEAVE_ALL:
    {
        std::vector<size_t> all;
        for (size_t i = 0; i < count; ++i)
            all.push_back(i);
        AddJob(all, inputChannels, -1, false, false);
        break;
    }
    default:
        for (size_t i = 0; i < count; ++i)
            AddJob(std::vector<size_t>(1, i), inputChannels, -1, batchMode == SRC_BATCH_SPLIT, false);
        break;
    }
}

void SrcOutputPlan::AddJob(const std::vector<size_t>& inputs, const std::vector<int>& inputChannels, int group,
                           bool split, bool stripChannel)
{
    SrcPlannedJob job;
    job.group = group;
    long long channels = 0;
    for (size_t input : inputs)
    {
        // An index outside the input list is dropped, so job.inputs[0] below is a valid index into
        // inputChannels.
        if (input >= inputChannels.size())
            continue;
        job.inputs.push_back(input);
        channels += inputChannels[input];
    }
    // The sum is formed in long long and capped, so large counts cannot overflow int.
    job.channels = channels > INT_MAX ? INT_MAX : static_cast<int>(channels);

    const unsigned int number = static_cast<unsigned int>(m_jobs.size());
    if (!job.inputs.empty())
    {
        const size_t stem = job.inputs[0];
        // Split inputs with 2 and 1 channels give outputs 0 and 1 for job 0 (splitChannel 1 and 2)
        // and output 2 for job 1 (splitChannel 1).
        const int files = split ? inputChannels[stem] : 1;
        for (int c = 0; c < files; ++c)
        {
            const int output = static_cast<int>(m_outputs.size());
            m_outputs.push_back({output, number, stem, split ? 1 : job.channels, split ? c + 1 : 0, stripChannel});
            job.outputs.push_back(output);
        }
    }
    // Appended even without outputs, at the index that number took from the size above.
    m_jobs.push_back(job);
}

const SrcPlannedJob* SrcOutputPlan::GetJob(unsigned int job) const
{
    return job < m_jobs.size() ? &m_jobs[job] : nullptr;
}

const SrcPlannedOutput* SrcOutputPlan::GetOutput(int number) const
{
    return number >= 0 && static_cast<size_t>(number) < m_outputs.size() ? &m_outputs[static_cast<size_t>(number)]
                                                                         : nullptr;
}
