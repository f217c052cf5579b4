#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FolderEntries.h"

#include "P2DTestSupport.h"
#include "P2PTestSupport.h"
#include "QDspRandomSeed.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionD2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"
#include "SrcJobFiles.h"
#include "SrcJobLimits.h"
#include "SrcJobMode.h"
#include "TempFolder.h"

// A header can ask for more channels than a job can be given: a few bytes declaring a
// thousand channels would otherwise commit gigabytes of converters and a thread per
// channel before a frame is read. Such a job is refused first, with a line that names its
// file and the count; the rest of the run goes on.
TEST(JobLimits, JobsWithTooManyChannelsAreRefusedBeforeAnythingIsBuilt)
{
    TempFolder dir;
    auto pcm = [&](const std::string& name, int channels)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(WritePcmFile(
            path, p2ptest::kFloatWav, 48000,
            std::vector<std::vector<double>>(static_cast<size_t>(channels), std::vector<double>(10, 0.25))));
        return path;
    };
    auto dsd = [&](const std::string& name, int channels)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(dsdtest::WriteDff(path, 2822400, channels,
                                      std::vector<unsigned char>(static_cast<size_t>(channels) * 16, 0x69)));
        return path;
    };
    const std::string mono = pcm("mono.wav", 1);
    const std::string mono2 = pcm("mono2.wav", 1);
    const std::string wide = pcm("wide.wav", 1024);
    const std::string half = pcm("half.wav", 40);
    const std::string half2 = pcm("half2.wav", 40);
    const std::string dsdMono = dsd("mono.dff", 1);
    const std::string dsdWide = dsd("wide.dff", 100);

    auto p2p = [&](const std::vector<std::string>& inputs, int batch, const std::string& out)
    {
        SrcConfigurationP2P config;
        EXPECT_TRUE(p2ptest::Configure(config, inputs, out, batch, p2ptest::kFloatWav, 96000));
        const p2ptest::RunResult run = p2ptest::RunP2P(config, 4096);
        return std::make_pair(run.jobsDone, run.out + run.err);
    };
    auto p2d = [&](const std::vector<std::string>& inputs, int batch, const std::string& out)
    {
        SrcConfigurationP2D config;
        EXPECT_TRUE(dsdtest::AddInputs(config, inputs, out, batch));
        EXPECT_EQ(config.Check(false), 0);
        const dsdtest::RunResult run = dsdtest::RunConversion<SrcConversionP2D>(config, 4096);
        return std::make_pair(run.jobsDone, run.out);
    };
    auto d2p = [&](const std::vector<std::string>& inputs, int batch, const std::string& out)
    {
        SrcConfigurationD2P config;
        EXPECT_TRUE(dsdtest::AddInputs(config, inputs, out, batch));
        config.EditTargetFormat().format = p2ptest::kFloatWav;
        config.EditTargetFormat().samplerate = 88200;
        EXPECT_EQ(config.Check(false), 0);
        const dsdtest::RunResult run = dsdtest::RunConversion<SrcConversionD2P>(config, 4096);
        return std::make_pair(run.jobsDone, run.out);
    };

    using Run = std::function<std::pair<int, std::string>(const std::vector<std::string>&, int, const std::string&)>;
    struct Case
    {
        const char* name;
        Run run;
        std::vector<std::string> inputs;
        int batch;
        int jobsDone;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"P2P, a 1024-channel header between mono files",
         p2p,
         {mono, wide, mono2},
         SRC_BATCH_NORMAL,
         2,
         "The job of \"" + wide + "\" has 1024 channels, more than the 256 this conversion takes."},
        {"P2D, a 1024-channel header",
         p2d,
         {wide, mono},
         SRC_BATCH_NORMAL,
         1,
         "The job of \"" + wide + "\" has 1024 channels, more than the 64 this conversion takes - aborting job."},
        {"P2D, two files that fit alone but not together",
         p2d,
         {half, half2},
         SRC_BATCH_INTERLEAVE_ALL,
         0,
         "The job of \"" + half + "\" has 80 channels, more than the 64 this conversion takes - aborting job."},
        {"P2D, split: every target has one channel, the job still has all",
         p2d,
         {wide},
         SRC_BATCH_SPLIT,
         0,
         "has 1024 channels, more than the 64"},
        {"D2P, a 100-channel header",
         d2p,
         {dsdWide, dsdMono},
         SRC_BATCH_NORMAL,
         1,
         "The job of \"" + dsdWide + "\" has 100 channels, more than the 64 this conversion takes."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = dir / ("out" + std::to_string(n++));
        const std::pair<int, std::string> run = c.run(c.inputs, c.batch, out);
        EXPECT_EQ(run.first, c.jobsDone) << run.second;
        EXPECT_EQ(p2ptest::Count(run.second, c.line), 1u) << run.second;
        // The refused job made no converter (each logs its latency) and no thread.
        EXPECT_EQ(p2ptest::Count(run.second, "SRC filter has a latency"), static_cast<size_t>(c.jobsDone))
            << run.second;
        EXPECT_EQ(p2ptest::Count(run.second, "Starting the thread"), 0u);
        size_t targets = 0;
        if (std::filesystem::exists(out))
            for (const auto& entry : std::filesystem::directory_iterator(out))
                targets += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(targets, static_cast<size_t>(c.jobsDone));
    }
}

