#pragma once
#include <cstddef>
#include <vector>

// One output file of a run.
struct SrcPlannedOutput
{
    int number;        // output file number, from 0: the argument of GetTargetPath
    unsigned int job;  // the job that writes it
    size_t stem;       // the input (index into the input list) that names the file; the source the conflict lists show
    int channels;      // channels the file holds
    int splitChannel;  // Split: the channel of the stem input that the file holds, from 1; otherwise 0
    bool stripChannel; // the file of a multi-mono set: a channel part in the stem's name is cut
};

// One job: the inputs it reads, their channels one after another, and the files it writes.
struct SrcPlannedJob
{
    std::vector<size_t> inputs; // indices into the input list, in reading order
    std::vector<int> outputs;   // output file numbers, ascending
    int channels;               // of all inputs together
    int group;                  // Smart Interleave: the file group of the inputs (0: a file without partner); else -1
};

// How a batch mode turns the inputs into jobs and output files. A plain value, built in one
// place from the batch mode, the channel count of every input and the file groups; the job
// count, the target paths, the checks, the conflict lists, the summary and the conversions
// read it, so a batch mode is written down here only.
//
// Output files are numbered from 0: Normal one per input; Smart Interleave one per member
// of group 0, then one per further group; Interleave All one holding every input; Split one
// per channel of each input, in input order. Jobs: one per output file in Smart Interleave,
// one in Interleave All (also without inputs), otherwise one per input. A batch mode that is
// none of these is planned as Normal.
class SrcOutputPlan
{
public:
    SrcOutputPlan() {}
    // inputChannels: per input, in list order (a count below 1 gives no Split file).
    // groups: group 0 (inputs without partner), then one group per multi-mono set, each as
    // indices into the input list; no groups at all counts as an empty group 0.
    SrcOutputPlan(int batchMode, const std::vector<int>& inputChannels, const std::vector<std::vector<size_t>>& groups);

    unsigned int GetJobCount() const { return static_cast<unsigned int>(m_jobs.size()); }
    const std::vector<SrcPlannedJob>& GetJobs() const { return m_jobs; }
    // Every output file in number order: GetOutputs()[n].number is n.
    const std::vector<SrcPlannedOutput>& GetOutputs() const { return m_outputs; }
    // Null for a number that names no job or no output file (negative numbers included).
    const SrcPlannedJob* GetJob(unsigned int job) const;
    const SrcPlannedOutput* GetOutput(int number) const;

private:
    // Appends a job that reads inputs; without inputs it writes nothing, otherwise its files are
    // named after its first input: one per channel of it with split, else one with every channel.
    void AddJob(const std::vector<size_t>& inputs, const std::vector<int>& inputChannels, int group, bool split,
                bool stripChannel);

    std::vector<SrcPlannedJob> m_jobs;
    std::vector<SrcPlannedOutput> m_outputs;
};
