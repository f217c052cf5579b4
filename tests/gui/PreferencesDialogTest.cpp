/*
 * Drives the preferences dialog with simulated mouse and keyboard input and compares what its
 * controls show with what ends up in the settings store. The fixture empties the settings and
 * loads the dialog's resource before each test. A test then writes the keys it needs, builds the
 * dialog, acts on it from a callback run while it is modal, and reads the keys back. Block sizes
 * and the facility code are stored on OK and dropped on Cancel, while templates and colours are
 * stored at once and survive Cancel. Keys must be written before the dialog is built, because its
 * controls are filled on construction.
 */
#include <gtest/gtest.h>

#include <wx/clrpicker.h>
#include <wx/file.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DialogTestSupport.h"
#include "SrcBwfOriginator.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcFrameLog.h"
#include "SrcPreferencesDlg.h"
#include "SrcSimpleConversion.h"

using namespace dialogtest;

namespace
{
// The position in this array is the mode number used by the helpers and by the three-element
// arrays in the tests. The names are also the endings of control ids and settings keys: mode 1
// gives ID_SLIDER_BUF_SIZE_P2D and /Settings/BufferSizeP2D. Changing the order would pair the
// table columns with the wrong mode.
const char* const kModes[] = {"P2P", "P2D", "D2P"};

// The mode must be 0 to 2. Callers use the result without a null check, so they first assert that
// the dialog is loaded.
wxSlider* Slider(wxWindow* d, int mode)
{
    return Find<wxSlider>(d, (std::string("ID_SLIDER_BUF_SIZE_") + kModes[mode]).c_str());
}

wxString Label(wxWindow* d, int mode)
{
    wxStaticText* label = Find<wxStaticText>(d, (std::string("ID_TEXT_BUF_SIZE_CUR_") + kModes[mode]).c_str());
    // A missing label gives a text that no number matches, so the comparison fails with a readable
    // message instead of a null access.
    return label ? label->GetLabel() : wxString("(none)");
}

wxTextCtrl* Template(wxWindow* d, int mode)
{
    return Find<wxTextCtrl>(d, (std::string("ID_TEXTCTRL_TMPL_") + kModes[mode]).c_str());
}

// Takes the full id, stock ids such as wxID_OK included, and asks only for a wxWindow, so the
// caller need not know the exact class of the control.
wxWindow* Button(wxWindow* d, const std::string& id)
{
    return Find<wxWindow>(d, id.c_str());
}

bool Has(const wxString& key)
{
    return SrcThePreferences().HasEntry(key);
}

// Read leaves the value alone when the key is absent, so "(missing)" means no key and an empty
// text means a key stored empty. The template tests depend on that difference: a deleted template
// reads as "", one never set as "(missing)".
wxString Text(const wxString& key)
{
    wxString value = "(missing)";
    SrcThePreferences().Read(key, &value);
    return value;
}

// Gives -1 for an absent key, which differs from every block size these tests expect to find
// stored.
long Number(const wxString& key)
{
    long value = -1;
    SrcThePreferences().Read(key, &value);
    return value;
}

// The code as originator references get it, not as it is stored: a stored "ABC" comes back as
// "ABCXX". The serial is fetched only because the call returns both.
wxString Facility()
{
    wxString code, serial;
    SrcBwfOriginatorDefaults(code, serial);
    return code;
}

class PreferencesDialog : public testing::Test
{
protected:
    // The settings are shared by the whole program, so keys left by one test would change the
    // defaults the next one expects. A resource that fails to load is fatal here and the test body
    // does not run.
    void SetUp() override
    {
        EmptySettings();
        ASSERT_TRUE(LoadResource("preferences.xrc"));
    }
    TempFolder dir{"prefs-"};
    FakeChooser chooser; // no test leaves a real file dialog waiting
};
} // namespace

