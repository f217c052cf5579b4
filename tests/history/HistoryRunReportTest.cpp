// A run's history report onto the history window: which window it takes, what it asks of that
// window in which order, and when it saves a job's history beside the kept target.
#include <gtest/gtest.h>

#include <mutex>

#include "FolderEntries.h"
#include "SrcModHistoryLink.h"
#include "SrcModHistoryRunReport.h"
#include "TempFolder.h"

namespace
{
// Records what the report asks of the window.
class FakeWindow : public SrcModHistoryLink
{
public:
    bool Show(bool show) override
    {
        Note(show ? "show" : "hide");
        return true;
    }
    void SetFileMenuBusy(bool busy) override { Note(busy ? "busy" : "free"); }
    unsigned long Init(int channels, int samplesPerPoint, int sampleRate) override
    {
        Note("init " + std::to_string(channels) + " " + std::to_string(samplesPerPoint) + " " +
             std::to_string(sampleRate));
        return ++id;
    }
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) override
    {
        Note("points " + std::to_string(statuses.Count()));
    }
    void UpdateLive() override { Note("update"); }
    bool SaveHistory(const wxString& path, unsigned long history) override
    {
        // The file goes under a temporary name beside the .mlh and is renamed after.
        const std::string name(path.utf8_str());
        const size_t slash = name.rfind('/') + 1;
        const bool temporary =
            name.compare(slash, 1, ".") == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
        PutFileBytes(name, "history " + std::to_string(history));
        Note(std::string("save ") + (temporary ? "temporary " : "") + std::to_string(history));
        return saves;
    }

    std::vector<std::string> calls;
    unsigned long id = 0;
    bool saves = true;

private:
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(what);
    }
    std::mutex m_mutex;
};

FakeWindow* g_made = nullptr;
std::string g_madeAs;
SrcModHistoryLink* MakeWindow(wxEvtHandler*, const wxString& title, int x, int y, int width, int height)
{
    g_made = new FakeWindow();
    g_madeAs = std::string(title.utf8_str()) + " at " + std::to_string(x) + "," + std::to_string(y) + " size " +
               std::to_string(width) + "x" + std::to_string(height);
    return g_made;
}

// Installs the fake factory for one scope.
struct Factory
{
    explicit Factory(bool installed)
    {
        g_made = nullptr;
        g_madeAs.clear();
        SrcModHistoryLink::WindowFactory() = installed ? &MakeWindow : nullptr;
    }
    ~Factory()
    {
        SrcModHistoryLink::WindowFactory() = nullptr;
        delete g_made;
    }
};

QDspScalarAudioBuffer<const QDspDsStatus*> Statuses(int channels)
{
    QDspScalarAudioBuffer<const QDspDsStatus*> statuses;
    EXPECT_TRUE(statuses.Resize(static_cast<uint32_t>(channels)));
    return statuses;
}
} // namespace

// The run takes the creator's window, makes one into the empty slot when it can, and declines
// when there is none to be had.
TEST(HistoryRunReport, TakesTheSlotsWindowOrMakesOne)
{
    struct Case
    {
        const char* what;
        bool filled;
        bool factory;
        bool takes;
        const char* madeAs;
    };
    const Case cases[] = {
        {"a window in the slot", true, true, true, ""},
        {"an empty slot", false, true, true, "Korvane MLW at -1,-1 size -1x-1"},
        {"an empty slot and no factory", false, false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Factory factory(c.factory);
        FakeWindow own;
        SrcModHistoryLink* slot = c.filled ? &own : nullptr;
        SrcModHistoryRunReport report(&slot, nullptr);
        EXPECT_EQ(report.RunStarted(false), c.takes);
        EXPECT_EQ(g_madeAs, c.madeAs);
        EXPECT_EQ(slot, c.filled ? &own : g_made);
        if (c.takes)
        {
            report.RunEnded();
            EXPECT_EQ(static_cast<FakeWindow*>(slot)->calls, (std::vector<std::string>{"show", "busy", "free"}));
        }
    }
}

// Each job's history goes to the window between its start and its end; with autosave on, the
// history of a job that recorded one is written beside the kept target, under a temporary name
// that becomes the .mlh file, and only that history.
TEST(HistoryRunReport, SavesOnlyARecordedHistoryBesideAKeptTarget)
{
    struct Case
    {
        const char* what;
        bool autoSave;
        bool kept;
        bool recorded;
        bool written; // the window could write the file
        bool saved;
    };
    const Case cases[] = {
        {"autosave on, the targets kept, a history recorded", true, true, true, true, true},
        {"autosave off: nothing saved", false, true, true, true, false},
        {"the targets removed: nothing beside them", true, false, true, true, false},
        {"no history recorded in the job: none saved", true, true, false, true, false},
        {"the write failed: no file left", true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        FakeWindow window;
        window.saves = c.written;
        SrcModHistoryLink* slot = &window;
        SrcModHistoryRunReport report(&slot, nullptr);
        ASSERT_TRUE(report.RunStarted(c.autoSave));
        std::vector<std::string> expected = {"show", "busy"};
        if (c.recorded)
        {
            report.JobStarted(2, 65536, 2822400);
            report.JobPoints(Statuses(2));
            expected.insert(expected.end(), {"init 2 65536 2822400", "points 2"});
        }
        report.JobEnded(c.kept ? dir / "take1-p2d.dff" : std::string());
        expected.push_back("free");
        if (c.autoSave && c.kept && c.recorded)
            expected.push_back("save temporary 1");
        report.RunEnded();
        expected.push_back("free");
        EXPECT_EQ(window.calls, expected);
        EXPECT_EQ(FolderEntries(dir.Path()),
                  c.saved ? std::vector<std::string>{"take1-p2d.mlh"} : std::vector<std::string>{});
        if (c.saved)
        {
            EXPECT_EQ(FileBytes(dir / "take1-p2d.mlh"), "history 1");
        }
    }
}

// The creator's field may change on the GUI thread while the run goes on (View makes a window
// into it): the run keeps the window it started with, and the next report takes the new one.
TEST(HistoryRunReport, TheRunKeepsTheWindowItStartedWith)
{
    FakeWindow first, later;
    SrcModHistoryLink* slot = &first;
    SrcModHistoryRunReport report(&slot, nullptr);
    ASSERT_TRUE(report.RunStarted(false));
    slot = &later;
    report.JobStarted(1, 65536, 2822400);
    report.JobPoints(Statuses(1));
    report.Refresh();
    report.JobEnded("kept.dff");
    report.RunEnded();
    EXPECT_EQ(first.calls,
              (std::vector<std::string>{"show", "busy", "init 1 65536 2822400", "points 1", "update", "free", "free"}));
    EXPECT_TRUE(later.calls.empty());

    // A report whose run took no window draws nothing.
    SrcModHistoryRunReport next(&slot, nullptr);
    next.Refresh();
    EXPECT_TRUE(later.calls.empty());
}
