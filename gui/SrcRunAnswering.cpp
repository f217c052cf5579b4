/*
 * Runs a piece of work on a second thread while the calling thread keeps handling events, then
 * returns or rethrows once the work has ended.
 */
#include "SrcRunAnswering.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include <wx/app.h>
#include <wx/utils.h>

std::function<void()>& SrcRunAnsweringPrelude()
{
    static std::function<void()> prelude;
    return prelude;
}

void SrcRunAnswering(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    // Copied on the calling thread, so the worker does not read the shared static.
    const std::function<void()> prelude = SrcRunAnsweringPrelude();
    std::thread worker;
    try
    {
        worker = std::thread(
            [&work, &prelude, &done, &failure]
            {
                try
                {
                    if (prelude)
                        prelude();
                    work();
                }
                catch (...)
                {
                    failure = std::current_exception();
                }
                // Set last, after failure is stored, and also when the work threw; otherwise the
                // loops below would not end.
                done = true;
            });
    }
    catch (...)
    {
        // Without a thread the work runs here, without the prelude, and its exceptions go straight
        // to the caller.
        work();
        return;
    }
    // Work that ends within about 50 ms neither disables windows nor changes the cursor.
    const auto quick = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (!done && std::chrono::steady_clock::now() < quick)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done)
    {
        wxWindowDisabler disabled;
        wxBusyCursor busy;
        while (!done)
        {
            if (wxTheApp)
                wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