// Pressing OK on an untouched dialog may write keys, but must not change what a conversion reads.
// The effective values are therefore taken before the dialog is built and compared again after OK.
TEST_F(PreferencesDialog, ShowsWhatConversionsUseAndOKOnAnUntouchedDialogChangesNoEffect)
{
    const struct
    {
        // Written as text, in the order of kModes. The rows cover absent keys, accepted sizes
        // including 256 and 65536, and sizes outside them such as 100 and 65537.
        const char* stored[3]; // nullptr: no key
        int shown[3];
    } table[] = {
        {{nullptr, nullptr, nullptr}, {32896, 32896, 32896}},
        {{"4096", "256", "65536"}, {4096, 256, 65536}},
        // What a conversion takes for these is its default, so that is what the slider shows.
        {{"100", "65537", "-1"}, {32896, 32896, 32896}},
    };
    for (const auto& e : table)
    {
        // OK in the previous row stored block sizes, the facility code and the window place. Left
        // in, they would satisfy the checks for those keys at the end of this row.
        EmptySettings();
        for (int m = 0; m < 3; ++m)
            if (e.stored[m])
                SrcThePreferences().Write(wxString("/Settings/BufferSize") + kModes[m], wxString(e.stored[m]));
        // What a conversion would use now. In the last row "100" is stored but 32896 is read, so
        // OK may replace the stored text with 32896 without changing the effect.
        int before[3];
        for (int m = 0; m < 3; ++m)
            before[m] = SrcSimpleConversion::ReadBlockSize(kModes[m]);
        const wxString facilityBefore = Facility();

        testing::internal::CaptureStdout(); // out-of-range sizes are warned about
        SrcPreferencesDlg dialog(nullptr);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(dialog.IsLoaded());
        for (int m = 0; m < 3; ++m)
        {
            EXPECT_EQ(Slider(&dialog, m)->GetValue(), e.shown[m]) << kModes[m];
            EXPECT_EQ(Label(&dialog, m), wxString::Format("%i", e.shown[m])) << kModes[m];
            EXPECT_EQ(Template(&dialog, m)->GetValue(), "") << kModes[m];
        }
        EXPECT_EQ(Find<wxColourPickerCtrl>(&dialog, "ID_COLOURCTRL_BACKGROUND")->GetColour(), wxColour("#000000"));
        EXPECT_EQ(Find<wxColourPickerCtrl>(&dialog, "ID_COLOURCTRL_TEXT")->GetColour(), wxColour("#BCBA5F"));
        EXPECT_EQ(Find<wxTextCtrl>(&dialog, "ID_TEXT_EBU_FACILITY")->GetValue(), "XXQLM");

        // The callback acts while the dialog is modal and has to end it, here by clicking OK. The
        // value returned is the dialog's modal result.
        const int result = RunModal(&dialog,
                                    [&]
                                    {
                                        // Only the first row has no stored sizes, so the picture
                                        // is taken once, with the defaults showing.
                                        if (!e.stored[0])
                                        {
                                            EXPECT_TRUE(guitest::SaveScreenshot(&dialog, "preferences-empty-settings"));
                                        }
                                        Click(Button(&dialog, "wxID_OK"));
                                    });
        EXPECT_EQ(result, wxID_OK);
        for (int m = 0; m < 3; ++m)
        {
            EXPECT_EQ(Number(wxString("/Settings/BufferSize") + kModes[m]), e.shown[m]) << "stored as shown";
            EXPECT_EQ(SrcSimpleConversion::ReadBlockSize(kModes[m]), before[m]) << "and used as before";
        }
        EXPECT_EQ(Text("/Settings/BwfFacilityCode"), "XXQLM");
        EXPECT_EQ(Facility(), facilityBefore);
        EXPECT_FALSE(Has("/Settings/ColorBack")) << "colours are stored only when they change";
        EXPECT_TRUE(Has("winpos/preferences-x"));
    }
}

