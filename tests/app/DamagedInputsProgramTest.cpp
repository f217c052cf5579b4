// Damaged inputs through the built program: small valid files made here are mutated by a fixed,
// seeded set of byte flips, truncations, bad chunk sizes and duplicated chunks, and each mutant is
// converted by a separate run. A run may refuse its input; it may not crash, hang, trip a
// sanitizer, touch its input, end with success beside a broken target, or end with failure and
// leave a target under its final name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandLineTestSupport.h"
#include "PcmFile.h"
#include "TempFolder.h"

extern char** environ;

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using Bytes = std::vector<unsigned char>;

Bytes Load(const std::string& path)
{
    const std::string s = cltest::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

bool Store(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

uint64_t Get(const Bytes& b, size_t at, int width, bool big)
{
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
    {
        const uint64_t byte = b[at + static_cast<size_t>(i)];
        v |= big ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
    }
    return v;
}

void Put(Bytes& b, size_t at, int width, bool big, uint64_t v)
{
    for (int i = 0; i < width; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(big ? v >> (8 * (width - 1 - i)) : v >> (8 * i));
}

void Append(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}
void AppendBe(Bytes& b, int width, uint64_t v)
{
    b.resize(b.size() + static_cast<size_t>(width));
    Put(b, b.size() - static_cast<size_t>(width), width, true, v);
}

// The three container layouts: RIFF/RF64 little-endian with 32-bit sizes, AIFF big-endian with
// 32-bit sizes, DSDIFF big-endian with 64-bit sizes; all pad chunks to even lengths.
struct Layout
{
    bool big;
    int width;
};

Layout LayoutOf(const Bytes& b)
{
    if (b.size() >= 4 && std::memcmp(b.data(), "FRM8", 4) == 0)
        return {true, 8};
    if (b.size() >= 4 && std::memcmp(b.data(), "FORM", 4) == 0)
        return {true, 4};
    return {false, 4};
}

struct Chunk
{
    std::string id;
    size_t header = 0;  // where the id starts
    size_t payload = 0; // where the contents start
    uint64_t size = 0;  // as the header says
    int depth = 0;      // 1 for a chunk inside the DSDIFF property chunk
};

// The chunks of a file as its headers tell them, the container itself first; walking stops at
// the first header that does not fit.
std::vector<Chunk> Walk(const Bytes& b)
{
    std::vector<Chunk> chunks;
    const Layout l = LayoutOf(b);
    const size_t head = 4 + static_cast<size_t>(l.width);
    if (b.size() < head + 4)
        return chunks;
    chunks.push_back({std::string(b.begin(), b.begin() + 4), 0, head, Get(b, 4, l.width, l.big), 0});
    const auto walk = [&](size_t at, size_t end, int depth, auto& self) -> void
    {
        while (at + head <= end)
        {
            Chunk c{std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4), at,
                    at + head, Get(b, at + 4, l.width, l.big), depth};
            chunks.push_back(c);
            if (depth == 0 && c.id == "PROP" && c.payload + 4 <= end)
                self(c.payload + 4, std::min<uint64_t>(end, c.payload + c.size), 1, self);
            if (c.size > end - c.payload)
                return;
            at = c.payload + c.size + (c.size & 1);
        }
    };
    walk(head + 4, b.size(), 0, walk);
    return chunks;
}

// A fixed set of mutants of one file: every chunk's size set to 0, to all ones and to just past
// the end, every chunk duplicated in place, cuts at and inside headers, and seeded byte flips,
// most of them in the headers where they change what a reader decides.
std::vector<std::pair<std::string, Bytes>> Mutants(const Bytes& original, unsigned seed, int flips)
{
    std::vector<std::pair<std::string, Bytes>> out;
    const Layout l = LayoutOf(original);
    const std::vector<Chunk> chunks = Walk(original);
    size_t headerEnd = std::min<size_t>(original.size(), 64);
    for (const Chunk& c : chunks)
    {
        const uint64_t allOnes = l.width == 8 ? ~0ull : 0xFFFFFFFFull;
        const uint64_t pastEnd = original.size() - c.payload + 1;
        for (const auto& size :
             {std::make_pair("0", uint64_t{0}), std::make_pair("ones", allOnes), std::make_pair("past-end", pastEnd)})
        {
            Bytes m = original;
            Put(m, c.header + 4, l.width, l.big, size.second);
            out.emplace_back(c.id + " size " + size.first, m);
        }
        if (&c != &chunks.front())
        {
            if (c.id == "data" || c.id == "SSND" || c.id == "DSD ")
                headerEnd = std::max(headerEnd, c.payload);
            else
                headerEnd = std::max<size_t>(headerEnd, std::min<uint64_t>(original.size(), c.payload + c.size));
            if (c.payload + c.size <= original.size())
            {
                // The copy goes right after the chunk; the sizes of what holds it grow with it.
                const size_t end = c.payload + c.size + (c.size & 1);
                Bytes m = original;
                m.insert(m.begin() + static_cast<long>(end), original.begin() + static_cast<long>(c.header),
                         original.begin() + static_cast<long>(end));
                const uint64_t grown = end - c.header;
                Put(m, 4, l.width, l.big, chunks.front().size + grown);
                if (c.depth == 1)
                    for (const Chunk& p : chunks)
                        if (p.id == "PROP" && p.depth == 0)
                            Put(m, p.header + 4, l.width, l.big, p.size + grown);
                out.emplace_back(c.id + " twice", m);
            }
            for (size_t cut : {c.header, c.header + 6, c.payload + 1})
                if (cut < original.size())
                    out.emplace_back(c.id + " cut at " + std::to_string(cut),
                                     Bytes(original.begin(), original.begin() + static_cast<long>(cut)));
        }
    }
    std::mt19937 rng(seed);
    for (int i = 0; i < flips; ++i)
    {
        Bytes m = original;
        std::ostringstream name;
        name << "flips";
        const int count = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < count; ++k)
        {
            const size_t span = rng() % 4 == 0 ? m.size() : headerEnd;
            const size_t at = rng() % span;
            const unsigned char mask = static_cast<unsigned char>(1 + rng() % 255);
            m[at] ^= mask;
            name << " " << at << "^" << static_cast<int>(mask);
        }
        out.emplace_back(name.str(), m);
    }
    return out;
}

// The signal of the PCM inputs: two quiet tones, one per channel.
std::vector<std::vector<double>> Tones(int rate, int frames, int channels)
{
    std::vector<std::vector<double>> c(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames)));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            c[static_cast<size_t>(ch)][static_cast<size_t>(i)] =
                0.3 * std::sin(2.0 * M_PI * (500.0 + 250.0 * ch) * i / rate);
    return c;
}

