// The built program's window start on the test display, watched from outside through the X
// server and closed as a window manager closes a window.
#include <algorithm>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CommandLineTestSupport.h"
#include "GuiTestSupport.h"
#include "PcmFile.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"

extern char** environ;

using cltest::Holds;
using cltest::Messages;
using cltest::ReadFile;

namespace
{
using Clock = std::chrono::steady_clock;

// Polls cond until it holds or timeoutMs passes: a loaded machine only makes the test slower.
bool Eventually(const std::function<bool()>& cond, int timeoutMs = 60000)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond())
    {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Windows come and go while they are looked at: errors about vanished ones are expected.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

class XServer
{
public:
    XServer()
    {
        const char* name = getenv("DISPLAY");
        if (name && *name)
            display = XOpenDisplay(name);
        if (display)
            XSetErrorHandler(IgnoreXErrors);
    }
    ~XServer()
    {
        if (display)
            XCloseDisplay(display);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The shown top-level window of process pid with this title; 0 when there is none.
    Window Find(pid_t pid, const std::string& title)
    {
        for (Window w : Shown(pid))
            if (TitleOf(w) == title)
                return w;
        return 0;
    }

    // Every shown top-level window of process pid.
    std::vector<Window> Shown(pid_t pid)
    {
        std::vector<Window> shown;
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count))
            return shown;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                PidOf(children[i]) == pid)
                shown.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return shown;
    }

    wxRect Rect(Window w)
    {
        XWindowAttributes a = {};
        XGetWindowAttributes(display, w, &a);
        const std::pair<int, int> p = Position(w);
        return wxRect(p.first, p.second, a.width, a.height);
    }

    std::pair<int, int> Position(Window w)
    {
        int x = -1, y = -1;
        Window child;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // What a window manager sends when the user closes a window.
    void Close(Window w)
    {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        XFlush(display);
    }

    Display* display = nullptr;

private:
    std::string Property(Window w, const char* name, Atom type)
    {
        Atom actual;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1024, False, type, &actual, &format,
                               &n, &after, &data) == Success &&
            data)
        {
            value.assign(reinterpret_cast<char*>(data), format == 8 ? n : n * sizeof(long));
            XFree(data);
        }
        return value;
    }
    std::string TitleOf(Window w) { return Property(w, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False)); }
    pid_t PidOf(Window w)
    {
        const std::string v = Property(w, "_NET_WM_PID", XA_CARDINAL);
        long pid = 0;
        if (v.size() >= sizeof pid)
            std::memcpy(&pid, v.data(), sizeof pid);
        return static_cast<pid_t>(pid);
    }
};

// The program started in dir with HOME there, on the test display; killed if a test leaves it.
class Program
{
public:
    Program(const std::vector<std::string>& args, const std::string& folder) : dir(folder)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
        {
            const std::string v = *e;
            if (v.rfind("HOME=", 0) && v.rfind("ASAN_OPTIONS=", 0))
                env.push_back(v);
        }
        const char* asan = getenv("ASAN_OPTIONS");
        // The toolkit keeps its caches to the end of the process.
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
        env.push_back("HOME=" + dir);
        env.push_back("GDK_BACKEND=x11");
        env.push_back("NO_AT_BRIDGE=1");
        std::vector<std::string> argv{KORVANE_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());

        std::vector<char*> cargv, cenv;
        for (std::string& a : argv)
            cargv.push_back(&a[0]);
        cargv.push_back(nullptr);
        for (std::string& e : env)
            cenv.push_back(&e[0]);
        cenv.push_back(nullptr);
        const std::string out = dir + "/.stdout", err = dir + "/.stderr";
        pid = fork();
        if (pid == 0)
        {
            const int in = open("/dev/null", O_RDONLY);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0)
                _exit(126);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            execve(cargv[0], cargv.data(), cenv.data());
            _exit(127);
        }
    }
    ~Program()
    {
        if (pid > 0 && !Ended())
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    bool Ended()
    {
        if (ended)
            return true;
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) != pid)
            return false;
        ended = true;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return true;
    }
    // The exit status, -1 when it did not end in time.
    int Wait()
    {
        return Eventually([this] { return Ended(); }) ? status : -1;
    }
    std::string Out() const { return ReadFile(dir + "/.stdout"); }
    std::string Err() const { return ReadFile(dir + "/.stderr"); }

    pid_t pid = -1;