// Each slider is moved in a different way, since each way can reach the label through different
// scroll events. No size is stored beforehand, so all three start at 32896.
TEST_F(PreferencesDialog, LabelsFollowEveryMoveOfTheirSlider)
{
    SrcPreferencesDlg dialog(nullptr);
    ASSERT_TRUE(dialog.IsLoaded());
    int stored[3] = {0, 0, 0};
    const int result = RunModal(&dialog,
                                [&]
                                {
                                    // P2P by the keyboard, P2D by a click on the trough beside the thumb, D2P by
                                    // dragging it.
                                    wxSlider* keys = Slider(&dialog, 0);
                                    Keys(keys,
                                         [](wxUIActionSimulator& sim)
                                         {
                                             sim.Char(WXK_RIGHT);
                                             sim.Char(WXK_PAGEUP);
                                         });
                                    // Simulated input arrives through the event loop, so the value
                                    // has to be waited for. The wait ends at the first change,
                                    // perhaps before the second key has acted, and so the expected
                                    // label is built from the slider's value at that moment and
                                    // not from a fixed number.
                                    EXPECT_TRUE(guitest::WaitFor([&] { return keys->GetValue() != 32896; }, 5000));
                                    EXPECT_EQ(Label(&dialog, 0), wxString::Format("%i", keys->GetValue()));

                                    wxSlider* page = Slider(&dialog, 1);
                                    const wxRect r = page->GetScreenRect();
                                    // An eighth of the way along lies left of the thumb, which
                                    // starts near the middle because 32896 is halfway between 256
                                    // and 65536. The click must therefore lower the value.
                                    PointAt(wxPoint(r.x + r.width / 8, r.y + r.height / 2));
                                    wxUIActionSimulator sim;
                                    sim.MouseClick();
                                    EXPECT_TRUE(guitest::WaitFor([&] { return page->GetValue() < 32896; }, 5000));
                                    // Lets events still queued after the value changed reach the
                                    // label before it is read.
                                    guitest::Pump();
                                    EXPECT_EQ(Label(&dialog, 1), wxString::Format("%i", page->GetValue()));

                                    wxSlider* drag = Slider(&dialog, 2);
                                    const wxRect d = drag->GetScreenRect();
                                    const int y = d.y + d.height / 2;
                                    PointAt(wxPoint(d.x + d.width / 2, y));
                                    sim.MouseDown();
                                    // Moves in small steps so that the slider sees a drag and not
                                    // one jump. With a width of 400 the pointer goes from 200 to
                                    // 296 in steps of 8, always right of the start, so the value
                                    // must rise.
                                    for (int x = d.x + d.width / 2; x < d.x + d.width * 3 / 4; x += 8)
                                        PointAt(wxPoint(x, y));
                                    EXPECT_TRUE(guitest::WaitFor([&] { return drag->GetValue() > 32896; }, 5000));
                                    // The button is still down here. A label updated only on
                                    // release would fail this check and pass the one after
                                    // MouseUp.
                                    EXPECT_EQ(Label(&dialog, 2), wxString::Format("%i", drag->GetValue()))
                                        << "while the thumb is held";
                                    sim.MouseUp();
                                    guitest::Pump();
                                    EXPECT_EQ(Label(&dialog, 2), wxString::Format("%i", drag->GetValue()));

                                    EXPECT_TRUE(guitest::SaveScreenshot(&dialog, "preferences-sliders-moved"));
                                    // Taken after the last move and before OK, to be compared with
                                    // what OK writes.
                                    for (int m = 0; m < 3; ++m)
                                        stored[m] = Slider(&dialog, m)->GetValue();
                                    Click(Button(&dialog, "wxID_OK"));
                                });
    EXPECT_EQ(result, wxID_OK);
    for (int m = 0; m < 3; ++m)
    {
        EXPECT_EQ(Number(wxString("/Settings/BufferSize") + kModes[m]), stored[m]) << kModes[m];
        // Without this, a slider that never moved would pass the comparison above with its
        // default.
        EXPECT_NE(stored[m], 32896) << kModes[m] << " was moved";
    }
}

// The same dialog is confirmed twice: Yes returns to it with nothing written, No accepts the short
// code. The second click works only because the first left the dialog modal.
TEST_F(PreferencesDialog, AShortFacilityCodeIsQuestioned)
{
    SrcPreferencesDlg dialog(nullptr);
    ASSERT_TRUE(dialog.IsLoaded());
    wxTextCtrl* facility = Find<wxTextCtrl>(&dialog, "ID_TEXT_EBU_FACILITY");
    const int result =
        RunModal(&dialog,
                 [&]
                 {
                     TypeInto(facility, "ABC");
                     EXPECT_EQ(facility->GetValue(), "ABC");
                     // Yes: back to the dialog to correct it; nothing is stored.
                     wxTEST_DIALOG(Click(Button(&dialog, "wxID_OK")), wxExpectModal<wxMessageDialog>(wxID_YES));
                     EXPECT_TRUE(dialog.IsModal());
                     // Neither the code nor a block size may be there yet: the question has to
                     // come before the first write, or Yes would leave the settings half stored.
                     EXPECT_FALSE(Has("/Settings/BwfFacilityCode"));
                     EXPECT_FALSE(Has("/Settings/BufferSizeP2P"));
                     // No: stored as it is, with the block sizes.
                     wxTEST_DIALOG(Click(Button(&dialog, "wxID_OK")), wxExpectModal<wxMessageDialog>(wxID_NO));
                 });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Text("/Settings/BwfFacilityCode"), "ABC");
    EXPECT_EQ(Number("/Settings/BufferSizeP2P"), 32896);
    // The setting keeps the three characters as typed. The filling up to five happens when the
    // code is read for use: "ABC" becomes "ABCXX".
    EXPECT_EQ(Facility(), "ABCXX");
}