// A stereo WAV with an ID3 tag in an "id3 " chunk after the samples.
bool WriteWavWithId3(const std::string& path)
{
    if (!WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, Tones(48000, 2400, 2)))
        return false;
    Bytes b = Load(path);
    Bytes frame;
    Append(frame, "TIT2");
    const std::string title = std::string(1, '\0') + "Damaged take";
    AppendBe(frame, 4, title.size());
    AppendBe(frame, 2, 0);
    Append(frame, title);
    Bytes tag;
    Append(tag, "ID3");
    tag.push_back(3);
    tag.push_back(0);
    tag.push_back(0);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<unsigned char>((frame.size() >> shift) & 0x7F));
    tag.insert(tag.end(), frame.begin(), frame.end());
    if (tag.size() & 1)
        tag.push_back(0);
    Append(b, "id3 ");
    b.resize(b.size() + 4);
    Put(b, b.size() - 4, 4, false, tag.size());
    b.insert(b.end(), tag.begin(), tag.end());
    Put(b, 4, 4, false, b.size() - 8);
    return Store(path, b);
}

// A three-channel DSDIFF with a comment chunk and channel names of its own.
bool WriteDsdiffWithComment(const std::string& path)
{
    const auto chunk = [](const std::string& id, const Bytes& body)
    {
        Bytes c;
        Append(c, id);
        AppendBe(c, 8, body.size());
        c.insert(c.end(), body.begin(), body.end());
        if (body.size() & 1)
            c.push_back(0);
        return c;
    };
    Bytes fs, chnl, cmpr, prop, comt, dsd, fver;
    AppendBe(fver, 4, 0x01050000);
    AppendBe(fs, 4, 2822400);
    AppendBe(chnl, 2, 3);
    Append(chnl, "C000C001LFE ");
    Append(cmpr, "DSD ");
    cmpr.push_back(14);
    Append(cmpr, "not compressed");
    cmpr.push_back(0);
    Append(prop, "SND ");
    for (const Bytes& c : {chunk("FS  ", fs), chunk("CHNL", chnl), chunk("CMPR", cmpr)})
        prop.insert(prop.end(), c.begin(), c.end());
    const std::string text = "Damaged take, first pass";
    AppendBe(comt, 2, 1);
    AppendBe(comt, 2, 2026);
    comt.push_back(12);
    comt.push_back(31);
    comt.push_back(23);
    comt.push_back(59);
    AppendBe(comt, 2, 0);
    AppendBe(comt, 2, 0);
    AppendBe(comt, 4, text.size());
    Append(comt, text);
    // Idle pattern with a slow wobble: valid 1-bit data, quiet.
    for (int i = 0; i < 3 * 7056; ++i)
        dsd.push_back(static_cast<unsigned char>((i / 300) % 2 ? 0x69 : 0x96));
    Bytes body;
    Append(body, "DSD ");
    for (const Bytes& c : {chunk("FVER", fver), chunk("PROP", prop), chunk("COMT", comt), chunk("DSD ", dsd)})
        body.insert(body.end(), c.begin(), c.end());
    Bytes file;
    Append(file, "FRM8");
    AppendBe(file, 8, body.size());
    file.insert(file.end(), body.begin(), body.end());
    return Store(path, file);
}

