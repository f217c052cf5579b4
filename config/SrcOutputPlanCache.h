#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "SrcOutputPlan.h"

// The output plan of a configuration, made once per state of its inputs, groups and batch mode
// and kept under a lock, so that a conversion thread and the window may both ask. A copy starts
// without a plan: it belongs to one configuration only.
class SrcOutputPlanCache
{
public:
    // What a kept plan was made from: the version counts the changes of the inputs, and the
    // list's address and sizes are compared too, as a second guard.
    struct Key
    {
        int batchMode;
        uint64_t version;
        size_t inputs;
        size_t groups;
        const void* data;
        bool operator==(const Key& other) const
        {
            return batchMode == other.batchMode && version == other.version && inputs == other.inputs &&
                   groups == other.groups && data == other.data;
        }
    };

    SrcOutputPlanCache() {}
    SrcOutputPlanCache(const SrcOutputPlanCache&) {}
    SrcOutputPlanCache& operator=(const SrcOutputPlanCache&);

    // The plan kept for key, else the one made from inputs (records with GetChannels) and groups
    // (indices; members that name no input are left out); it holds until a call with another key.
    template <typename T>
    const SrcOutputPlan& Get(const Key& key, const std::vector<T>& inputs,
                             const std::vector<std::vector<size_t>>& groups)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_plan && m_key == key)
            return *m_plan;
        std::vector<int> channels;
        channels.reserve(inputs.size());
        for (const T& input : inputs)
            channels.push_back(input.GetChannels());
        return Make(key, channels, groups);
    }

private:
    const SrcOutputPlan& Make(const Key& key, const std::vector<int>& channels,
                              const std::vector<std::vector<size_t>>& groups);

    std::mutex m_lock;
    std::unique_ptr<SrcOutputPlan> m_plan;
    Key m_key = {};
};
