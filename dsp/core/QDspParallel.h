#pragma once
#include <cstdint>
#include <functional>

// Splits independent work of one call over a process-wide set of worker
// threads. The kernels give every output its own sums, so outputs computed on
// different threads carry the same bits as when one thread computes them all.
//
// QDspParallelFor runs fn(begin, end) over chunks covering items 0 to
// count - 1 and returns when all have run; the caller runs chunks too, so it
// never waits idle. cost is the work of one item (multiply-adds, say): chunks
// are made large enough to outweigh the hand-over, and work too small to
// split runs on the caller alone. Several threads may call at once; their
// chunks share the workers. fn must not call QDspParallelFor.
//
// Workers are started by the first call that can use them. When the system
// gives fewer threads than asked for, the calls run on the ones it gave (at
// worst on the caller alone) with the same results, and one warning says so.
void QDspParallelFor(uint32_t count, uint64_t cost, const std::function<void(uint32_t begin, uint32_t end)>& fn);

// For tests and benchmarks: at most this many threads (the caller included)
// run the chunks of a call from now on; 1 runs every call on its caller, 0
// restores the default of one per processor the process may run on. Gives the number in force.
unsigned QDspSetParallelThreads(unsigned threads);

// For tests: the least work (in cost units) a chunk handed to another thread carries from now
// on, so that small test cases split as large ones do; 0 restores the default. Gives the
// floor in force.
uint64_t QDspSetParallelChunkCost(uint64_t cost);

// For a thread whose work already has a core of its own (jobs side by side that fill the
// machine): on runs every later call of the calling thread on it alone, with the same
// results. Gives the setting before.
bool QDspSetParallelCallerOnly(bool on);

// Ends every worker and waits until each has ended; later calls start them
// again. For the end of a run and the program's exit, so that no worker
// outlives its users. Calls running meanwhile finish on their callers.
void QDspStopParallelThreads();

// Workers running now (for tests).
unsigned QDspParallelWorkerCount();

// Scratch doubles of the calling thread for one chunk, 64-byte aligned, at
// least count long, kept for the thread's next chunk; null when out of memory.
double* QDspChunkScratch(uint64_t count);
