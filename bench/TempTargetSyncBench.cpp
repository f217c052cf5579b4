// What keeping a target whole costs per tiny file (9,644 bytes, a 0.05 s 44.1 kHz 16-bit mono
// WAV), on the file system of the folder given (default: a new folder under the build's bench
// folder, that is where targets usually go, not /tmp): a target kept through QDspTempTarget
// (file synced, renamed, folder synced), and by hand the same steps without the folder sync,
// with one folder sync for every 100 targets, and with no sync at all. Each case writes its
// own files into a folder of its own; "per_file_ms" is the median round of 200 files.
//
// Usage: TempTargetSyncBench [folder]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QDspTempTarget.h"

namespace
{
namespace fs = std::filesystem;

std::string g_base;
const int kFiles = 200;
const std::vector<char> kBytes(9644, 1);

enum Way
{
    Kept,         // QDspTempTarget: file and folder synced
    FileSyncOnly, // file synced, renamed
    FolderPer100, // file synced, renamed, one folder sync per 100 files
    NoSync        // written and renamed
};

bool WriteAll(int fd)
{
    return write(fd, kBytes.data(), kBytes.size()) == (ssize_t)kBytes.size();
}

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

// Seconds for kFiles targets written the given way into folder; negative on a failure.
double Round(const std::string& folder, Way way)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string final = folder + "/t" + std::to_string(i) + ".wav";
        if (way == Kept)
        {
            QDspTempTarget target;
            if (target.Create(final) != 0)
                return -1.0;
            const int fd = open(target.GetPath().c_str(), O_WRONLY | O_CLOEXEC);
            const bool written = fd >= 0 && WriteAll(fd);
            if (fd >= 0)
                close(fd);
            if (!written || target.Commit() != 0)
                return -1.0;
            continue;
        }
        const std::string temporary = folder + "/.t" + std::to_string(i) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || !WriteAll(fd) || (way != NoSync && fsync(fd) != 0))
            return -1.0;
        close(fd);
        if (rename(temporary.c_str(), final.c_str()) != 0)
            return -1.0;
        if (way == FolderPer100 && (i % 100 == 99 || i + 1 == kFiles))
            SyncFolder(folder);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Sync(benchmark::State& state)
{
    const Way way = (Way)state.range(0);
    const char* names[] = {"temp target (file + folder sync)", "file sync only", "folder sync per 100", "no sync"};
    state.SetLabel(names[way]);
    const std::string folder = g_base + "/case" + std::to_string((int)way);
    std::vector<double> rounds;
    for (auto _ : state)
    {
        const double seconds = Round(folder, way);
        if (seconds < 0)
        {
            state.SkipWithError("a file could not be written");
            return;
        }
        state.SetIterationTime(seconds);
        rounds.push_back(seconds);
    }
    fs::remove_all(folder);
    std::sort(rounds.begin(), rounds.end());
    state.counters["per_file_ms"] = 1000.0 * rounds[rounds.size() / 2] / kFiles;
    state.counters["min_per_file_ms"] = 1000.0 * rounds.front() / kFiles;
}

BENCHMARK(BM_Sync)->DenseRange(0, 3)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string pattern =
        (argc > 1 ? std::string(argv[1]) : std::string(KORVANE_DATA_DIR) + "/../..") + "/korvane_syncbench_XXXXXX";
    if (!mkdtemp(&pattern[0]))
    {
        std::fprintf(stderr, "cannot make a folder at %s\n", pattern.c_str());
        return 1;
    }
    g_base = pattern;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_base);
    return 0;
}
