// A batch of files at once, the way a studio converts a session: the built program converts
// every file in one run (one process, its own scheduling of the machine), the peer is SoX run
// once per file over every processor by xargs -P (one process per core). Stereo 24-bit 96 kHz
// to 44.1 kHz 24-bit with TPDF dither, as 30 files of 30 s (the conversion dominates) and as
// 200 files of 3 s (per-file costs dominate). Each run is a process of its own, started
// alternately for the two sides; wall time and processor time (user + system of the process
// and everything it waited for, from wait4) are taken per run, and the minimum and median of
// each printed with the ratio Korvane / peer. The load average is printed before and after,
// since other work on the machine shows in the wall times.
//
// Usage: BatchPeerBench [runs] [path of the korvane program]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "PeerRunSupport.h"

namespace
{
using namespace peerbench;

struct Batch
{
    std::string name;
    int files;
    double seconds;
};

// False when a run failed: figures of a failing program mean nothing.
bool Measure(const Batch& b, const std::string& korvane, const std::string& folder, int runs)
{
    const std::string in = folder + "/" + b.name;
    const std::string out = in + "-out", peerOut = in + "-peer", list = in + ".list";
    mkdir(in.c_str(), 0755);
    mkdir(out.c_str(), 0755);
    mkdir(peerOut.c_str(), 0755);
    std::vector<std::string> ours = {korvane, "-V", "error", "-T", "-c",   "p2p", "-r",
                                     "44100", "-n", "24bit", "-d", "tpdf", "-t",  out};
    std::ofstream lines(list.c_str(), std::ios::trunc);
    for (int i = 0; i < b.files; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/take_%03d.wav", i);
        // Each file its own tones, so no two inputs are the same.
        const std::string path = bench::ToneWav(in + name, 96000, 2, b.seconds, 0.4, 440.0 + 7.0 * i, 110.0, 0.01);
        if (path.empty())
        {
            std::fprintf(stderr, "cannot write %s\n", (in + name).c_str());
            return false;
        }
        ours.push_back(path);
        lines << path << " -b 24 " << peerOut << name << " rate -v 44100 dither\n";
    }
    lines.close();
    const std::string cores = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<std::string> peer = {"xargs", "-P", cores, "-L", "1", "sox"};
    std::vector<Run> k, p;
    for (int i = 0; i < runs; ++i)
    {
        k.push_back(Spawn(ours));
        p.push_back(Spawn(peer, list));
        if (!k.back().ok || !p.back().ok)
        {
            std::printf("%-12s a run of %s failed\n", b.name.c_str(), k.back().ok ? "sox" : "korvane");
            return false;
        }
    }
    const Figures fk = Summarise(k), fp = Summarise(p);
    char label[16];
    std::snprintf(label, sizeof label, "%-12s", b.name.c_str());
    PrintComparison(label, "sox -P" + cores, fk, fp);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The program of the same build: its data folder is share/korvane beside app/.
    const std::string korvane = argc > 2 ? argv[2] : std::string(KORVANE_DATA_DIR) + "/../../app/korvane";
    const std::string folder = bench::Folder("batchpeer");
    if (folder.empty())
        return 1;
    // The program's settings live in the benchmark's folder, never the user's.
    setenv("HOME", folder.c_str(), 1);
    const Batch batches[] = {{"30x30s", 30, 30.0}, {"200x3s", 200, 3.0}};
    std::printf("%d runs per side; min/median seconds; load %s\n", runs, LoadAverage().c_str());
    bool ok = true;
    for (const Batch& b : batches)
        ok = Measure(b, korvane, folder, runs) && ok;
    std::printf("load %s\n", LoadAverage().c_str());
    return ok ? 0 : 1;
}