namespace
{
// Answers a message box with OK and keeps its text.
class NoteText : public wxExpectModal<wxMessageDialog>
{
public:
    // The text pointer is not owned and is written when the message box comes up, so the string
    // must outlive the expectation.
    explicit NoteText(wxString* text) : wxExpectModal<wxMessageDialog>(wxID_OK), m_text(text) {}

protected:
    // Called in place of showing the box, so nothing waits for a user. The method is const, but it
    // may still write through the pointer. The value returned becomes the result of the box's
    // ShowModal.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_text;
};
} // namespace

// Originator references are ASCII: a code of other characters, typed or pasted, is never stored.
TEST_F(PreferencesDialog, TheFacilityCodeTakesPrintableAsciiOnly)
{
    // A row with typed text needs a stored text too, because the typing wait compares the control
    // with it. Accepted codes have five characters, so the question about short codes does not
    // come up. The non-ASCII bytes stand in their own literal because a hex escape takes in every
    // hex digit that follows, and B, C, D and E are hex digits.
    const struct
    {
        const char* name;
        wxString typed, pasted; // one of the two
        const char* stored;     // null: refused
    } cases[] = {
        {"typed printable", "A~ !Z", "", "A~ !Z"},
        {"pasted letters beyond ASCII", "",
         wxString::FromUTF8("\xC3\x84"
                            "BCDE"),
         nullptr},
        {"pasted tab", "", "AB\tDE", nullptr},
        {"pasted ASCII", "", "QRSTU", "QRSTU"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first row stores a code. If it stayed, the refused rows would find the key and fail
        // their check that nothing was written.
        EmptySettings();
        SrcPreferencesDlg dialog(nullptr);
        ASSERT_TRUE(dialog.IsLoaded());
        wxTextCtrl* facility = Find<wxTextCtrl>(&dialog, "ID_TEXT_EBU_FACILITY");
        wxString note;
        const int result =
            RunModal(&dialog,
                     [&]
                     {
                         // Typing goes through real key events. A pasted text is set with
                         // ChangeValue, which sends neither key events nor wxEVT_TEXT, so the
                         // refusal has to come from the check made on OK.
                         if (!c.typed.empty())
                         {
                             ASSERT_TRUE(guitest::FocusOn(facility));
                             // With the old text selected, the first character typed replaces it
                             // instead of adding to it.
                             facility->SelectAll();
                             wxUIActionSimulator sim;
                             sim.Text(c.typed.utf8_str());
                             EXPECT_TRUE(guitest::WaitFor([&] { return facility->GetValue() == c.stored; }, 10000))
                                 << facility->GetValue();
                         }
                         else
                             facility->ChangeValue(c.pasted);
                         if (c.stored)
                         {
                             Click(Button(&dialog, "wxID_OK"));
                             return;
                         }
                         wxTEST_DIALOG(Click(Button(&dialog, "wxID_OK")), NoteText(&note));
                         // A refusal leaves the dialog open, so Cancel is needed to end the modal
                         // loop.
                         EXPECT_TRUE(dialog.IsModal());
                         Click(Button(&dialog, "wxID_CANCEL"));
                     });
        if (c.stored)
        {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(Text("/Settings/BwfFacilityCode"), wxString(c.stored));
        }
        else
        {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(note, "The EBU facility string may hold printable ASCII characters only.");
            EXPECT_FALSE(Has("/Settings/BwfFacilityCode"));
        }
    }
}

// Both ways out must count as Cancel. The facility code and a slider are changed first, so that
// there is something to discard.
TEST_F(PreferencesDialog, TheCloseBoxAndEscapeCancel)
{
    for (bool escape : {false, true})
    {
        EmptySettings();
        SrcPreferencesDlg dialog(nullptr);
        ASSERT_TRUE(dialog.IsLoaded());
        const int result =
            RunModal(&dialog,
                     [&]
                     {
                         TypeInto(Find<wxTextCtrl>(&dialog, "ID_TEXT_EBU_FACILITY"), "ABCDE");
                         Keys(Slider(&dialog, 0), [](wxUIActionSimulator& sim) { sim.Char(WXK_PAGEUP); });
                         if (escape)
                             Keys(Slider(&dialog, 0), [](wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); });
                         else
                             dialog.Close(); // what the window manager does for the close box
                     });
        EXPECT_EQ(result, wxID_CANCEL) << escape;
        EXPECT_FALSE(Has("/Settings/BwfFacilityCode")) << escape;
        EXPECT_FALSE(Has("/Settings/BufferSizeP2P")) << escape;
        EXPECT_TRUE(Has("winpos/preferences-x")) << "the place is kept on Cancel too";
    }
}

