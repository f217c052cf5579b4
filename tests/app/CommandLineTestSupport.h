#pragma once
// Helpers of the command-line tests: parsed command lines, temporary folders, and runs of the
// built program as a subprocess.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/cmdline.h>

#include "SrcArguments.h"
#include "SrcCommandLine.h"
#include "TempFolder.h"

namespace cltest
{
// A parser over CommandLineOptions, parsed like the program parses (program name first).
class Parsed
{
public:
    explicit Parsed(std::vector<std::string> args)
    {
        args.insert(args.begin(), "korvane");
        std::vector<char*> raw;
        for (std::string& a : args)
            raw.push_back(&a[0]);
        raw.push_back(nullptr);
        arguments.reset(new SrcArguments(static_cast<int>(args.size()), raw.data()));
        parser.reset(new wxCmdLineParser(CommandLineOptions, arguments->Argc(), arguments->Argv()));
        result = parser->Parse(false);
    }
    const wxCmdLineParser& operator*() const { return *parser; }
    int result = 1;

private:
    std::unique_ptr<SrcArguments> arguments;
    std::unique_ptr<wxCmdLineParser> parser;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProgramRun
{
    int status = -1;
    std::string out, err;
};

inline std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

#ifdef KORVANE_PROGRAM
// Runs the built program in folder dir, with no display, no standard input and HOME in dir,
// so no user setting is read or written; variable is one more NAME=value for it, if any.
inline ProgramRun RunKorvane(const std::vector<std::string>& args, const std::string& dir,
                             const std::string& variable = "")
{
    std::string command = "cd " + Quoted(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + Quoted(dir) + " " +
                          (variable.empty() ? "" : Quoted(variable) + " ") + Quoted(KORVANE_PROGRAM);
    for (const std::string& a : args)
        command += " " + Quoted(a);
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    command += " </dev/null >" + Quoted(out) + " 2>" + Quoted(err);
    ProgramRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}
#endif

// The log lines of a text without their time stamps.
inline std::vector<std::string> Messages(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.size() > 15 && line[0] == '{' && line[13] == '}')
            line.erase(0, 15);
        lines.push_back(line);
    }
    return lines;
}

inline bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}
} // namespace cltest