// The most channels each conversion takes, at the bound and one past it.
TEST(JobLimits, TheBoundIsInclusive)
{
    const struct
    {
        int kind, most;
    } kinds[] = {{SRC_MODE_P2P, 256}, {SRC_MODE_P2D, 64}, {SRC_MODE_D2P, 64}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(SrcMaxJobChannels(k.kind), k.most);
        SrcJobFiles files;
        files.inputs = {"in.wav"};
        files.channels = k.most;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(SrcCheckJobLimits(SrcJobMode::Of(k.kind), files));
        files.channels = k.most + 1;
        EXPECT_FALSE(SrcCheckJobLimits(SrcJobMode::Of(k.kind), files));
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(p2ptest::Count(log, "The job of \"in.wav\" has " + std::to_string(k.most + 1) + " channels"), 1u)
            << log;
    }
}

// How many jobs fit side by side: never more than asked, never fewer than one, fewer for less
// room, more channels or longer blocks, and either limit (address space or memory) decides.
TEST(JobLimits, SideBySideWidthFollowsTheRoom)
{
    const uint64_t mib = 1024 * 1024;
    auto room = [&](uint64_t addressMib, uint64_t residentMib)
    {
        SrcMemoryRoom r;
        r.addressSpace = addressMib == 0 ? UINT64_MAX : addressMib * mib;
        r.resident = residentMib == 0 ? UINT64_MAX : residentMib * mib;
        return r;
    };
    const int block = 32896;
    for (int kind : {SRC_MODE_P2P, SRC_MODE_P2D, SRC_MODE_D2P})
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(SrcSideJobsWithinMemory(kind, 2, block, 15, room(0, 0)), 15);
        EXPECT_EQ(SrcSideJobsWithinMemory(kind, 2, block, 15, room(1, 1)), 1);
        EXPECT_EQ(SrcSideJobsWithinMemory(kind, 2, block, 15, room(0, 1)), 1);
        EXPECT_EQ(SrcSideJobsWithinMemory(kind, 2, block, 1, room(0, 0)), 1);
        const int half = SrcSideJobsWithinMemory(kind, 2, block, 64, room(256, 0));
        const int whole = SrcSideJobsWithinMemory(kind, 2, block, 64, room(1024, 0));
        EXPECT_GT(half, 1);
        EXPECT_GE(whole, 3 * half);
        EXPECT_LT(whole, 64);
        EXPECT_EQ(SrcSideJobsWithinMemory(kind, 2, block, 64, room(1024, 0)),
                  SrcSideJobsWithinMemory(kind, 2, block, 64, room(1024, 100000)));
        EXPECT_LT(SrcSideJobsWithinMemory(kind, 8, block, 64, room(1024, 0)), whole);
        EXPECT_LT(SrcSideJobsWithinMemory(kind, 2, 4 * block, 64, room(1024, 0)), whole);
        EXPECT_LT(SrcSideJobsWithinMemory(kind, 2, block, 64, room(0, 128)), whole);
    }
    // What this process may take is known and above nothing.
    const SrcMemoryRoom now = SrcCurrentMemoryRoom();
    EXPECT_GT(now.resident, 0u);
    EXPECT_GT(now.addressSpace, 0u);
}

