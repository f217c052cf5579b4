/*
 * Keeps a locked, process-wide list of temporary paths, so that one call can unlink whatever their
 * owners have neither committed nor discarded.
 */
#include "QDspPendingTargets.h"

#include <unistd.h>

#include <mutex>
#include <set>

namespace
{
// Never destroyed: a thread that ends the process may still use it while statics go.
struct Pending
{
    std::mutex lock;
    // A multiset, so a path noted twice stays listed until it is forgotten twice.
    std::multiset<std::string> paths;
};

Pending& ThePending()
{
    static Pending* pending = new Pending;
    return *pending;
}
} // namespace

void QDspNotePendingTarget(const std::string& path)
{
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> guard(pending.lock);
    try
    {
        pending.paths.insert(path);
    }
    catch (...)
    {
    }
}

void QDspForgetPendingTarget(const std::string& path)
{
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> guard(pending.lock);
    const auto found = pending.paths.find(path);
    // Erasing by iterator drops one entry; erasing by value would drop every equal path.
    if (found != pending.paths.end())
        pending.paths.erase(found);
}

void QDspRemovePendingTargets()
{
    Pending& pending = ThePending();
    std::lock_guard<std::mutex> guard(pending.lock);
    for (const std::string& path : pending.paths)
        unlink(path.c_str());
    pending.paths.clear();
}
