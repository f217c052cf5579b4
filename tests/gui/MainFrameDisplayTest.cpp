// What the main frame shows in each state, without a window: which commands are enabled, the
// Convert button's label, the mode shown as selected and the title.
#include <gtest/gtest.h>

#include "SrcMainFrameDisplay.h"

namespace
{
enum Run
{
    Idle,
    Running,
    Paused,
    Aborting // abort confirmed, conversion object not yet deleted
};

SrcMainFrameState State(Run run, bool valid, bool box, int mode = SRC_MODE_P2P, const wxString& name = "")
{
    SrcMainFrameState s;
    s.conversion = run != Idle;
    s.abortRequested = run == Aborting;
    s.paused = run == Paused;
    s.valid = valid;
    s.superBatch = box;
    s.mode = mode;
    s.configName = name;
    return s;
}

// One row: the state and every enable flag, in the order of SrcMainFrameDisplay.
struct Row
{
    const char* what;
    Run run;
    bool valid, box;
    bool edit, convert, abort, editMenu, openMenu, recentMenu, convertMenu, pauseMenu, abortMenu, boxCheck, radios,
        modeMenus;
    const char* label;
};

// clang-format off
const Row rows[] = {
    // what                         run       valid  box    edit   conv   abort  editM  openM  recM   convM  pauseM abortM box    radios modeM  label
    {"idle, invalid",               Idle,     false, false, true,  false, false, true,  true,  true,  false, false, false, true,  true,  true,  "Convert"},
    {"idle, valid",                 Idle,     true,  false, true,  true,  false, true,  true,  true,  true,  false, false, true,  true,  true,  "Convert"},
    {"idle, invalid, super batch",  Idle,     false, true,  true,  true,  false, true,  true,  true,  true,  false, false, true,  false, false, "Convert"},
    {"running",                     Running,  true,  false, false, true,  true,  false, false, false, true,  true,  true,  false, false, false, "Pause"},
    {"running a super batch",       Running,  false, true,  false, true,  true,  false, false, false, true,  true,  true,  false, false, false, "Pause"},
    {"running, mode now invalid",   Running,  false, false, false, false, true,  false, false, false, false, true,  true,  false, false, false, "Pause"},
    {"paused",                      Paused,   true,  false, false, true,  true,  false, false, false, false, false, true,  false, false, false, "Continue"},
    // The stopping conversion still reads its configuration: nothing may edit it yet.
    {"aborting",                    Aborting, true,  false, false, false, false, false, false, false, false, false, false, false, false, false, "Convert"},
    {"aborting a super batch",      Aborting, true,  true,  false, false, false, false, false, false, false, false, false, false, false, false, "Convert"},
};
// clang-format on
} // namespace

TEST(MainFrameDisplay, EnablesEachCommandByTheState)
{
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        SrcMainFrameState s = State(r.run, r.valid, r.box);
        const SrcMainFrameDisplay d = SrcMainFrameDisplay::Of(s);
        EXPECT_EQ(d.editButton, r.edit);
        EXPECT_EQ(d.convertButton, r.convert);
        EXPECT_EQ(d.abortButton, r.abort);
        EXPECT_EQ(d.editMenu, r.editMenu);
        EXPECT_EQ(d.openMenu, r.openMenu);
        EXPECT_EQ(d.recentMenu, r.recentMenu);
        EXPECT_EQ(d.convertMenu, r.convertMenu);
        EXPECT_EQ(d.pauseMenu, r.pauseMenu);
        EXPECT_EQ(d.abortMenu, r.abortMenu);
        EXPECT_EQ(d.superBatchCheck, r.boxCheck);
        EXPECT_EQ(d.modeRadios, r.radios);
        EXPECT_EQ(d.modeMenus, r.modeMenus);
        EXPECT_EQ(d.convertLabel, r.label);
    }
}

TEST(MainFrameDisplay, TitleNamesTheModeAndItsFile)
{
    const struct
    {
        int mode;
        bool box;
        const char* name;
        const char* title;
        int selected;
    } cases[] = {
        {SRC_MODE_P2P, false, "", "Korvane - [p2p] ", SRC_MODE_P2P},
        {SRC_MODE_P2P, false, "live", "Korvane - [p2p] live", SRC_MODE_P2P},
        {SRC_MODE_P2D, false, "a & b", "Korvane - [p2d] a & b", SRC_MODE_P2D},
        {SRC_MODE_D2P, false, "live", "Korvane - [d2p] live", SRC_MODE_D2P},
        {SRC_MODE_D2P, true, "live", "Korvane - Super Batch", SRC_MODE_D2P},
        {7, false, "", "Korvane", -1},
        {-1, false, "x", "Korvane - x", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        const SrcMainFrameDisplay d = SrcMainFrameDisplay::Of(State(Idle, false, c.box, c.mode, c.name));
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.selectedMode, c.selected);
    }
    // The title does not depend on the run.
    EXPECT_EQ(SrcMainFrameDisplay::Of(State(Paused, true, false, SRC_MODE_D2P, "live")).title, "Korvane - [d2p] live");
}