// The room under the cgroups' limits, in a hierarchy made here: the least of the process's
// group and those above it, for version 2 (one unified line) and version 1 (the memory
// controller's line, other controllers left alone), with "max", missing files and usage above
// the limit.
TEST(JobLimits, CgroupRoomIsTheLeastOfTheGroupAndItsParents)
{
    const uint64_t mib = 1024 * 1024;
    struct Case
    {
        const char* name;
        const char* membership;                              // as /proc/self/cgroup
        std::vector<std::pair<std::string, uint64_t>> files; // under the root; UINT64_MAX writes "max"
        uint64_t room;
    };
    const Case cases[] = {
        {"v2, own limit",
         "0::/user/job\n",
         {{"user/job/memory.max", 512 * mib}, {"user/job/memory.current", 100 * mib}},
         412 * mib},
        {"v2, parent tighter",
         "0::/user/job\n",
         {{"user/job/memory.max", UINT64_MAX},
          {"user/job/memory.current", 100 * mib},
          {"user/memory.max", 300 * mib},
          {"user/memory.current", 250 * mib}},
         50 * mib},
        {"v2, no usage file", "0::/job\n", {{"job/memory.max", 64 * mib}}, 64 * mib},
        {"v2, usage above the limit", "0::/job\n", {{"job/memory.max", 64 * mib}, {"job/memory.current", 65 * mib}}, 0},
        {"v2, no limit anywhere", "0::/job\n", {{"job/memory.max", UINT64_MAX}, {"job/memory.current", 1}}, UINT64_MAX},
        {"v1, own limit",
         "5:cpu,cpuacct:/other\n4:memory:/job\n",
         {{"memory/job/memory.limit_in_bytes", 256 * mib},
          {"memory/job/memory.usage_in_bytes", 56 * mib},
          {"memory/other/memory.limit_in_bytes", 1}},
         200 * mib},
        {"v1, root limit",
         "4:memory:/a/b\n",
         {{"memory/memory.limit_in_bytes", 128 * mib}, {"memory/memory.usage_in_bytes", 28 * mib}},
         100 * mib},
        {"v1 memory beside a v2 line",
         "4:memory:/job\n0::/job\n",
         {{"memory/job/memory.limit_in_bytes", 256 * mib},
          {"memory/job/memory.usage_in_bytes", 56 * mib},
          {"job/memory.max", 150 * mib},
          {"job/memory.current", 50 * mib}},
         100 * mib},
        {"no memory line", "5:cpu:/job\n", {{"job/memory.max", 1}}, UINT64_MAX},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string root = dir.MakeDir("cgroup" + std::to_string(n++));
        for (const auto& [file, value] : c.files)
        {
            std::filesystem::create_directories(std::filesystem::path(root + "/" + file).parent_path());
            std::ofstream(root + "/" + file)
                << (value == UINT64_MAX ? std::string("max") : std::to_string(value)) << "\n";
        }
        std::ofstream(dir / "membership") << c.membership;
        EXPECT_EQ(SrcCgroupRoom(root, dir / "membership"), c.room);
    }
}

namespace
{
// Whether the process reserves most of its address space for itself: no address-space limit
// then leaves room for a run, so the limit cannot be tried.
bool ReservesAddressSpace()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

uint64_t MappedNow()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Runs run() in a child under an address-space limit of room bytes above what it maps (none
// for UINT64_MAX), so that no run leaves heaps behind for the next; the child's exit status,
// 1000 + the signal that ended it, or -1 when it did not end in a minute.
int StatusInChild(uint64_t room, const std::function<int()>& run)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        // The heap the parent's earlier tests left free would be room beyond the limit.
        malloc_trim(0);
        if (room != UINT64_MAX)
        {
            const rlim_t limit = static_cast<rlim_t>(MappedNow() + room);
            struct rlimit r = {limit, limit};
            setrlimit(RLIMIT_AS, &r);
        }
        SrcFitMallocToLimits();
        // Reproducible bits, no time stamps: the targets of two runs compare.
        QDspSetRegressionTestMode(true);
        _exit(run());
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}
} // namespace

