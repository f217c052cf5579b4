// Editing from the main window: the mode's editor on a copy that the frame takes over only after
// OK, the super-batch editor while its box is ticked, and the editor that a drop opens.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>

#include "EditorTestSupport.h"
#include "MainFrameTestSupport.h"
#include "SrcConfigurationEditorD2P.h"
#include "SrcConfigurationEditorP2P.h"
#include "SrcSuperBatchEditor.h"
#include "ValidatorTestSupport.h"

namespace
{
// Fixture for editors that run their own modal loop. Shown gives a frame on screen, EditWith sends
// the click that opens the editor and hands the open dialog to a script, and Press ends the dialog
// from inside that script. The click handler returns only after the modal loop has ended, so
// checks on the frame's own state belong after EditWith.
class MainFrameEdit : public frametest::MainFrameTest
{
protected:
    SrcMainFrame* Shown()
    {
        SrcMainFrame* frame = Build();
        frame->Show();
        guitest::Settle(frame);
        return frame;
    }
    // Presses the frame's Edit button (its click event, so that the editor's modal loop, where the
    // script runs, starts at once); false when the button is disabled.
    template <class E> bool EditWith(SrcMainFrame* frame, const std::function<void(E&)>& script)
    {
        wxButton* edit = frametest::Control<wxButton>(frame, "ID_BUTTON_EDITCONFIG");
        // The event below goes straight to the handler and would reach it even on a disabled
        // button, so the enabled state has to be checked here.
        if (!edit || !edit->IsEnabled())
            return false;
        return edtest::WithModal<E>(
            hook,
            [&]
            {
                wxCommandEvent click(wxEVT_BUTTON, edit->GetId());
                // A hand-made event carries no sender; setting it makes the event look like one
                // the button sent itself.
                click.SetEventObject(edit);
                edit->HandleWindowEvent(click);
            },
            script);
    }
    edtest::AssertsFail asserts;
    edtest::DialogHook hook;
};

// Takes the end of the modal loop as the sign that the click worked: a dialog that refuses OK and
// stays open does not meet the condition.
bool Press(wxDialog& editor, int id)
{
    return edtest::Click(editor.FindWindow(id), [&] { return !editor.IsModal(); });
}
} // namespace

// Two passes over the same configuration: OK must bring 96 kHz into the workspace, and Cancel must
// then leave that 96 kHz alone although 48 kHz was picked in the dialog.
TEST_F(MainFrameEdit, OkTakesTheCopyOverAndCancelChangesNothing)
{
    const std::string take = frametest::WriteWav(dir / "take.wav");
    SrcMainFrame* frame = Shown();
    ASSERT_EQ(frame->Workspace().GetP2P().AddInputFile(wxFileName(frametest::Str(take)), false), SRC_CONFIG_NO_ERROR);
    frame->Workspace().GetP2P().SetDestination(frametest::Str(dir.Path()));
    // The input and destination were set behind the editor's back. With the flag cleared here, the
    // modified state checked below can come only from OK.
    frame->Workspace().SetModified(SRC_MODE_P2P, false);

    ASSERT_TRUE(EditWith<SrcConfigurationEditorP2P>(frame,
                                                    [&](SrcConfigurationEditorP2P& e)
                                                    {
                                                        ASSERT_TRUE(guitest::PickItem(
                                                            edtest::Control<wxChoice>(&e, "ID_CHOICE_RATE"), "96 kHz"));
                                                        EXPECT_TRUE(Press(e, wxID_OK));
                                                    }));
    EXPECT_EQ(frame->Workspace().GetP2P().GetTargetRate(), 96000);
    EXPECT_TRUE(frame->Workspace().IsModified(SRC_MODE_P2P));
    EXPECT_TRUE(frame->Workspace().IsValid(SRC_MODE_P2P));
    EXPECT_TRUE(frametest::LogShows(frame, "P2P configuration changed."));

    // A copy by value, not a reference: comparing the workspace with itself would hide a change.
    // If the cancelled edit leaked, the rates would be 48000 against 96000.
    const SrcConfigurationP2P before = frame->Workspace().GetP2P();
    ASSERT_TRUE(EditWith<SrcConfigurationEditorP2P>(frame,
                                                    [&](SrcConfigurationEditorP2P& e)
                                                    {
                                                        ASSERT_TRUE(guitest::PickItem(
                                                            edtest::Control<wxChoice>(&e, "ID_CHOICE_RATE"), "48 kHz"));
                                                        EXPECT_TRUE(Press(e, wxID_CANCEL));
                                                    }));
    EXPECT_TRUE(frame->Workspace().GetP2P() == before);
    EXPECT_FALSE(frame->IsEditorOpen());
}

TEST_F(MainFrameEdit, TheSuperBatchBoxOpensTheSuperBatchEditor)
{
    SrcMainFrame* frame = Shown();
    frame->SuperBatchCheck()->SetValue(true);
    // SetValue sends no checkbox event, so the update handlers are run by hand to bring the
    // controls in line with the tick before Edit is pressed.
    frame->UpdateWindowUI();
    // Set only inside the script, so it proves that a dialog of the super-batch type really came
    // up.
    bool opened = false;
    ASSERT_TRUE(EditWith<SrcSuperBatchEditor>(frame,
                                              [&](SrcSuperBatchEditor& e)
                                              {
                                                  opened = true;
                                                  EXPECT_TRUE(Press(e, wxID_OK));
                                              }));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(frame->IsEditorOpen());
}

TEST_F(MainFrameEdit, ADroppedDsdFileOpensTheD2PEditorWithIt)
{
    // The upper-case extension is part of the test: the drop must recognise the file regardless of
    // case.
    const std::string dsd = dir / "TAKE.DFF";
    ASSERT_TRUE(valtest::WriteDff(dsd, 2822400, 2, 2822400 / 8, {}));
    SrcMainFrame* frame = Shown();
    // GetDropTarget returns the base class; the cast also checks that the frame's target is one
    // that takes files.
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_TRUE(target);
    size_t listed = 0;
    ASSERT_TRUE(edtest::WithModal<SrcConfigurationEditorD2P>(
        hook,
        [&]
        {
            const wxString name = frametest::Str(dsd);
            EXPECT_TRUE(target->OnDropFiles(10, 10, wxArrayString(1, &name)));
            // The editor opens from the click the drop queued on the frame.
            static_cast<wxEvtHandler*>(frame)->ProcessPendingEvents();
        },
        [&](SrcConfigurationEditorD2P& e)
        {
            // Counted while the dialog is alive, as the editor's own configuration can be read
            // only from inside the script.
            listed = e.m_configuration.GetInputFiles().size();
            EXPECT_TRUE(Press(e, wxID_CANCEL));
        }));
    // The drop itself switched the mode, so cancelling the editor does not switch it back.
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_D2P);
    EXPECT_EQ(listed, 1u);
    // Cancel keeps what the drop added to the frame's own configuration.
    EXPECT_EQ(frame->Workspace().GetD2P().GetInputFiles().size(), 1u);
}