// Template changes do not wait for OK. The steps build on each other: a P2P template is set, a
// wrong one refused, a chooser cancelled and the P2D template deleted, after which Cancel must
// keep that state.
TEST_F(PreferencesDialog, TemplatesAreCheckedSetAndDeletedAtOnce)
{
    const wxString p2p = dir / "p2p.src", p2d = dir / "p2d.src", d2p = dir / "d2p.src";
    ASSERT_EQ(SrcConfigurationP2P().SaveToFile(p2p), 0);
    ASSERT_EQ(SrcConfigurationP2D().SaveToFile(p2d), 0);
    ASSERT_EQ(SrcConfigurationD2P().SaveToFile(d2p), 0);
    SrcThePreferences().Write("/Settings/TemplateP2D", p2d);
    SrcThePreferences().Write("/Settings/TemplateD2P", p2d); // not a D2P configuration

    // The stored templates are checked while the dialog is constructed, so the capture has to
    // surround the constructor.
    testing::internal::CaptureStderr();
    SrcPreferencesDlg dialog(nullptr);
    const std::string opened = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(dialog.IsLoaded());
    EXPECT_NE(opened.find("Invalid template \"" + p2d.ToStdString() + "\". Removing it from the preferences."),
              std::string::npos)
        << opened;
    EXPECT_EQ(Template(&dialog, 1)->GetValue(), p2d);
    EXPECT_EQ(Template(&dialog, 2)->GetValue(), "");
    // Removed means stored empty, not deleted: Text would give "(missing)" for an absent key.
    EXPECT_EQ(Text("/Settings/TemplateD2P"), "") << "the broken template is removed at once";

    std::string refused;
    const int result =
        RunModal(&dialog,
                 [&]
                 {
                     SrcThePreferences().Write("/LastDirs/ConfFile", wxString("/var"));
                     // The answer has to be in place before the click that opens the chooser.
                     chooser.Answer(p2p);
                     Click(Button(&dialog, "ID_BUTTON_SET_TMPL_P2P"));
                     EXPECT_TRUE(guitest::WaitFor([] { return Text("/Settings/TemplateP2P") != "(missing)"; }));
                     EXPECT_EQ(Text("/Settings/TemplateP2P"), p2p);
                     EXPECT_EQ(Template(&dialog, 0)->GetValue(), p2p);
                     ASSERT_EQ(chooser.calls.size(), 1u);
                     EXPECT_EQ(chooser.calls[0].title, "Load Configuration");
                     EXPECT_EQ(chooser.calls[0].folder, "/var") << "the chooser starts in the last folder";
                     EXPECT_EQ(chooser.calls[0].wildcard, "Configurations (*.src)|*.src;");

                     // A D2P file is no P2P template: refused, the old one stays; its folder is remembered.
                     SrcThePreferences().Write("/LastDirs/ConfFile", wxString("/"));
                     testing::internal::CaptureStderr();
                     chooser.Answer(d2p);
                     Click(Button(&dialog, "ID_BUTTON_SET_TMPL_P2P"));
                     // A refused file leaves the template as it was, so the remembered folder is
                     // the change to wait for. It was set to "/" just before, as the first choice
                     // came from this same folder and the wait could have ended at once.
                     EXPECT_TRUE(guitest::WaitFor([&] { return Text("/LastDirs/ConfFile") == dir.Path(); }));
                     refused = testing::internal::GetCapturedStderr();
                     EXPECT_EQ(Text("/Settings/TemplateP2P"), p2p);
                     EXPECT_EQ(Template(&dialog, 0)->GetValue(), p2p);

                     // A chooser left with Cancel changes nothing.
                     chooser.Answer(d2p, wxID_CANCEL);
                     Click(Button(&dialog, "ID_BUTTON_SET_TMPL_D2P"));
                     // A cancelled chooser changes no setting to wait for, so its call is counted
                     // instead: two for P2P and this one.
                     EXPECT_TRUE(guitest::WaitFor([&] { return chooser.calls.size() == 3; }));
                     EXPECT_EQ(Template(&dialog, 2)->GetValue(), "");
                     EXPECT_EQ(Text("/LastDirs/ConfFile"), dir.Path());

                     Click(Button(&dialog, "ID_BUTTON_DEL_TMPL_P2D"));
                     EXPECT_EQ(Template(&dialog, 1)->GetValue(), "");
                     EXPECT_EQ(Text("/Settings/TemplateP2D"), "");

                     // Typed text is never read back: only the buttons change a template.
                     Keys(Template(&dialog, 2), [](wxUIActionSimulator& sim) { sim.Text("typed"); });
                     EXPECT_EQ(Text("/Settings/TemplateD2P"), "");
                     EXPECT_TRUE(guitest::SaveScreenshot(&dialog, "preferences-templates"));
                     Click(Button(&dialog, "wxID_CANCEL"));
                 });
    EXPECT_EQ(result, wxID_CANCEL);
    // The wording differs from the message at opening: a bad choice is only ignored, a bad stored
    // template is removed.
    EXPECT_NE(refused.find("Invalid template \"" + d2p.ToStdString() + "\". Ignored."), std::string::npos) << refused;
    EXPECT_EQ(Text("/Settings/TemplateP2P"), p2p) << "Cancel keeps a template set";
    EXPECT_EQ(Text("/Settings/TemplateP2D"), "") << "and one deleted";
    EXPECT_EQ(Text("/Settings/TemplateD2P"), "");
    // The checked lookup agrees with the settings: a valid template gives its path, a deleted one
    // an empty path.
    EXPECT_EQ(SrcCheckedTemplatePathP2P("/Settings/TemplateP2P"), p2p);
    EXPECT_EQ(SrcCheckedTemplatePathP2D("/Settings/TemplateP2D"), "");
}

