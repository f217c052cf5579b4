// Every resource the program loads by name, from its own file, with every control and menu item
// the program looks up by XRC id, of the class the program takes it for. Later windows add rows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "GuiTestResources.h"
#include "GuiTestSupport.h"

namespace
{
// Selects how the test below loads a resource: each value has its own load call, its own owner for
// the loaded object and its own way of looking up the controls.
enum class Kind
{
    Panel,
    MenuBar,
    Dialog,
};

// For windows the toolkit class (or the program's own subclass); for menu items "item", "check"
// (checkable) or "submenu".
struct Control
{
    const char* id;
    const char* className;
};

// One row of the table below. The expected classes are kept per resource because the same id can
// stand for different controls: ID_TEXT_STATUS is a wxTextCtrl in the editors but a wxStaticText
// in the signal generator.
struct Resource
{
    // Two rows may name the same file, as for main.xrc; each row loads it afresh.
    const char* file;
    const char* name;
    // This must fit the object's real type in the file, not its name: SRC_LOG_FRAME is loaded as a
    // panel.
    Kind kind;
    std::vector<Control> controls;
};

// The controls of every configuration editor, then those of its mode.
std::vector<Control> EditorControls(const std::vector<Control>& mode)
{
    std::vector<Control> controls = {{"ID_LISTCTRL_FILES", "wxListCtrl"},
                                     {"ID_TEXT_STATUS", "wxTextCtrl"},
                                     {"ID_BUTTON_ADD", "wxButton"},
                                     {"ID_BUTTON_REMOVE", "wxButton"},
                                     {"ID_BUTTON_REMOVE_ALL", "wxButton"},
                                     {"ID_CHECKBOX_SMARTADD", "wxCheckBox"},
                                     {"ID_TEXTCTRL_FOLDER", "wxTextCtrl"},
                                     {"ID_BUTTON_BROWSE", "wxButton"},
                                     {"ID_CHOICE_BATCH", "wxChoice"},
                                     {"ID_COMBO_GAIN", "wxComboBox"},
                                     {"ID_CHECKBOX_POSTFIX", "wxCheckBox"},
                                     {"ID_TEXTCTRL_POSTFIX", "wxTextCtrl"},
                                     {"ID_BUTTON_GENERATE", "wxButton"},
                                     {"ID_CHOICE_RATE", "wxChoice"},
                                     {"wxID_OK", "wxButton"},
                                     {"wxID_CANCEL", "wxButton"}};
    // Appended to the 16 common controls, so a PCM target editor is checked for 16 + 3 = 19
    // controls and the P2D editor for 16 + 8 = 24.
    controls.insert(controls.end(), mode.begin(), mode.end());
    return controls;
}

// Must stay defined above the table: objects at namespace scope in one file are initialised in the
// order of their definitions, and the table's EditorControls calls copy this list while the table
// is being initialised.
const std::vector<Control> kPcmTargetControls = {
    {"ID_CHOICE_TYPE", "wxChoice"}, {"ID_CHOICE_FORMAT", "wxChoice"}, {"ID_CHOICE_DITHER", "wxChoice"}};

const Resource resources[] = {
    {"log.xrc", "SRC_LOG_FRAME", Kind::Panel, {{"ID_TEXTCTRL_LOG", "SrcTextCtrlLog"}}},
    {"main.xrc",
     "KorvaneMainMenu",
     Kind::MenuBar,
     {{"ID_FILE_OPEN", "item"},
      {"ID_FILE_SAVE", "item"},
      {"ID_FILE_SAVE_AS", "item"},
      {"ID_MENU_LOAD_BLANK_CONF", "item"},
      {"ID_EDIT_CONFIG", "item"},
      {"ID_EDIT_PREFS", "item"},
      {"ID_VIEW_HIST", "item"},
      {"ID_VIEW_LOG", "item"},
      {"ID_PROC_CONV", "item"},
      {"ID_PROC_PAUSE", "item"},
      {"ID_PROC_ABORT", "item"},
      {"ID_TOOLS_SIGGEN", "item"},
      {"wxID_EXIT", "item"},
      {"wxID_HELP", "item"},
      {"wxID_ABOUT", "item"},
      {"ID_SET_P2P", "check"},
      {"ID_SET_P2D", "check"},
      {"ID_SET_D2P", "check"},
      {"ID_MENU_RECENT", "submenu"}}},
    {"main.xrc",
     "KorvanePanel",
     Kind::Panel,
     {{"ID_BUTTON_EDITCONFIG", "wxButton"},
      {"ID_BUTTON_CONVERT", "wxButton"},
      {"ID_BUTTON_ABORT", "wxButton"},
      {"ID_RADIO_P2P", "wxRadioButton"},
      {"ID_RADIO_P2D", "wxRadioButton"},
      {"ID_RADIO_D2P", "wxRadioButton"},
      {"ID_CHECK_SUPER_BATCH", "wxCheckBox"},
      {"ID_TEXT_ELAPSED_TIME", "wxStaticText"},
      {"ID_TEXT_REMAINING_TIME", "wxStaticText"},
      {"ID_TEXT_CONV_SPEED", "wxStaticText"},
      {"ID_TEXT_DATA_PROCESSED", "wxStaticText"},
      {"ID_TEXT_DATA_REMAINING", "wxStaticText"},
      {"ID_GAUGE_PROGRESS", "wxGauge"}}},
    {"confedit_p2p.xrc", "CONF_EDIT_P2P", Kind::Dialog, EditorControls(kPcmTargetControls)},
    {"confedit_d2p.xrc", "CONF_EDIT_D2P", Kind::Dialog, EditorControls(kPcmTargetControls)},
    {"confedit_p2d.xrc", "CONF_EDIT_P2D", Kind::Dialog,
     EditorControls({{"ID_CHOICE_TYPE", "wxChoice"},
                     {"ID_CHOICE_MODULATOR", "wxChoice"},
                     {"ID_CHOICE_CHANNEL_MODE", "wxChoice"},
                     {"ID_TEXTCTRL_CHANNEL_STRINGS", "wxTextCtrl"},
                     {"ID_CHECKBOX_STABILIZER", "wxCheckBox"},
                     {"ID_CHECKBOX_DITHER", "wxCheckBox"},
                     {"ID_CHECKBOX_HISTORY", "wxCheckBox"},
                     {"ID_CHECKBOX_AUTOSAVE_HISTORY", "wxCheckBox"}})},
    {"superbatch.xrc",
     "ID_SUPER_BATCH_EDIT",
     Kind::Dialog,
     {{"ID_LISTCTRL_INPUT", "wxListCtrl"},
      {"ID_BUTTON_ADD", "wxButton"},
      {"ID_BUTTON_REMOVE", "wxButton"},
      {"ID_BUTTON_REMOVE_ALL", "wxButton"},
      {"wxID_OK", "wxButton"},
      {"wxID_CANCEL", "wxButton"}}},
    {"history.xrc",
     "ModLevWndMenu",
     Kind::MenuBar,
     {{"ID_MENU_FILE_LOAD", "item"},
      {"ID_MENU_FILE_SAVE", "item"},
      {"ID_MENU_FILE_CLOSE", "item"},
      {"ID_MENU_VIEW_TOG_MODLEV", "check"},
      {"ID_MENU_VIEW_TOG_INLEV", "check"},
      {"ID_MENU_VIEW_TOG_NUMRST", "check"},
      {"ID_MENU_TOOLS_FINDMAX", "item"}}},
    {"preferences.xrc",
     "Preferences",
     Kind::Dialog,
     {{"ID_SLIDER_BUF_SIZE_P2P", "wxSlider"},
      {"ID_TEXT_BUF_SIZE_CUR_P2P", "wxStaticText"},
      {"ID_SLIDER_BUF_SIZE_P2D", "wxSlider"},
      {"ID_TEXT_BUF_SIZE_CUR_P2D", "wxStaticText"},
      {"ID_SLIDER_BUF_SIZE_D2P", "wxSlider"},
      {"ID_TEXT_BUF_SIZE_CUR_D2P", "wxStaticText"},
      {"ID_TEXTCTRL_TMPL_P2P", "wxTextCtrl"},
      {"ID_BUTTON_SET_TMPL_P2P", "wxButton"},
      {"ID_BUTTON_DEL_TMPL_P2P", "wxButton"},
      {"ID_TEXTCTRL_TMPL_P2D", "wxTextCtrl"},
      {"ID_BUTTON_SET_TMPL_P2D", "wxButton"},
      {"ID_BUTTON_DEL_TMPL_P2D", "wxButton"},
      {"ID_TEXTCTRL_TMPL_D2P", "wxTextCtrl"},
      {"ID_BUTTON_SET_TMPL_D2P", "wxButton"},
      {"ID_BUTTON_DEL_TMPL_D2P", "wxButton"},
      {"ID_COLOURCTRL_BACKGROUND", "wxColourPickerCtrl"},
      {"ID_COLOURCTRL_TEXT", "wxColourPickerCtrl"},
      {"ID_TEXT_EBU_FACILITY", "wxTextCtrl"},
      {"wxID_OK", "wxButton"},
      {"wxID_CANCEL", "wxButton"}}},
    {"signalgenerator.xrc",
     "SignalGenerator",
     Kind::Dialog,
     {{"ID_CHOICE_FF", "wxChoice"},
      {"ID_CHOICE_NF", "wxChoice"},
      {"ID_CHOICE_SR", "wxChoice"},
      {"ID_TEXTCTRL_CH", "wxTextCtrl"},
      {"ID_TEXTCTRL_FREQ", "wxTextCtrl"},
      {"ID_TEXTCTRL_AMP", "wxTextCtrl"},
      {"ID_TEXTCTRL_LEN", "wxTextCtrl"},
      {"ID_TEXTCTRL_FILE", "wxTextCtrl"},
      {"ID_BUTTON_BROWSE", "wxButton"},
      {"ID_TEXT_STATUS", "wxStaticText"},
      {"ID_BUTTON_GEN", "wxButton"},
      {"ID_BUTTON_STOP", "wxButton"},
      {"wxID_CANCEL", "wxButton"}}},
    {"about.xrc", "About", Kind::Dialog, {{"ID_TEXT_VERSION", "wxStaticText"}, {"wxID_OK", "wxButton"}}},
    {"findmax.xrc",
     "SrcModLevFindMaxDlg",
     Kind::Dialog,
     {{"ID_LISTCTRL_MAX_INFO", "wxListCtrl"}, {"ID_BUTTON_REFRESH", "wxButton"}, {"ID_BUTTON_EXIT", "wxButton"}}},
};

// Gives the word that the table uses for a menu item, so that the test can compare it as text with
// className, which holds no class name in menu bar rows.
const char* KindOf(const wxMenuItem* item)
{
    if (item->IsSubMenu())
        return "submenu";
    // IsCheckable is true for radio items as well as check items, so "check" in the table covers
    // both.
    return item->IsCheckable() ? "check" : "item";
}

// Looks up each control of the row below root and checks its class. The ASSERTs leave only this
// function: the controls after a missing one go unchecked, but the calling test goes on with its
// next resource.
void ExpectWindows(wxWindow* root, const Resource& r)
{
    for (const Control& c : r.controls)
    {
        // GetXRCID makes up a new number for a name it does not know, so a control missing from
        // the file shows as a null window here and not as a bad id. FindWindow searches nested
        // children too, so the depth of a control in its sizers and panels does not matter.
        wxWindow* w = root->FindWindow(wxXmlResource::GetXRCID(c.id));
        ASSERT_TRUE(w) << r.name << ": " << c.id;
        // The lookup uses the toolkit's run-time class table. A null result means that the name in
        // the row is misspelt or that the class is not registered in this program, which is told
        // apart from a control of the wrong class.
        const wxClassInfo* wanted = wxClassInfo::FindClass(c.className);
        ASSERT_TRUE(wanted) << c.className;
        // IsKindOf accepts derived classes, so a row may name a base class of the control.
        EXPECT_TRUE(w->IsKindOf(wanted)) << r.name << ": " << c.id << " is a " << w->GetClassInfo()->GetClassName();
    }
}
} // namespace

