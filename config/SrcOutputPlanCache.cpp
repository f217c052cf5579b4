#include "SrcOutputPlanCache.h"

SrcOutputPlanCache& SrcOutputPlanCache::operator=(const SrcOutputPlanCache&)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_plan.reset();
    return *this;
}

const SrcOutputPlan& SrcOutputPlanCache::Make(const Key& key, const std::vector<int>& channels,
                                              const std::vector<std::vector<size_t>>& groups)
{
    // A group member that names no input is left out rather than read past the list.
    std::vector<std::vector<size_t>> valid;
    valid.reserve(groups.size());
    for (const std::vector<size_t>& group : groups)
    {
        valid.emplace_back();
        for (size_t member : group)
            if (member < channels.size())
                valid.back().push_back(member);
    }
    m_plan.reset(new SrcOutputPlan(key.batchMode, channels, valid));
    m_key = key;
    return *m_plan;
}