// What an input holds as this test reads it; ok false for one that does not read.
struct Held
{
    bool ok = false;
    double rate = 0;
    int64_t frames = 0;
    int channels = 0;
};

Held ReadPcm(const std::string& path)
{
    Held h;
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return h;
    sf_close(f);
    h.ok = info.samplerate > 0 && info.channels > 0;
    h.rate = info.samplerate;
    h.frames = info.frames;
    h.channels = info.channels;
    return h;
}

// A DSDIFF file: the frames its sound data chunk holds, cut to what the file has.
Held ReadDsdiff(const Bytes& b)
{
    Held h;
    bool sound = false;
    const std::vector<Chunk> chunks = Walk(b);
    if (chunks.empty() || chunks[0].id != "FRM8")
        return h;
    for (const Chunk& c : chunks)
    {
        if (c.depth == 1 && c.id == "FS  " && c.size >= 4 && c.payload + 4 <= b.size())
            h.rate = static_cast<double>(Get(b, c.payload, 4, true));
        if (c.depth == 1 && c.id == "CHNL" && c.size >= 2 && c.payload + 2 <= b.size())
            h.channels = static_cast<int>(Get(b, c.payload, 2, true));
        if (c.depth == 0 && c.id == "DSD ")
            sound = true, h.frames = static_cast<int64_t>(std::min<uint64_t>(c.size, b.size() - c.payload));
    }
    h.ok = sound && h.rate > 0 && h.channels > 0;
    if (h.ok)
        h.frames = h.frames / h.channels * 8; // 1-bit samples per channel in whole bytes
    return h;
}

// The length a target is cut to: the input at the new rate plus twice the resampler's latency,
// the input counted with its silent padding when padded; both numbers as the run logged them.
double Expected(const Held& in, double rate, const std::string& log, bool padded)
{
    double latency = 0, padding = 0;
    const std::string line = "SRC filter has a latency of ";
    const size_t at = log.find(line);
    if (at != std::string::npos)
        std::sscanf(log.c_str() + at + line.size(), "%lf output samples which is compensated by %lf", &latency,
                    &padding);
    return std::floor((static_cast<double>(in.frames) + (padded ? padding : 0.0)) * rate / in.rate + 2.0 * latency);
}

