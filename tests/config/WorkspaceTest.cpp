// The window's model without a window: loading, templates, edits and the per-mode flags.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ModeTestSupport.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcWorkspace.h"

namespace
{
// Settings and configuration files live in two separate temporary folders, so neither shows up
// among the other.
class Workspace : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings store of the test, never the real one.
        setenv("HOME", home.Path().c_str(), 1);
        // Closing any store opened earlier in the process makes the next access open one under the
        // new HOME, so HOME has to be set first.
        SrcClosePreferences();
        ASSERT_TRUE(WriteRampFile(dir / "a.wav", 44100, 2, 64));
    }
    // TearDown runs before the members are destroyed, so the store is closed while its folder
    // still exists.
    void TearDown() override { SrcClosePreferences(); }
    wxString Path(const char* name) { return wxString::FromUTF8(dir / name); }
    // A P2D configuration that passes its check, saved as name.
    wxString SaveP2D(const char* name)
    {
        SrcConfigurationP2D c;
        EXPECT_EQ(c.AddInputFile(wxFileName(Path("a.wav")), false), 0);
        c.SetDestination(wxString::FromUTF8(dir.Path()));
        c.SetPostfix("_t");
        EXPECT_EQ(c.SaveToFile(Path(name)), 0);
        return Path(name);
    }
    TempFolder home, dir;
};
} // namespace

