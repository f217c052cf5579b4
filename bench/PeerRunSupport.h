#pragma once
// Runs of whole programs for the benchmarks that compare the built program with a peer: each
// run a process of its own, its wall time and its processor time (user + system of it and of
// everything it waited for, from wait4), and the minimum and median over runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace peerbench
{

struct Run
{
    bool ok = false;
    double wall = 0.0;
    double cpu = 0.0;
};

// Starts args (args[0] looked up on the PATH) with its standard output, and with quietErrors
// its errors too, going to /dev/null, so the benchmark's table stays readable; input, when
// given, is its standard input. 0 when it cannot start.
inline pid_t Start(const std::vector<std::string>& args, bool quietErrors, const std::string& input = std::string())
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// Runs args to its end, its output discarded; input, when given, is its standard input.
inline Run Spawn(const std::vector<std::string>& args, const std::string& input = std::string())
{
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = Start(args, true, input);
    if (pid == 0)
        return r;
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu =
        usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

struct Figures
{
    double minWall, medianWall, minCpu, medianCpu;
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline Figures Summarise(const std::vector<Run>& runs)
{
    std::vector<double> wall, cpu;
    for (const Run& r : runs)
    {
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
    }
    return {*std::min_element(wall.begin(), wall.end()), Median(wall), *std::min_element(cpu.begin(), cpu.end()),
            Median(cpu)};
}

inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// args run on processors 0 and 1 only, when pinned.
inline std::vector<std::string> Pinned(bool pinned, std::vector<std::string> args)
{
    if (pinned)
        args.insert(args.begin(), {"taskset", "-c", "0,1"});
    return args;
}

// One line of a comparison: min/median wall and processor time of both sides, and the ratios of
// the minima (Korvane / peer).
inline void PrintComparison(const std::string& label, const std::string& peer, const Figures& k, const Figures& p)
{
    std::printf(
        "%s korvane wall %.3f/%.3f cpu %.3f/%.3f | %-6s wall %.3f/%.3f cpu %.3f/%.3f | ratio wall %.2f cpu %.2f\n",
        label.c_str(), k.minWall, k.medianWall, k.minCpu, k.medianCpu, peer.c_str(), p.minWall, p.medianWall, p.minCpu,
        p.medianCpu, k.minWall / p.minWall, k.minCpu / p.minCpu);
    std::fflush(stdout);
}

} // namespace peerbench