private:
    std::string dir;
    bool ended = false;
    int status = -1;
};

// The shown window of the program with this title, 0 when it ended or none came in time.
Window WaitForWindow(XServer& x, Program& p, const std::string& title)
{
    Window w = 0;
    Eventually([&] { return p.Ended() || (w = x.Find(p.pid, title)) != 0; });
    return w;
}

void WriteSettings(const std::string& dir, const std::string& text)
{
    mkdir((dir + "/.Korvane").c_str(), 0700);
    std::ofstream(dir + "/.Korvane/Korvane.conf") << text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& part)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos)
            return i;
    return std::string::npos;
}

void WriteSilence(const std::string& path)
{
    ASSERT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, std::vector<double>(2 * 4800, 0.0)));
}

// Saves the screen in r when it shows more than one colour (a window not yet drawn is one box)
// and, given the screen as it was before the window came, when r no longer shows that.
bool SaveScreen(const wxRect& r, const char* name, const wxImage* before = nullptr)
{
    wxImage image;
    if (!guitest::CaptureScreen(r, image))
        return false;
    if (before && wxRect(0, 0, before->GetWidth(), before->GetHeight()).Contains(r))
    {
        const wxImage old = before->GetSubImage(r);
        if (std::equal(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3, old.GetData()))
            return false;
    }
    const unsigned char* rgb = image.GetData();
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
    bool drawn = false;
    for (size_t i = 3; i < bytes && !drawn; i += 3)
        drawn = rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2];
    if (!drawn)
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(KORVANE_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return image.SaveFile(wxString(KORVANE_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

#define REQUIRE_DISPLAY(x)                                                                                             \
    if (!(x).display)                                                                                                  \
    GTEST_SKIP() << "no X display (the test script starts one)"
} // namespace

TEST(WindowStartProgram, ShowsItsWindowsLoadsItsFilesAndEndsWhenClosed)
{
    XServer x;
    REQUIRE_DISPLAY(x);
    TempFolder dir("korvane-cli-");
    WriteSilence(dir / "take.wav");
    SrcConfigurationP2P a;
    ASSERT_EQ(a.AddInputFile(wxFileName(wxString::FromUTF8((dir / "take.wav").c_str())), false), 0);
    ASSERT_EQ(a.SaveToFile(wxString::FromUTF8((dir / "a.src").c_str())), 0);
    SrcConfigurationP2D b;
    ASSERT_EQ(b.AddInputFile(wxFileName(wxString::FromUTF8((dir / "take.wav").c_str())), false), 0);
    ASSERT_EQ(b.SaveToFile(wxString::FromUTF8((dir / "b.src").c_str())), 0);

    {
        Program p({dir / "a.src", dir / "b.src"}, dir.Path());
        // The splash, the one window without a title, on top for its time.
        const Window splash = WaitForWindow(x, p, "");
        ASSERT_NE(splash, 0u) << p.Err();
        // Drawn, not an empty box, while the main window is built.
        EXPECT_TRUE(Eventually([&] { return SaveScreen(x.Rect(splash), "program-splash"); }, 5000));
        // The title names the mode and file of the last configuration named.
        const Window main = WaitForWindow(x, p, "Korvane - [p2d] b");
        ASSERT_NE(main, 0u) << p.Err();
        const Window log = WaitForWindow(x, p, "Korvane Log");
        ASSERT_NE(log, 0u) << p.Err();
        EXPECT_EQ(x.Position(main), std::make_pair(50, 50));
        EXPECT_GT(x.Position(log).first, 50 + 300);
        // The files load once the windows are up, in command-line order, into the log.
        const std::string coutLog = dir / ".Korvane/cout.log";
        ASSERT_TRUE(Eventually([&] { return ReadFile(coutLog).find("P2D configuration") != std::string::npos; }));
        // The splash goes by itself after its time; then the two windows side by side.
        EXPECT_TRUE(Eventually([&] { return x.Shown(p.pid).size() == 2; }));
        EXPECT_TRUE(Eventually([&] { return SaveScreen(x.Rect(main).Union(x.Rect(log)), "program-windows"); }, 5000));
        x.Close(main);
        EXPECT_EQ(p.Wait(), 0) << p.Err();
        // Both program libraries are loaded now; the toolkit found nothing amiss in that.
        EXPECT_EQ(p.Err().find("assert"), std::string::npos) << p.Err();

        const std::vector<std::string> out = Messages(p.Out());
        EXPECT_NE(p.Out().find(" Korvane 01.61-27 ("), std::string::npos);
        ASSERT_FALSE(out.empty());
        // After the log window: on the console.
        EXPECT_EQ(out.back(), "Good bye.") << p.Out();
        const std::vector<std::string> lines = Lines(ReadFile(coutLog));
        ASSERT_GE(lines.size(), 14u);
        EXPECT_EQ(lines[0].rfind("== Cout redirect log file. Created ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "  ##");
        EXPECT_EQ(lines[2].rfind("  ##  KORVANE 01.61-27 (", 0), 0u) << lines[2];
        EXPECT_EQ(lines[9], "  ##  x86-64 build.");
        EXPECT_EQ(lines[10], "  ##  Frontend for GTK.");
        EXPECT_EQ(lines[11].rfind("  ##  Launched : ", 0), 0u);
        const size_t first = IndexOf(lines, "} P2P configuration sucessfully loaded from \"" + (dir / "a.src") + "\".");
        const size_t second =
            IndexOf(lines, "} P2D configuration sucessfully loaded from \"" + (dir / "b.src") + "\".");
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(second, std::string::npos);
        EXPECT_LT(first, second);
        EXPECT_EQ(IndexOf(lines, "Good bye."), std::string::npos);
        // Both places were stored on the way out.
        const std::string settings = ReadFile(dir / ".Korvane/Korvane.conf");
        EXPECT_NE(settings.find("main-x=50\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("log-dx="), std::string::npos) << settings;
        // Both are the newest recent configurations, the last one named first.
        EXPECT_NE(settings.find("[RecentConfigurations]\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\n0=" + (dir / "b.src") + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\n1=" + (dir / "a.src") + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\n2=\n"), std::string::npos) << settings;
    }

    // The next start puts the windows where the settings say.
    WriteSettings(dir.Path(), "[winpos]\nmain-x=200\nmain-y=150\nlog-x=900\nlog-y=300\n");
    Program p({}, dir.Path());
    const Window main = WaitForWindow(x, p, "Korvane - [p2p] ");
    const Window log = WaitForWindow(x, p, "Korvane Log");
    ASSERT_NE(main, 0u) << p.Err();
    ASSERT_NE(log, 0u) << p.Err();
    EXPECT_EQ(x.Position(main), std::make_pair(200, 150));
    EXPECT_EQ(x.Position(log), std::make_pair(900, 300));
    x.Close(main);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
}

TEST(WindowStartProgram, MissingResourcesEndWithTheBox)
{
    XServer x;
    REQUIRE_DISPLAY(x);
    TempFolder dir("korvane-cli-");
    // A file of the log panel alone: it loads, but the main window's resources are not in it.
    std::ofstream(dir / "log-only.xrc") << ReadFile(std::string(KORVANE_DATA_DIR) + "/xrc/log.xrc");
    const struct
    {
        std::string settings, error;
    } table[] = {
        {"[Settings]\nXrcDir=" + (dir / "none/*.xrc") + "\n",
         "No resource file found at \"" + (dir / "none/*.xrc") + "\"."},
        {"[Settings]\nXrcDir=\n", "No resource file found at \"\"."},
        {"[Settings]\nXrcDir=" + (dir / "log-only.xrc") + "\n",
         "The resource \"KorvaneMainMenu\" can not be loaded. Please check your installation."},
        {"[Settings]\nImgDir=" + (dir / "none.png") + "\n",
         "The splash image \"" + (dir / "none.png") + "\" can not be loaded."},
    };
    for (const auto& e : table)
    {
        SCOPED_TRACE(e.settings);
        WriteSettings(dir.Path(), e.settings);
        Program p({}, dir.Path());
        const Window box = WaitForWindow(x, p, "Error.");
        ASSERT_NE(box, 0u) << p.Err();
        EXPECT_EQ(x.Find(p.pid, "Korvane"), 0u);
        EXPECT_EQ(x.Find(p.pid, "Korvane - [p2p] "), 0u);
        x.Close(box);
        EXPECT_EQ(p.Wait(), 1);
        EXPECT_TRUE(Holds(Messages(p.Err()), e.error)) << p.Err();
    }
}

// A second window start of the same user while the first runs: told so on its console and in a
// box, it ends with 1 and leaves the first one's log files and settings alone.
TEST(WindowStartProgram, ASecondWindowStartEndsAndLeavesTheFirstAlone)
{
    XServer x;
    REQUIRE_DISPLAY(x);
    TempFolder dir("korvane-cli-");
    WriteSilence(dir / "take.wav");
    SrcConfigurationP2P a;
    ASSERT_EQ(a.AddInputFile(wxFileName(wxString::FromUTF8((dir / "take.wav").c_str())), false), 0);
    ASSERT_EQ(a.SaveToFile(wxString::FromUTF8((dir / "a.src").c_str())), 0);
    std::ofstream(dir / "junk.src") << "no configuration\n";
    WriteSettings(dir.Path(), "[Settings]\nBwfFacilityCode=FIRST\n");

    Program first({dir / "a.src", dir / "junk.src"}, dir.Path());
    const Window main = WaitForWindow(x, first, "Korvane - [p2p] a");
    ASSERT_NE(main, 0u) << first.Err();
    const std::string coutLog = dir / ".Korvane/cout.log", cerrLog = dir / ".Korvane/cerr.log";
    const std::string loaded = "P2P configuration sucessfully loaded from \"" + (dir / "a.src") + "\".";
    const std::string refused = "Incompatible configuration at \"" + (dir / "junk.src") + "\".";
    ASSERT_TRUE(Eventually([&] { return ReadFile(coutLog).find(loaded) != std::string::npos; }));
    ASSERT_TRUE(Eventually([&] { return ReadFile(cerrLog).find(refused) != std::string::npos; }));
    const std::string coutBefore = ReadFile(coutLog), cerrBefore = ReadFile(cerrLog);

    {
        // The box opens over the first window: only a grab that differs from this one shows it.
        wxImage screen;
        ASSERT_TRUE(guitest::CaptureScreen(wxRect(0, 0, 1600, 1200), screen));
        Program second({}, dir.Path());
        const Window box = WaitForWindow(x, second, "Error");
        ASSERT_NE(box, 0u) << second.Err();
        EXPECT_TRUE(Eventually([&] { return SaveScreen(x.Rect(box), "program-already-running", &screen); }, 5000));
        EXPECT_EQ(x.Find(second.pid, "Korvane - [p2p] "), 0u);
        x.Close(box);
        EXPECT_EQ(second.Wait(), 1);
        EXPECT_TRUE(Holds(Messages(second.Err()), "Korvane is already running: use its window, or close it first."))
            << second.Err();
    }
    // A window-less run beside it is free to run.
    {
        Program tone({"-s", "-e", "48000", "-k", "1", "-o", dir / "tone"}, dir.Path());
        EXPECT_EQ(tone.Wait(), 0) << tone.Err();
    }
    // The first one's logs go on where they were.
    EXPECT_EQ(ReadFile(coutLog).compare(0, coutBefore.size(), coutBefore), 0) << ReadFile(coutLog);
    EXPECT_EQ(ReadFile(cerrLog).compare(0, cerrBefore.size(), cerrBefore), 0) << ReadFile(cerrLog);
    EXPECT_FALSE(first.Ended());

    // Closed, the first stores its places and recent list beside the key it never touched.
    x.Close(main);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    const std::string settings = ReadFile(dir / ".Korvane/Korvane.conf");
    EXPECT_NE(settings.find("BwfFacilityCode=FIRST\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("main-x=50\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\n0=" + (dir / "a.src") + "\n"), std::string::npos) << settings;

    // Once it has ended, a window start runs again.
    Program again({}, dir.Path());
    const Window next = WaitForWindow(x, again, "Korvane - [p2p] ");
    ASSERT_NE(next, 0u) << again.Err();
    x.Close(next);
    EXPECT_EQ(again.Wait(), 0) << again.Err();
}
