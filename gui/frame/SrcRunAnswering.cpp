/*
 * Runs work on a second thread while the caller first sleeps in short steps, then serves events in
 * a nested loop until an atomic flag is set. The thread is joined before returning, because it
 * holds references to this function's locals.
 */
#include "SrcRunAnswering.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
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
                // Set after either outcome, since a throw that skipped it would leave the loop
                // below running forever.
                done = true;
            });
    }
    catch (...)
    {
        // Reached only when the thread did not start, as the worker catches its own exceptions.
        work();
        return;
    }
    const auto quick = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (!done && std::chrono::steady_clock::now() < quick)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Without an application object there are no events to serve, and the join below does the
    // waiting.
    if (!done && wxTheApp)
    {
        wxWindowDisabler disabled;
        wxBusyCursor busy;
        // A loop of its own rather than yields: the caller may itself run inside a yield, where
        // a second one serves nothing.
        wxGUIEventLoop loop;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER,
                  [&done, &loop](wxTimerEvent&)
                  {
                      if (done && loop.IsRunning())
                          loop.Exit();
                  });
        poll.Start(5);
        // Work that ends between this test and Run is noticed at the next 5 ms tick.
        if (!done)
            loop.Run();
        poll.Stop();
    }
    worker.join();
    // Read only after the join, when the worker can no longer write it.
    if (failure)
        std::rethrow_exception(failure);
}