// Why a target is not whole, or empty when it is. A WAV target's chunks fill the file exactly,
// libsndfile reads the frames its data chunk holds, and that is the input's length at the new rate.
std::string BrokenWav(const std::string& path, const Held& in, double rate, const std::string& log, bool padded)
{
    const Bytes b = Load(path);
    const std::vector<Chunk> chunks = Walk(b);
    if (chunks.empty() || chunks[0].id != "RIFF" || chunks[0].size + 8 != b.size())
        return "RIFF size " + (chunks.empty() ? std::string("missing") : std::to_string(chunks[0].size)) +
               " disagrees with the file size " + std::to_string(b.size());
    uint64_t data = 0, blockAlign = 0, end = 12;
    int fmt = 0, datas = 0;
    for (size_t i = 1; i < chunks.size(); ++i)
    {
        const Chunk& c = chunks[i];
        if (c.header != end)
            return "chunks do not follow each other at " + std::to_string(c.header);
        end = c.payload + c.size + (c.size & 1);
        if (c.id == "fmt " && c.size >= 16)
            ++fmt, blockAlign = Get(b, c.payload + 12, 2, false);
        if (c.id == "data")
            ++datas, data = c.size;
    }
    if (end != b.size())
        return "chunks end at " + std::to_string(end) + " in a file of " + std::to_string(b.size());
    if (fmt != 1 || datas != 1 || blockAlign == 0 || data % blockAlign != 0)
        return "no single format and data chunk of whole frames";
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return "libsndfile refuses it";
    std::vector<double> all(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_double(f, all.data(), info.frames);
    sf_close(f);
    if (info.frames != static_cast<sf_count_t>(data / blockAlign) || read != info.frames)
        return "reads " + std::to_string(read) + " frames of " + std::to_string(data / blockAlign);
    if (!in.ok)
        return "made from an input that does not read";
    const double expected = Expected(in, rate, log, padded);
    if (std::fabs(static_cast<double>(info.frames) - expected) > 1.0)
        return std::to_string(info.frames) + " frames where the input makes " + std::to_string(expected);
    return "";
}

// A DSDIFF target's chunks fill the file exactly and its sound data is whole frames of the
// input's length at the new rate.
std::string BrokenDsdiff(const std::string& path, const Held& in, double rate, const std::string& log)
{
    const Bytes b = Load(path);
    const std::vector<Chunk> chunks = Walk(b);
    if (chunks.empty() || chunks[0].id != "FRM8" || chunks[0].size + 12 != b.size())
        return "FRM8 size " + (chunks.empty() ? std::string("missing") : std::to_string(chunks[0].size)) +
               " disagrees with the file size " + std::to_string(b.size());
    uint64_t end = 16, dsd = 0;
    int dsds = 0;
    const Held held = ReadDsdiff(b);
    for (size_t i = 1; i < chunks.size(); ++i)
    {
        const Chunk& c = chunks[i];
        if (c.depth != 0)
            continue;
        if (c.header != end)
            return "chunks do not follow each other at " + std::to_string(c.header);
        end = c.payload + c.size + (c.size & 1);
        if (c.id == "DSD ")
            ++dsds, dsd = c.size;
    }
    if (end != b.size())
        return "chunks end at " + std::to_string(end) + " in a file of " + std::to_string(b.size());
    if (dsds != 1 || held.channels <= 0 || dsd % static_cast<uint64_t>(held.channels) != 0 || held.rate != rate)
        return "no single sound data chunk of whole frames at the rate asked for";
    if (!in.ok)
        return "made from an input that does not read";
    const double expected = Expected(in, rate, log, true);
    const double made = static_cast<double>(dsd / static_cast<uint64_t>(held.channels)) * 8.0;
    // Whole bytes of 1-bit samples, and the modulator's blocks.
    if (std::fabs(made - expected) > 8.0 + expected * 0.01)
        return std::to_string(made) + " samples where the input makes " + std::to_string(expected);
    return "";
}

struct Outcome
{
    int exit = -1;  // the exit status, or -1
    int signal = 0; // the signal that ended it
    bool hung = false;
    std::string err;
};

// Runs the program in dir with HOME there and no display, killed after the time-out.
Outcome RunWithTimeout(const std::vector<std::string>& args, const std::string& dir, std::chrono::seconds timeout)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) && std::strncmp(*e, "HOME=", 5))
            env.push_back(*e);
    env.push_back("HOME=" + dir);
    std::vector<std::string> argv = {KORVANE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawArgs, rawEnv;
    for (std::string& a : argv)
        rawArgs.push_back(&a[0]);
    rawArgs.push_back(nullptr);
    for (std::string& e : env)
        rawEnv.push_back(&e[0]);
    rawEnv.push_back(nullptr);
    const std::string errPath = dir + "/.stderr";
    Outcome run;
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Only calls that are safe between fork and exec in a threaded process.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(dir.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(127);
        execve(rawArgs[0], rawArgs.data(), rawEnv.data());
        _exit(127);
    }
    if (pid < 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            run.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        run.exit = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.err = cltest::ReadFile(errPath);
    return run;
}

struct Input
{
    std::string name; // file name in the fixture folder
    bool dsd;
};

struct Case
{
    const Input* input;
    std::string what;
    Bytes bytes;
    std::string mode; // p2p, p2d or d2p
};
} // namespace