// A batch of jobs side by side under an address-space limit from tight to roomy: the run
// always ends, with every job done (0) or some failed with a line (1), never a hang or a crash;
// what it keeps is whole (the bytes of a run without the limit) and no temporary file stays.
TEST(JobLimits, SideBySideBatchesEndCleanlyUnderAnAddressSpaceLimit)
{
    if (ReservesAddressSpace())
        GTEST_SKIP() << "the sanitizer's shadow memory takes any address-space limit at once";
    TempFolder dir;
    std::vector<std::string> pcm, dsd;
    for (int i = 0; i < 6; ++i)
    {
        pcm.push_back(dir / ("p" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(WritePcmFile(pcm.back(), p2ptest::kFloatWav, 44100,
                                 std::vector<std::vector<double>>(2, std::vector<double>(4410, 0.25 + 0.01 * i))));
        dsd.push_back(dir / ("d" + std::to_string(i) + ".dff"));
        ASSERT_TRUE(dsdtest::WriteDff(dsd.back(), 2822400, 2, std::vector<unsigned char>(2 * 2048, 0x69)));
    }
    const int jobs = 6;
    auto p2d = [&](const std::string& out)
    {
        SrcConfigurationP2D config;
        if (!dsdtest::AddInputs(config, pcm, out, SRC_BATCH_NORMAL) || config.Check(false) != 0)
            return 2;
        const dsdtest::RunResult run =
            dsdtest::RunConversion<SrcConversionP2D>(config, 32896, [](SrcConversionP2D& c) { c.SetSideJobs(6); });
        return run.allDone == 1 ? (run.jobsDone == jobs ? 0 : 1) : 3;
    };
    auto d2p = [&](const std::string& out)
    {
        SrcConfigurationD2P config;
        if (!dsdtest::AddInputs(config, dsd, out, SRC_BATCH_NORMAL))
            return 2;
        config.EditTargetFormat().format = p2ptest::kFloatWav;
        config.EditTargetFormat().samplerate = 88200;
        if (config.Check(false) != 0)
            return 2;
        const dsdtest::RunResult run =
            dsdtest::RunConversion<SrcConversionD2P>(config, 32896, [](SrcConversionD2P& c) { c.SetSideJobs(6); });
        return run.allDone == 1 ? (run.jobsDone == jobs ? 0 : 1) : 3;
    };
    const struct
    {
        const char* name;
        std::function<int(const std::string&)> run;
    } kinds[] = {{"P2D", p2d}, {"D2P", d2p}};
    const uint64_t mib = 1024 * 1024;
    int n = 0;
    std::set<int> statuses;
    for (const auto& kind : kinds)
    {
        const std::string whole = dir / (std::string(kind.name) + "-whole");
        ASSERT_EQ(StatusInChild(UINT64_MAX, [&] { return kind.run(whole); }), 0);
        const std::vector<std::string> wholeTargets = FolderEntries(whole);
        ASSERT_EQ(wholeTargets.size(), static_cast<size_t>(jobs));
        for (uint64_t room : {0 * mib, 8 * mib, 24 * mib, 96 * mib, 512 * mib})
        {
            SCOPED_TRACE(std::string(kind.name) + " with room " + std::to_string(room / mib) + " MiB");
            const std::string out = dir / ("out" + std::to_string(n++));
            const int status = StatusInChild(room, [&] { return kind.run(out); });
            EXPECT_TRUE(status == 0 || status == 1) << status;
            statuses.insert(status);
            for (const std::string& name : FolderEntries(out))
            {
                EXPECT_NE(name[0], '.') << name;
                if (name[0] != '.')
                {
                    EXPECT_TRUE(FileBytesWithoutComments(out + "/" + name) ==
                                FileBytesWithoutComments(whole + "/" + name))
                        << name;
                }
            }
        }
    }
    // The limits reach from failing jobs to a run that does them all.
    EXPECT_EQ(statuses, (std::set<int>{0, 1}));
}
