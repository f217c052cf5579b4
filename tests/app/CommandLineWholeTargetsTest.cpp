// What a window-less run leaves under a target's name when it is interrupted, runs out of room
// or races another run: a whole file or the one that was there before, and never a temporary file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CommandLineTestSupport.h"
#include "FolderEntries.h"
#include "QDspTempTarget.h"
#include "SrcCommandLine.h"

using cltest::RunKorvane;

namespace
{
const char* const kEarlier = "the earlier take";

// Which of the program's streams are pipes that no one reads any more.
enum Closed
{
    NONE_CLOSED = 0,
    OUTPUT_CLOSED = 1,
    ERRORS_CLOSED = 2
};

// The program started in folder dir as RunKorvane starts it, its output in dir/<name>.out
// (the streams named by closed instead go to pipes whose read ends are closed); with a
// file-size limit when limit is not 0, and SIGXFSZ and SIGPIPE as a shell would leave them.
// With ignoreInterrupt SIGINT is inherited as ignored, as by a background job of a script.
pid_t StartKorvane(const std::vector<std::string>& args, const std::string& dir, const std::string& name,
                   rlim_t limit = 0, int closed = NONE_CLOSED, bool ignoreInterrupt = false)
{
    std::vector<std::string> argv = {KORVANE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = dir + "/" + name + ".out";
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(&a[0]);
    raw.push_back(nullptr);
    const int log = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    if (chdir(dir.c_str()) != 0 || log < 0 || none < 0)
        _exit(120);
    dup2(none, 0);
    dup2(log, 1);
    dup2(log, 2);
    for (int fd : {1, 2})
    {
        int ends[2];
        if ((closed & fd) == 0)
            continue;
        if (pipe(ends) != 0)
            _exit(122);
        close(ends[0]);
        dup2(ends[1], fd);
        close(ends[1]);
    }
    setenv("HOME", dir.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGINT, ignoreInterrupt ? SIG_IGN : SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    if (limit)
    {
        struct rlimit r = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    execv(raw[0], raw.data());
    _exit(121);
}

// The exit status, or 1000 + the signal that ended the process.
int WaitFor(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool IsTemporary(const std::string& name)
{
    return name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Waits (generously) until a temporary file in folder holds data, i.e. the job is writing.
bool WaitForWriting(const std::string& folder)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end)
    {
        for (const std::string& name : FolderEntries(folder))
            if (IsTemporary(name) && FileBytes(folder + "/" + name).size() > 65536)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A stereo tone of seconds at 44.1 kHz, made by the program's own generator.
void MakeTone(const TempFolder& dir, const std::string& name, int seconds)
{
    const cltest::ProgramRun tone =
        RunKorvane({"-s", "-e", "44100", "-u", "24bit", "-l", std::to_string(seconds), "-o", name}, dir.Path());
    ASSERT_EQ(tone.status, 0) << tone.err;
}
} // namespace

// Each stop signal ends the run after the current block: exit 128 + the signal, one line on
// the console, the earlier file of the target's name as it was and nothing else left beside it.
TEST(CommandLineWholeTargets, StopSignalsKeepTheEarlierFile)
{
    TempFolder dir;
    MakeTone(dir, "tone", 60);
    const struct
    {
        int signal;
        const char* line;
    } cases[] = {
        {SIGINT, "SIGINT received: the conversion is aborted and the targets of its current job are not kept."},
        {SIGTERM, "SIGTERM received: the conversion is aborted and the targets of its current job are not kept."},
        {SIGHUP, "SIGHUP received: the conversion is aborted and the targets of its current job are not kept."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string out = dir / ("out" + std::to_string(c.signal));
        ASSERT_TRUE(PutFileBytes(out + "/tone-p2d.dff", kEarlier));
        const pid_t pid = StartKorvane({"-T", "-c", "p2d", "-t", out, "tone.wav"}, dir.Path(), "run");
        ASSERT_GT(pid, 0);
        const bool writing = WaitForWriting(out);
        kill(pid, c.signal);
        const int status = WaitFor(pid);
        const std::string log = FileBytes(dir / "run.out");
        ASSERT_TRUE(writing) << log;
        EXPECT_EQ(status, 128 + c.signal) << log;
        EXPECT_EQ(Count(log, c.line), 1u) << log;
        EXPECT_TRUE(FileBytes(out + "/tone-p2d.dff") == kEarlier);
        EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"tone-p2d.dff"});
    }
}

// The generator stops on each stop signal as a conversion does, also on a SIGINT that it
// inherited as ignored: exit 128 + the signal, one line, the earlier file as it was and no
// temporary file beside it.
TEST(CommandLineWholeTargets, StopSignalsEndTheGeneratorAndKeepTheEarlierFile)
{
    TempFolder dir;
    const struct
    {
        int signal;
        bool ignored;
        const char* line;
    } cases[] = {
        {SIGINT, false, "SIGINT received: the signal generator is aborted and its target is not kept."},
        {SIGINT, true, "SIGINT received: the signal generator is aborted and its target is not kept."},
        {SIGTERM, false, "SIGTERM received: the signal generator is aborted and its target is not kept."},
        {SIGHUP, false, "SIGHUP received: the signal generator is aborted and its target is not kept."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.line << (c.ignored ? " (inherited as ignored)" : ""));
        const std::string out = dir / ("out" + std::to_string(c.signal) + (c.ignored ? "i" : ""));
        ASSERT_TRUE(PutFileBytes(out + "/tone.wav", kEarlier));
        // An hour of 16-bit mono takes seconds to write; should the signal not stop it, the
        // file-size limit fails it at 256 MB.
        const pid_t pid =
            StartKorvane({"-T", "-s", "-l", "3600", "-e", "44100", "-k", "1", "-u", "16bit", "-o", out + "/tone"},
                         dir.Path(), "gen", rlim_t(256) << 20, NONE_CLOSED, c.ignored);
        ASSERT_GT(pid, 0);
        const bool writing = WaitForWriting(out);
        kill(pid, c.signal);
        const int status = WaitFor(pid);
        const std::string log = FileBytes(dir / "gen.out");
        ASSERT_TRUE(writing) << log;
        EXPECT_EQ(status, 128 + c.signal) << log;
        EXPECT_EQ(Count(log, c.line), 1u) << log;
        EXPECT_EQ(Count(log, "Done."), 0u) << log;
        EXPECT_TRUE(FileBytes(out + "/tone.wav") == kEarlier);
        EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"tone.wav"});
    }
}

// An existing file of the generator's target name is refused without -T (also the one that a
// name with a dot becomes) and replaced whole with it.
TEST(CommandLineWholeTargets, TheGeneratorReplacesAFileOnlyInTolerantMode)
{
    TempFolder dir;
    const struct
    {
        const char* name;
        const char* file;
        bool tolerant;
    } cases[] = {
        {"keep", "keep.wav", false},
        {"mix.v2", "mix.wav", false},
        {"keep", "keep.wav", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << (c.tolerant ? " -T" : ""));
        ASSERT_TRUE(PutFileBytes(dir / c.file, kEarlier));
        std::vector<std::string> args = {"-s", "-l", "0.1", "-e", "44100", "-k", "1", "-o", c.name};
        if (c.tolerant)
            args.insert(args.begin(), "-T");
        const cltest::ProgramRun run = RunKorvane(args, dir.Path());
        const std::string refusal = "The target \"" + std::string(c.file) + "\" exists and is not replaced.";
        if (!c.tolerant)
        {
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            EXPECT_EQ(Count(run.out + run.err, refusal), 1u) << run.out << run.err;
            EXPECT_TRUE(FileBytes(dir / c.file) == kEarlier);
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(Count(run.out + run.err, refusal), 0u);
        SF_INFO info = {};
        SNDFILE* f = sf_open((dir / c.file).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << "replaced by a whole file";
        sf_close(f);
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.frames, 8192) << "0.1 s in whole blocks of 4096";
    }
    std::vector<std::string> left = FolderEntries(dir.Path());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.wav", "mix.wav"}));
}

// A run whose job never comes back from a call (here: no event loop acts on the signal at all)
// still ends on a stop signal, soon after it, with 128 + the signal, its line, and the
// temporary files of the targets not yet kept removed.
TEST(CommandLineWholeTargets, StopSignalsEndARunThatCannotStopItself)
{
    TempFolder dir;
    const std::string log = dir / "stuck.out";
    const std::string target = dir / "stuck.wav";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        SrcCommandLine commandLine;
        commandLine.CatchStopSignals();
        QDspTempTarget pending;
        if (pending.Create(target) != 0)
            _exit(120);
        for (;;)
            pause();
    }
    auto temporaries = [&]
    {
        size_t n = 0;
        for (const std::string& name : FolderEntries(dir.Path()))
            n += IsTemporary(name) ? 1 : 0;
        return n;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (temporaries() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(temporaries(), 1u);
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the run did not end";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    EXPECT_EQ(Count(FileBytes(log),
                    "SIGTERM received: the conversion is aborted and the targets of its current job are not kept."),
              1u)
        << FileBytes(log);
    EXPECT_EQ(temporaries(), 0u);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"stuck.out"});
}