TEST(DamagedInputsProgram, NoCrashNoHangAndNoSuccessWithABrokenTarget)
{
    TempFolder dir("korvane-damaged-");
    ASSERT_TRUE(dir.Ok());
    const std::string fixtures = dir.MakeDir("fixtures");

    SF_BROADCAST_INFO bext = {};
    std::strcpy(bext.description, "Damaged take");
    std::strcpy(bext.originator, "Korvane tests");
    std::strcpy(bext.origination_date, "2026-12-31");
    std::strcpy(bext.origination_time, "23:59:00");
    bext.time_reference_low = 48000;
    bext.version = 1;
    PcmFileExtras withBext;
    withBext.bext = &bext;
    withBext.bextSize = sizeof(bext);
    PcmFileExtras withInfo;
    withInfo.tags = {{SF_STR_TITLE, "Damaged take"}, {SF_STR_ARTIST, "Korvane tests"}};
    ASSERT_TRUE(
        WritePcmFile(fixtures + "/bext.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, Tones(48000, 2400, 2), withBext));
    ASSERT_TRUE(
        WritePcmFile(fixtures + "/info.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, Tones(44100, 2205, 2), withInfo));
    ASSERT_TRUE(WriteWavWithId3(fixtures + "/id3.wav"));
    ASSERT_TRUE(WritePcmFile(fixtures + "/take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 96000, Tones(96000, 4800, 1)));
    ASSERT_TRUE(WritePcmFile(fixtures + "/take.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 48000, Tones(48000, 2400, 2)));
    ASSERT_TRUE(WriteDsdiffWithComment(fixtures + "/comment.dff"));
    const Outcome generated = RunWithTimeout({"-s", "-m", "dff", "-l", "0.02", "-k", "2", "-o", "generated"}, fixtures,
                                             std::chrono::seconds(120));
    ASSERT_EQ(generated.exit, 0) << generated.err;

    const std::vector<Input> inputs = {{"bext.wav", false},  {"info.wav", false},  {"id3.wav", false},
                                       {"take.aiff", false}, {"take.rf64", false}, {"generated.dff", true},
                                       {"comment.dff", true}};
    const int flips = 24;
    std::vector<Case> cases;
    unsigned seed = 20270102;
    for (const Input& in : inputs)
    {
        const Bytes original = Load(fixtures + "/" + in.name);
        ASSERT_FALSE(original.empty()) << in.name;
        // The valid file first: it must convert, or the mutants prove nothing.
        std::vector<std::pair<std::string, Bytes>> all = {{"as made", original}};
        for (auto& m : Mutants(original, seed++, flips))
            all.push_back(std::move(m));
        for (size_t i = 0; i < all.size(); ++i)
        {
            if (in.dsd)
                cases.push_back({&in, all[i].first, all[i].second, "d2p"});
            else
            {
                cases.push_back({&in, all[i].first, all[i].second, "p2p"});
                // The modulator is the slow path: every third mutant, and the valid file.
                if (i % 3 == 0)
                    cases.push_back({&in, all[i].first, all[i].second, "p2d"});
            }
        }
    }

    // A run of these short files takes well under a second, several under the sanitizers.
    const std::chrono::seconds timeout(kSanitized ? 300 : 60);
    std::mutex lock;
    std::map<std::string, std::map<std::string, int>> ends; // mode -> how runs ended -> runs
    std::vector<std::string> faults, leftOnFailure;
    std::atomic<size_t> next{0};
    const auto work = [&]()
    {
        for (size_t i = next++; i < cases.size(); i = next++)
        {
            const Case& c = cases[i];
            const std::string own = dir.MakeDir("run" + std::to_string(i));
            const std::string ext = c.input->name.substr(c.input->name.rfind('.'));
            const std::string input = own + "/take" + ext;
            const std::string out = own + "/out";
            Store(input, c.bytes);
            const Outcome run = RunWithTimeout({"-R", "-c", c.mode, "-t", out, input}, own, timeout);
            const std::string target = out + "/take-" + c.mode + (c.mode == "p2d" ? ".dff" : ".wav");
            const bool dsdOut = c.mode == "p2d";
            const Held held = c.input->dsd ? ReadDsdiff(c.bytes) : ReadPcm(input);
            std::string fault;
            if (run.hung)
                fault = "still running after the time-out";
            else if (run.signal)
                fault = "ended by signal " + std::to_string(run.signal);
            else if (run.err.find("Sanitizer") != std::string::npos ||
                     run.err.find("runtime error:") != std::string::npos)
                fault = "sanitizer report";
            else if (Load(input) != c.bytes)
                fault = "the input was changed";
            else if (run.exit == 0)
            {
                const std::string broken = !std::filesystem::exists(target) ? "no target"
                                           : dsdOut ? BrokenDsdiff(target, held, 2822400, run.err)
                                                    : BrokenWav(target, held, 44100, run.err, !c.input->dsd);
                if (!broken.empty())
                    fault = "success with a broken target: " + broken;
            }
            else if (c.what == "as made")
                fault = "the valid input failed with " + std::to_string(run.exit);
            const std::string label = c.input->name + " " + c.mode + " [" + c.what + "]";
            std::lock_guard<std::mutex> hold(lock);
            ++ends[c.mode][run.hung     ? std::string("hung")
                           : run.signal ? "signal " + std::to_string(run.signal)
                                        : "exit " + std::to_string(run.exit)];
            if (!fault.empty())
                // The end of the log, where a run tells why it stopped.
                faults.push_back(label + ": " + fault + "\n" +
                                 run.err.substr(run.err.size() - std::min<size_t>(run.err.size(), 1500)));
            else if (run.exit != 0 && std::filesystem::exists(target))
                leftOnFailure.push_back(label + " exit " + std::to_string(run.exit));
            if (fault.empty())
                std::filesystem::remove_all(own);
        }
    };
    std::vector<std::thread> workers;
    const unsigned count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned w = 0; w < count; ++w)
        workers.emplace_back(work);
    for (std::thread& w : workers)
        w.join();

    std::ostringstream summary;
    summary << cases.size() << " runs of mutants;";
    for (const auto& mode : ends)
    {
        summary << " " << mode.first << ":";
        for (const auto& e : mode.second)
            summary << " " << e.first << " x" << e.second;
    }
    std::cout << summary.str() << "\n";
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    // A run that fails may not leave a half-written file where a finished target belongs.
    EXPECT_TRUE(leftOnFailure.empty()) << leftOnFailure.size() << " failed runs left a target, e.g. "
                                       << (leftOnFailure.empty() ? "" : leftOnFailure.front());
}