// Runs every row through the same steps: a fresh loader, a hidden frame as parent, the load call
// for the row's kind, the control checks and the removal of the frame. An ASSERT in this body ends
// the whole test, unlike one in ExpectWindows.
TEST(Resources, EveryResourceFromItsFileWithItsControls)
{
    guitest::UseTestHomeWithDataDir();
    for (const Resource& r : resources)
    {
        // Adds the resource's name to each failure of this round, including those reported inside
        // ExpectWindows.
        SCOPED_TRACE(r.name);
        // A resource loader of its own that knows only this file.
        wxXmlResource own;
        // A loader made this way knows no classes until its handlers are added; without them it
        // could not build any object.
        own.InitAllHandlers();
        ASSERT_TRUE(own.Load(guitest::ResourceFile(r.file))) << r.file;
        // Made with new because the toolkit deletes top-level windows itself after Destroy.
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, r.name);
        switch (r.kind)
        {
        case Kind::Panel:
        {
            // The panel becomes a child of the frame and goes away with it.
            wxPanel* panel = own.LoadPanel(frame, r.name);
            ASSERT_TRUE(panel);
            ExpectWindows(panel, r);
            break;
        }
        case Kind::Dialog:
        {
            // The dialog is made empty and then filled from the file. It is deleted at the end of
            // this block, before the frame: a dialog still alive then would be destroyed as the
            // frame's child and once more by the pointer.
            std::unique_ptr<wxDialog> dialog(new wxDialog);
            ASSERT_TRUE(own.LoadDialog(dialog.get(), frame, r.name));
            ExpectWindows(dialog.get(), r);
            break;
        }
        case Kind::MenuBar:
        {
            wxMenuBar* bar = own.LoadMenuBar(frame, r.name);
            ASSERT_TRUE(bar);
            // The frame owns the bar from here on, so nothing in this case deletes it.
            frame->SetMenuBar(bar);
            for (const Control& c : r.controls)
            {
                // The search goes down into submenus, so the table need not say where in the bar
                // an item sits.
                const wxMenuItem* item = bar->FindItem(wxXmlResource::GetXRCID(c.id));
                ASSERT_TRUE(item) << c.id;
                EXPECT_STREQ(KindOf(item), c.className) << c.id;
            }
            break;
        }
        }
        // Destroy only marks a top-level window for deletion at idle time, hence the Pump before
        // the next round makes its frame.
        frame->Destroy();
        guitest::Pump();
    }
}

// The test above gives each row a loader of its own; this one asks only whether the loading call
// for the whole set reports success.
TEST(Resources, AllProgramFilesLoad)
{
    EXPECT_TRUE(guitest::LoadProgramResources());
}