// A colour change goes to the settings and to the log's text control as soon as the picker reports
// it, and Cancel does not take it back.
TEST_F(PreferencesDialog, ColoursAreStoredAndAppliedToTheLogAtOnce)
{
    SrcThePreferences().Write("/Settings/ColorBack", wxString("no colour"));
    SrcThePreferences().Write("/Settings/ColorText", wxString("#102030"));
    EXPECT_EQ(SrcFrameLog::ReadColour("/Settings/ColorBack", "#000000"), wxColour(0, 0, 0));
    // A colour with a known name is stored by that name, others as rgb(...). This is why the picks
    // below are stored as "blue" and "rgb(200, 201, 202)".
    EXPECT_EQ(SrcPreferencesDlg::ColourText(wxColour(255, 0, 0)), "red");
    EXPECT_EQ(SrcPreferencesDlg::ColourText(wxColour(1, 2, 3)), "rgb(1, 2, 3)");

    // A stand-in for the log window: a text control with the log's id.
    wxFrame* log = new wxFrame(nullptr, wxID_ANY, "Korvane Log", wxPoint(50, 900), wxSize(400, 200));
    // The dialog is never handed this control. Its id is the link between them, so it must exist
    // under that id before a colour is changed.
    wxTextCtrl* logText =
        new wxTextCtrl(log, XRCID("ID_TEXTCTRL_LOG"), "log line", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    log->Show();
    guitest::Settle(log);

    SrcPreferencesDlg dialog(nullptr);
    ASSERT_TRUE(dialog.IsLoaded());
    wxColourPickerCtrl* back = Find<wxColourPickerCtrl>(&dialog, "ID_COLOURCTRL_BACKGROUND");
    wxColourPickerCtrl* text = Find<wxColourPickerCtrl>(&dialog, "ID_COLOURCTRL_TEXT");
    EXPECT_EQ(back->GetColour(), wxColour("#000000")) << "a colour text that does not parse gives the default";
    EXPECT_EQ(text->GetColour(), wxColour("#102030"));

    const int result = RunModal(&dialog,
                                [&]
                                {
                                    // The toolkit's own colour chooser is not ours to drive; its choice arrives as this
                                    // event.
                                    const wxColour chosen[2] = {wxColour(0, 0, 255), wxColour(200, 201, 202)};
                                    wxColourPickerCtrl* pickers[2] = {back, text};
                                    for (int i = 0; i < 2; ++i)
                                    {
                                        // SetColour changes the picker without sending an event,
                                        // so the event is built by hand. ProcessEvent runs the
                                        // handlers before it returns, and the checks below need no
                                        // wait.
                                        pickers[i]->SetColour(chosen[i]);
                                        wxColourPickerEvent changed(pickers[i], pickers[i]->GetId(), chosen[i]);
                                        pickers[i]->GetEventHandler()->ProcessEvent(changed);
                                    }
                                    EXPECT_EQ(Text("/Settings/ColorBack"), "blue");
                                    EXPECT_EQ(Text("/Settings/ColorText"), "rgb(200, 201, 202)");
                                    EXPECT_EQ(logText->GetBackgroundColour(), chosen[0]);
                                    EXPECT_EQ(logText->GetForegroundColour(), chosen[1]);
                                    Click(Button(&dialog, "wxID_CANCEL"));
                                });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(guitest::SaveScreenshot(log, "preferences-log-colours"));
    EXPECT_EQ(Text("/Settings/ColorBack"), "blue") << "Cancel keeps a colour change";
    // Reads the stored rgb text back. The default passed in is a different colour, so falling back
    // to it would fail.
    EXPECT_EQ(SrcFrameLog::ReadColour("/Settings/ColorText", "#BCBA5F"), wxColour(200, 201, 202));
    // Destroy puts off deleting a top-level window; pumping events gives it the chance to go
    // before the next test.
    log->Destroy();
    guitest::Pump();
}

// A dialog that could not be set up stays usable as an object: IsLoaded is false, and ShowModal
// puts up a message box and returns wxID_CANCEL. Tried first without the resource, then with one
// that lacks the controls.
TEST_F(PreferencesDialog, AMissingResourceOrControlShowsAnError)
{
    // The fixture has already loaded the resource, so it must be taken out before the dialog looks
    // for it.
    UnloadResource("preferences.xrc");
    {
        testing::internal::CaptureStderr();
        SrcPreferencesDlg dialog(nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(dialog.IsLoaded());
        int result = 0;
        wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(result, wxID_CANCEL);
    }
    // A resource of that name without the controls.
    const wxString broken = dir / "broken.xrc";
    {
        // The file object lives in its own block so that it is closed, and its text written out,
        // before the resource system loads it.
        wxFile f(broken, wxFile::write);
        f.Write("<?xml version=\"1.0\"?><resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">"
                "<object class=\"wxDialog\" name=\"Preferences\"><title>P</title></object></resource>");
    }
    ASSERT_TRUE(wxXmlResource::Get()->Load(broken));
    {
        testing::internal::CaptureStderr();
        SrcPreferencesDlg dialog(nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(dialog.IsLoaded());
        EXPECT_NE(
            log.find(
                "The resource \"Preferences\" has no wxSlider ID_SLIDER_BUF_SIZE_P2P. Please check your installation."),
            std::string::npos)
            << log;
        // Starts as 0 so that wxID_CANCEL can only have come from ShowModal.
        int result = 0;
        wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(result, wxID_CANCEL);
    }
    // Both resources use the name "Preferences". The broken one is removed and the real one loaded
    // again, so that later tests in this process find the full dialog.
    wxXmlResource::Get()->Unload(broken);
    ASSERT_TRUE(LoadResource("preferences.xrc"));
}
