// The redirection of the standard streams: bytes collected per writing thread, lines decoded as
// UTF-8 and written out on the GUI thread in order, and the capped log file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConversionTestSupport.h"
#include "GuiTestSupport.h"
#include "SrcAsyncStreamRedirect.h"

namespace
{
// Keeps the lines it writes out, after the file step.
class Catcher : public SrcAsyncStreamRedirect
{
public:
    std::vector<wxString> lines;

protected:
    void ShowLines(const std::vector<Line>& shown) override
    {
        for (const Line& line : shown)
            lines.push_back(line.text);
    }
};

std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

bool WaitForLines(const Catcher& c, size_t n)
{
    return guitest::WaitFor([&] { return c.lines.size() >= n; });
}
} // namespace

TEST(StreamRedirect, ThreadsLinesStayWholeAndInOrder)
{
    std::streambuf* own = std::cout.rdbuf();
    const int perThread = 200;
    {
        Catcher catcher;
        catcher.Redirect(0);
        ASSERT_EQ(std::cout.rdbuf(), &catcher);
        // One thread byte by byte, the other in whole writes: both at once.
        std::thread bytewise(
            [&]
            {
                for (int i = 0; i < perThread; ++i)
                    for (char c : "a-line-" + std::to_string(i) + "-end\n")
                        std::cout.put(c);
            });
        std::thread whole(
            [&]
            {
                for (int i = 0; i < perThread; ++i)
                    std::cout << "b-line-" + std::to_string(i) + "-end\n" << std::flush;
            });
        bytewise.join();
        whole.join();
        ASSERT_TRUE(WaitForLines(catcher, 2 * perThread));
        int nextA = 0, nextB = 0;
        for (const wxString& l : catcher.lines)
        {
            int& next = l.StartsWith("a-") ? nextA : nextB;
            EXPECT_EQ(l, wxString::Format("%c-line-%d-end\n", l[0].GetValue(), next)) << l;
            ++next;
        }
        EXPECT_EQ(nextA, perThread);
        EXPECT_EQ(nextB, perThread);
    }
    EXPECT_EQ(std::cout.rdbuf(), own);
}

TEST(StreamRedirect, LinesAreDecodedAsUtf8AndEndOfFileAddsNothing)
{
    Catcher catcher;
    catcher.Redirect(0);
    // A file name as the converter logs it, byte by byte, with an end-of-file between the bytes.
    const std::string name = "Take \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5.wav\n";
    for (char c : name)
    {
        std::cout.put(c);
        EXPECT_EQ(catcher.overflow(std::char_traits<char>::eof()), 0);
    }
    // Bytes that are no UTF-8 come out as replacement characters, nothing dropped around them.
    std::cout << "bad \xff\xc3 end\n" << std::flush;
    ASSERT_TRUE(WaitForLines(catcher, 2));
    EXPECT_EQ(catcher.lines[0], wxString::FromUTF8(name.c_str()));
    EXPECT_EQ(catcher.lines[1], wxString::FromUTF8("bad \xef\xbf\xbd\xef\xbf\xbd end\n"));
}

TEST(StreamRedirect, PartialLineWaitsForItsLineFeed)
{
    Catcher catcher;
    catcher.Redirect(1);
    ASSERT_EQ(std::cerr.rdbuf(), &catcher);
    std::cerr << "abc" << std::flush;
    std::thread other([] { std::cerr << "other\n" << std::flush; });
    other.join();
    ASSERT_TRUE(WaitForLines(catcher, 1));
    EXPECT_EQ(catcher.lines[0], "other\n");
    std::cerr << "def\n" << std::flush;
    ASSERT_TRUE(WaitForLines(catcher, 2));
    EXPECT_EQ(catcher.lines[1], "abcdef\n");
}

TEST(StreamRedirect, UnshownLinesReachTheStreamAgainAtTheEnd)
{
    std::ostringstream console;
    std::streambuf* own = std::cout.rdbuf(console.rdbuf());
    {
        Catcher catcher;
        catcher.Redirect(0);
        std::cout << "shown\n" << std::flush;
        ASSERT_TRUE(WaitForLines(catcher, 1));
        // Written just before the end: the event is never handled.
        std::cout << "late\npartial" << std::flush;
    }
    EXPECT_EQ(std::cout.rdbuf(), console.rdbuf());
    std::cout.rdbuf(own);
    EXPECT_EQ(console.str(), "late\npartial");
}

