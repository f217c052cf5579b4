/*
 * Holds malloc'd blocks in a shared array; the new handler gives one back to the heap so that
 * operator new tries again, and sets a thread-local flag that tells the thread its allocation
 * needed help.
 */
#include "SrcMemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace
{
const int kPieces = 8;
const size_t kPieceBytes = 4 * 1024 * 1024;
std::atomic<void*> thePieces[kPieces];
thread_local bool theReserveTaken = false;

void TakeReserve()
{
    for (std::atomic<void*>& piece : thePieces)
        if (void* held = piece.exchange(nullptr))
        {
            std::free(held);
            theReserveTaken = true;
            return;
        }
    throw std::bad_alloc();
}
} // namespace

void SrcArmMemoryReserve()
{
    static std::once_flag installed;
    std::call_once(installed, [] { std::set_new_handler(&TakeReserve); });
    for (std::atomic<void*>& piece : thePieces)
    {
        if (piece.load())
            continue;
        // malloc, not new: a failing new would call TakeReserve and drain the pieces being filled.
        void* held = std::malloc(kPieceBytes);
        if (!held)
            return; // still short: armed again later
        void* none = nullptr;
        if (!piece.compare_exchange_strong(none, held))
            std::free(held);
    }
}

bool SrcTakeReserveUse()
{
    const bool taken = theReserveTaken;
    theReserveTaken = false;
    return taken;
}