// A file-size limit fails the job as a full disk does, for the PCM and the DSD writer alike:
// exit 1 with the write error, the earlier file as it was, no partial file.
TEST(CommandLineWholeTargets, WriteLimitFailsTheJobAndKeepsTheEarlierFile)
{
    TempFolder dir;
    MakeTone(dir, "tone", 20);
    const struct
    {
        const char* mode;
        const char* target;
        const char* error;
    } cases[] = {
        {"p2p", "tone-p2p.wav", "Writing the targets of job 1 failed."},
        {"p2d", "tone-p2d.dff", "Writing the DSD data of job 1 failed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const std::string out = dir / (std::string("out-") + c.mode);
        ASSERT_TRUE(PutFileBytes(out + "/" + c.target, kEarlier));
        const pid_t pid =
            StartKorvane({"-T", "-c", c.mode, "-r", c.mode[2] == 'p' ? "48000" : "2822400", "-t", out, "tone.wav"},
                         dir.Path(), "run", 1 << 20);
        ASSERT_GT(pid, 0);
        const int status = WaitFor(pid);
        const std::string log = FileBytes(dir / "run.out");
        EXPECT_EQ(status, 1) << log;
        EXPECT_NE(log.find(c.error), std::string::npos) << log;
        EXPECT_TRUE(FileBytes(out + "/" + c.target) == kEarlier);
        EXPECT_EQ(FolderEntries(out), std::vector<std::string>{c.target});
    }
}

// A reader of the output or the error stream that has gone away ends nothing: the batch runs
// as it would, its exit status tells how it went, every target is what a run with its output
// read writes, and no temporary file stays.
TEST(CommandLineWholeTargets, ClosedOutputStreamsEndNothing)
{
    TempFolder dir;
    const std::vector<std::string> tones = {"a.wav", "b.wav", "c.wav"};
    for (const std::string& tone : tones)
        MakeTone(dir, tone.substr(0, 1), 1);
    std::vector<std::string> args = {"-c", "p2d", "-r", "2822400", "-t", "whole"};
    args.insert(args.end(), tones.begin(), tones.end());
    ASSERT_EQ(WaitFor(StartKorvane(args, dir.Path(), "whole")), 0) << FileBytes(dir / "whole.out");
    const std::vector<std::string> targets = FolderEntries(dir / "whole");
    ASSERT_EQ(targets.size(), tones.size());
    const struct
    {
        const char* name;
        int closed;
        rlim_t limit;
        int status;
    } cases[] = {
        {"output closed", OUTPUT_CLOSED, 0, 0},
        {"output and errors closed", OUTPUT_CLOSED | ERRORS_CLOSED, 0, 0},
        {"output closed, writes failing", OUTPUT_CLOSED, 1 << 16, 1},
        {"everything closed, writes failing", OUTPUT_CLOSED | ERRORS_CLOSED, 1 << 16, 1},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = "out" + std::to_string(n++);
        args[5] = out;
        const int status = WaitFor(StartKorvane(args, dir.Path(), "run", c.limit, c.closed));
        EXPECT_EQ(status, c.status) << FileBytes(dir / "run.out");
        const std::vector<std::string> kept = FolderEntries(dir / out);
        if (c.status == 0)
        {
            EXPECT_EQ(kept, targets);
            for (const std::string& target : targets)
                EXPECT_TRUE(FileBytesWithoutComments(dir / out + "/" + target) ==
                            FileBytesWithoutComments(dir / "whole/" + target))
                    << target;
        }
        else
            EXPECT_TRUE(kept.empty()) << kept.size();
    }
}

// Two runs writing the same target at once both succeed and leave one whole file, byte for
// byte what a run alone writes, and no temporary file.
TEST(CommandLineWholeTargets, TwoRunsAtOnceLeaveOneWholeFile)
{
    TempFolder dir;
    MakeTone(dir, "tone", 60);
    const std::vector<std::string> alone = {"-R", "-T", "-c", "p2p", "-r", "48000", "-t", "alone", "tone.wav"};
    ASSERT_EQ(WaitFor(StartKorvane(alone, dir.Path(), "alone")), 0) << FileBytes(dir / "alone.out");
    const std::string expected = FileBytes(dir / "alone/tone-p2p.wav");
    ASSERT_GT(expected.size(), 10000000u);

    const std::vector<std::string> both = {"-R", "-T", "-c", "p2p", "-r", "48000", "-t", "both", "tone.wav"};
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        SCOPED_TRACE(attempt);
        const pid_t first = StartKorvane(both, dir.Path(), "first");
        const pid_t second = StartKorvane(both, dir.Path(), "second");
        EXPECT_EQ(WaitFor(first), 0) << FileBytes(dir / "first.out");
        EXPECT_EQ(WaitFor(second), 0) << FileBytes(dir / "second.out");
        EXPECT_TRUE(FileBytes(dir / "both/tone-p2p.wav") == expected);
        EXPECT_EQ(FolderEntries(dir / "both"), std::vector<std::string>{"tone-p2p.wav"});
    }
}