TEST(StreamRedirect, LogFileStartsAnewAndHoldsAtMostItsLimit)
{
    TempFolder dir("korvane-redirect-");
    const std::string path = dir / "cout.log";
    std::ofstream(path) << "a line of an earlier run\n";

    Catcher catcher;
    ASSERT_EQ(catcher.OpenLogFile(wxString::FromUTF8(path.c_str()), "== header =="), 0);
    EXPECT_EQ(FileLines(path), std::vector<std::string>{"== header =="});

    const int limit = SrcAsyncStreamRedirect::MAX_LOG_LINES;
    for (int i = 1; i <= limit; ++i)
        catcher.WriteLine(wxString::Format("line %d\n", i));
    std::vector<std::string> lines = FileLines(path);
    ASSERT_EQ(lines.size(), static_cast<size_t>(limit) + 1);
    EXPECT_EQ(lines[limit], "line " + std::to_string(limit));
    // One more starts the file again with the header.
    catcher.WriteLine(wxString::FromUTF8("line \xc3\xa9\n"));
    EXPECT_EQ(FileLines(path), (std::vector<std::string>{"== header ==", "line \xc3\xa9"}));

    // An empty header gets a dated one.
    ASSERT_EQ(catcher.OpenLogFile(wxString::FromUTF8(path.c_str()), ""), 0);
    lines = FileLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Stream redirect log file. Created ", 0), 0u) << lines[0];

    // A file that cannot be made: the lines are still written out, only not to a file.
    EXPECT_EQ(catcher.OpenLogFile(wxString::FromUTF8((dir / "missing/cout.log").c_str()), "h"), 1);
    catcher.Redirect(0);
    std::cout << "still shown\n" << std::flush;
    ASSERT_TRUE(WaitForLines(catcher, limit + 2));
    EXPECT_EQ(catcher.lines.back(), "still shown\n");
}

namespace
{
// What a log file holds after lines (of "line N" each) went to it: the header and the lines
// since the cap last started it anew.
std::vector<std::string> CappedFile(const std::string& header, int lines)
{
    const int limit = SrcAsyncStreamRedirect::MAX_LOG_LINES;
    std::vector<std::string> expected{header};
    const int first = lines == 0 ? 1 : (lines - 1) / limit * limit + 1;
    for (int i = first; i <= lines; ++i)
        expected.push_back("line " + std::to_string(i));
    return expected;
}
} // namespace

TEST(StreamRedirect, BurstReachesTheFileExactlyInBatchesAndAtTheEnd)
{
    // Around the cap, and bursts the cap starts anew within one batch, once or twice.
    for (const int count : {999, 1000, 1001, 2345})
    {
        SCOPED_TRACE(count);
        TempFolder dir("korvane-burst-");
        const std::string path = dir / "cout.log";
        std::ostringstream console;
        std::streambuf* own = std::cout.rdbuf(console.rdbuf());
        {
            Catcher catcher;
            ASSERT_EQ(catcher.OpenLogFile(wxString::FromUTF8(path.c_str()), "== h =="), 0);
            catcher.Redirect(0);
            std::thread worker(
                [count]
                {
                    for (int i = 1; i <= count; ++i)
                        std::cout << "line " << i << '\n';
                    std::cout.flush();
                });
            worker.join();
            ASSERT_TRUE(WaitForLines(catcher, static_cast<size_t>(count)));
            EXPECT_EQ(catcher.lines.size(), static_cast<size_t>(count));
            EXPECT_EQ(catcher.lines.back(), wxString::Format("line %d\n", count));
            EXPECT_EQ(FileLines(path), CappedFile("== h ==", count));

            // Lines that never see a batch: the end writes them to the file and the console.
            std::cout << "line " << count + 1 << "\nline " << count + 2 << '\n' << std::flush;
        }
        std::cout.rdbuf(own);
        EXPECT_EQ(FileLines(path), CappedFile("== h ==", count + 2));
        EXPECT_EQ(console.str(), "line " + std::to_string(count + 1) + "\nline " + std::to_string(count + 2) + "\n");
    }
}

TEST(StreamRedirect, ExitWritesTheWaitingLinesToTheFile)
{
    TempFolder dir("korvane-exit-");
    const std::string path = dir / "cerr.log";
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The lines reach the console as well; the test's output need not show them.
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 2) < 0)
            _exit(4);
        // Never destroyed and never handled: only the end of the program writes the lines.
        SrcAsyncStreamRedirect* redirect = new SrcAsyncStreamRedirect;
        if (redirect->OpenLogFile(wxString::FromUTF8(path.c_str()), "== h ==") != 0)
            _exit(3);
        redirect->Redirect(1);
        for (int i = 1; i <= 1500; ++i)
            std::cerr << "line " << i << '\n';
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileLines(path), CappedFile("== h ==", 1500));
}