TEST_F(Workspace, LoadingPicksTheModeThatAcceptsTheFile)
{
    SrcWorkspace w;
    EXPECT_EQ(w.GetMode(), SRC_MODE_P2P);
    EXPECT_EQ(w.GetCurrent(), &w.GetP2P());
    // 3 is no mode, and asking for it gives null instead of falling back to the current one.
    EXPECT_EQ(w.GetConfiguration(3), nullptr);
    // Marked by hand, so that the cleared flag after loading can only come from LoadFile.
    w.SetModified(SRC_MODE_P2D, true);

    const wxString file = SaveP2D("p2d.src");
    ModeLogCapture log;
    EXPECT_EQ(w.LoadFile(file), SRC_MODE_P2D);
    EXPECT_EQ(w.GetMode(), SRC_MODE_P2D);
    EXPECT_FALSE(w.IsModified(SRC_MODE_P2D));
    EXPECT_TRUE(w.IsValid(SRC_MODE_P2D)) << "checked when selected";
    EXPECT_EQ(w.GetP2D().GetFileName().GetFullPath(), file);
    EXPECT_EQ(w.GetP2D().GetInputFiles().size(), 1u);

    WriteBytes(dir / "junk.src", "not a configuration");
    // Marked again for the opposite case: a file that no mode accepts returns -1 and must leave
    // mode, flag and contents as they were.
    w.SetModified(SRC_MODE_P2D, true);
    EXPECT_EQ(w.LoadFile(Path("junk.src")), -1);
    EXPECT_EQ(w.GetMode(), SRC_MODE_P2D);
    EXPECT_TRUE(w.IsModified(SRC_MODE_P2D));
    EXPECT_EQ(w.GetP2D().GetInputFiles().size(), 1u);
    EXPECT_NE(log.Text().find("P2D configuration sucessfully loaded from"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Incompatible configuration at"), std::string::npos) << log.Text();
}

TEST_F(Workspace, TemplatesLoadWithoutTheirFileAndABadOneIsForgotten)
{
    // The preferences hold only the path of a template, and must be filled before LoadTemplates
    // reads them.
    SrcThePreferences().Write("/Settings/TemplateP2D", SaveP2D("template.src"));
    WriteBytes(dir / "bad.src", "garbage");
    SrcThePreferences().Write("/Settings/TemplateD2P", Path("bad.src"));

    SrcWorkspace w;
    ModeLogCapture log;
    w.LoadTemplates();
    EXPECT_EQ(w.GetP2D().GetPostfix(), "_t");
    EXPECT_FALSE(w.GetP2D().GetFileName().IsOk()) << "Save must not write over the template";
    // The mode with the bad template must equal a freshly constructed configuration, with nothing
    // half loaded.
    EXPECT_TRUE(w.GetD2P() == SrcConfigurationD2P());
    // The starting text tells an emptied entry from a read that stored nothing.
    wxString key = "unchanged";
    SrcThePreferences().Read("/Settings/TemplateD2P", &key);
    EXPECT_TRUE(key.empty());
    EXPECT_NE(
        log.Text().find("Invalid template \"" + std::string(Path("bad.src").utf8_str()) + "\". Ignored and removed."),
        std::string::npos)
        << log.Text();
}

TEST_F(Workspace, EditsMarkTheModeOnlyWhenSomethingChanged)
{
    SrcWorkspace w;
    w.LoadFile(SaveP2D("p2d.src"));
    ModeLogCapture log;
    // An unchanged copy compares equal, so applying it returns false and sets no flag.
    SrcConfigurationP2D same = w.GetP2D();
    EXPECT_FALSE(w.ApplyEditedP2D(same));
    EXPECT_FALSE(w.IsModified(SRC_MODE_P2D));

    // A setting only the PCM-to-DSD mode has.
    SrcConfigurationP2D edited = w.GetP2D();
    // Flipping the value guarantees a difference whatever the default is.
    edited.SetDither(!edited.GetDither());
    EXPECT_TRUE(w.ApplyEditedP2D(edited));
    EXPECT_TRUE(w.IsModified(SRC_MODE_P2D));
    EXPECT_EQ(w.GetP2D().GetDither(), edited.GetDither());

    // An edit that leaves the mode unusable is kept, and the flag says so.
    SrcConfigurationP2D emptied = w.GetP2D();
    emptied.RemoveInputFile(-1);
    // The result says that something changed, not that it is usable: removing all inputs returns
    // true while IsValid turns false.
    EXPECT_TRUE(w.ApplyEditedP2D(emptied));
    EXPECT_FALSE(w.IsValid(SRC_MODE_P2D));
    EXPECT_NE(log.Text().find("P2D configuration changed."), std::string::npos) << log.Text();
}

TEST_F(Workspace, InputsBlankAndSaveSetTheFlagsOfTheCurrentModeOnly)
{
    SrcWorkspace w;
    w.SetMode(SRC_MODE_P2P);
    std::vector<wxFileName> files{wxFileName(Path("a.wav"))};
    EXPECT_TRUE(w.AddInputsToCurrent(files));
    EXPECT_TRUE(w.IsModified(SRC_MODE_P2P));
    EXPECT_EQ(w.GetP2P().GetInputFiles().size(), 1u);
    EXPECT_FALSE(w.IsModified(SRC_MODE_P2D));

    w.GetP2P().SetDestination(wxString::FromUTF8(dir.Path()));
    EXPECT_EQ(w.Save(SRC_MODE_P2P, Path("p2p.src")), 0);
    EXPECT_FALSE(w.IsModified(SRC_MODE_P2P));
    // Set by hand, since the successful save has just cleared it and the failed one must be seen
    // to keep it.
    w.SetModified(SRC_MODE_P2P, true);
    EXPECT_NE(w.Save(SRC_MODE_P2P, Path("missing/folder/p2p.src")), 0);
    EXPECT_TRUE(w.IsModified(SRC_MODE_P2P)) << "a failed save keeps the changes marked";

    // Set by hand so that BlankCurrent has a flag to clear; a blank configuration has no inputs
    // and cannot count as valid.
    w.SetValid(SRC_MODE_P2P, true);
    ModeLogCapture log;
    EXPECT_TRUE(w.BlankCurrent());
    EXPECT_TRUE(w.GetP2P().GetInputFiles().empty());
    EXPECT_FALSE(w.IsModified(SRC_MODE_P2P));
    EXPECT_FALSE(w.IsValid(SRC_MODE_P2P));
    EXPECT_NE(log.Text().find("P2P configuration flushed."), std::string::npos);

    // An unknown mode leaves no current configuration, so the calls below answer with null or
    // false and change nothing.
    w.SetMode(static_cast<SrcConversionMode>(7));
    EXPECT_EQ(w.GetCurrent(), nullptr);
    EXPECT_FALSE(w.BlankCurrent());
    EXPECT_FALSE(w.AddInputsToCurrent(files));
    EXPECT_FALSE(w.IsValid(7));
}