// A pipe at a target's name, with or without -T, refuses the run before anything is written
// (its open would block for good), naming it; the pipe stays as it was.
TEST(CommandLineWholeTargets, PipeAtTheTargetNameEndsTheRun)
{
    TempFolder dir;
    MakeTone(dir, "tone", 1);
    const struct
    {
        const char* mode;
        const char* target;
        bool force;
    } cases[] = {
        {"p2p", "tone-p2p.wav", false},
        {"p2p", "tone-p2p.wav", true},
        {"p2d", "tone-p2d.dff", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + (c.force ? " -T" : ""));
        const std::string out = dir / (std::string("out-") + c.mode + (c.force ? "-T" : ""));
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        const std::string pipe = out + "/" + c.target;
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::vector<std::string> args = {"-c", c.mode, "-t", out, "tone.wav"};
        if (c.force)
            args.insert(args.begin(), "-T");
        const pid_t pid = StartKorvane(args, dir.Path(), "run");
        ASSERT_GT(pid, 0);
        int status = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (status == -1 && std::chrono::steady_clock::now() < end)
        {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (status == -1)
        {
            kill(pid, SIGKILL);
            WaitFor(pid);
        }
        const std::string log = FileBytes(dir / "run.out");
        EXPECT_EQ(status, 1) << log;
        EXPECT_EQ(Count(log, "Target \"" + pipe + "\" is not a regular file."), 1u) << log;
        struct stat st;
        EXPECT_TRUE(lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
        EXPECT_EQ(FolderEntries(out), std::vector<std::string>{c.target});
    }
}

// A name with an escape sequence and a line feed reaches no log line as it is: the run's
// lines show it escaped, and the target is written under the very name.
TEST(CommandLineWholeTargets, ControlBytesInNamesAreLoggedEscaped)
{
    TempFolder dir;
    MakeTone(dir, "tone", 1);
    const std::string name = "take\x1b[2J\nB";
    ASSERT_EQ(rename((dir / "tone.wav").c_str(), (dir / (name + ".wav")).c_str()), 0);
    const pid_t pid = StartKorvane({"-c", "p2p", "-t", "out", name + ".wav"}, dir.Path(), "run");
    ASSERT_GT(pid, 0);
    const int status = WaitFor(pid);
    const std::string log = FileBytes(dir / "run.out");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_NE(log.find("    Path:        take\\x1b[2J\\x0aB.wav\n"), std::string::npos) << log;
    EXPECT_NE(log.find("/out/take\\x1b[2J\\x0aB-p2p.wav"), std::string::npos) << log;
    EXPECT_EQ(FolderEntries(dir / "out"), std::vector<std::string>{name + "-p2p.wav"});
}
