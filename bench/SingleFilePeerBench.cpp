// One 60 s stereo file at a time, converted by the built program (the real executable, as a
// user runs it) and by a peer doing the same job: SoX for PCM to PCM, FFmpeg with SoXR for
// DSD to PCM. Each run is a process of its own, started alternately for the two sides so that
// the machine's load falls on both alike; wall time and processor time (user + system, from
// wait4) are taken per run, and the minimum and median of each printed with the ratio
// Korvane / peer. Every case runs on all processors and again pinned to processors 0 and 1
// (taskset). The load average is printed before and after, since other work on the machine
// shows in the wall times.
//
// Usage: SingleFilePeerBench [runs] [path of the korvane program]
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
#include <vector>

#include "BenchSupport.h"
#include "PeerRunSupport.h"

namespace
{
using namespace peerbench;

struct Case
{
    std::string name;
    std::vector<std::string> korvane;
    std::vector<std::string> peer;
    std::string peerName;
};

// False when a run failed: figures of a failing program mean nothing.
bool Measure(const Case& c, bool pinned, int runs)
{
    std::vector<Run> ours, theirs;
    for (int i = 0; i < runs; ++i)
    {
        ours.push_back(Spawn(Pinned(pinned, c.korvane)));
        theirs.push_back(Spawn(Pinned(pinned, c.peer)));
        if (!ours.back().ok || !theirs.back().ok)
        {
            std::printf("%-14s %s: a run of %s failed\n", c.name.c_str(), pinned ? "2 cores" : "all cores",
                        ours.back().ok ? c.peerName.c_str() : "korvane");
            return false;
        }
    }
    const Figures k = Summarise(ours), p = Summarise(theirs);
    char label[32];
    std::snprintf(label, sizeof label, "%-14s %-9s", c.name.c_str(), pinned ? "2 cores" : "all cores");
    PrintComparison(label, c.peerName, k, p);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // The program of the same build: its data folder is share/korvane beside app/.
    const std::string korvane = argc > 2 ? argv[2] : std::string(KORVANE_DATA_DIR) + "/../../app/korvane";
    const std::string folder = bench::Folder("singlefilepeer");
    if (folder.empty())
        return 1;
    // The program's settings live in the benchmark's folder, never the user's.
    setenv("HOME", folder.c_str(), 1);
    const std::string s96 = bench::ToneWav(folder + "/s96.wav", 96000, 2, 60.0, 0.4, 440.0, 110.0, 0.01);
    const std::string s44 = bench::ToneWav(folder + "/s44.wav", 44100, 2, 60.0, 0.4, 440.0, 110.0, 0.01);
    const std::string out = folder + "/out";
    const std::string dsdFolder = folder + "/dsd";
    mkdir(out.c_str(), 0755);
    mkdir(dsdFolder.c_str(), 0755);
    const std::string dff = dsdFolder + "/s96-p2d.dff";
    struct stat st;
    if (s96.empty() || s44.empty() ||
        (stat(dff.c_str(), &st) != 0 &&
         !Spawn({korvane, "-V", "error", "-T", "-c", "p2d", "-r", "2822400", "-f", "dff", "-t", dsdFolder, s96}).ok))
    {
        std::fprintf(stderr, "cannot make the inputs with %s\n", korvane.c_str());
        return 1;
    }
    const std::string peerOut = out + "/peer.wav";
    auto p2p = [&](const std::string& name, const std::string& in, const char* rate)
    {
        return Case{name,
                    {korvane, "-V", "error", "-T", "-c", "p2p", "-r", rate, "-n", "24bit", "-d", "tpdf", "-t", out, in},
                    {"sox", in, "-b", "24", peerOut, "rate", "-v", rate, "dither"},
                    "sox"};
    };
    const Case cases[] = {
        p2p("P2P 96>44.1", s96, "44100"),
        p2p("P2P 44.1>96", s44, "96000"),
        {"D2P 64>88.2",
         {korvane, "-V", "error", "-T", "-c", "d2p", "-r", "88200", "-n", "24bit", "-d", "tpdf", "-t", out, dff},
         {"ffmpeg", "-v", "error", "-y", "-i", dff, "-af", "aresample=resampler=soxr:precision=28", "-ar", "88200",
          "-c:a", "pcm_s24le", peerOut},
         "ffmpeg"},
    };
    std::printf("%d runs per side; min/median seconds; load %s\n", runs, LoadAverage().c_str());
    bool ok = true;
    for (const bool pinned : {false, true})
        for (const Case& c : cases)
            ok = Measure(c, pinned, runs) && ok;
    std::printf("load %s\n", LoadAverage().c_str());
    return ok ? 0 : 1;
}
