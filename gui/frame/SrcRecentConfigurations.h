#pragma once
#include <wx/string.h>

// The configuration files most recently loaded or saved under a new name, newest first, kept in
// the settings store only: "/RecentConfigurations/0" to "/RecentConfigurations/9", full paths as
// given (compared exactly, never environment-expanded), the empty string where there is none.
// GUI thread only, like the store.
class SrcRecentConfigurations
{
public:
    enum
    {
        COUNT = 10,
        FIRST_MENU_ID = 6001, // the menu item of entry i has id FIRST_MENU_ID + i
    };

    static wxString Key(int index);
    // The entry at index; empty when absent or outside the list.
    static wxString Get(int index);
    // Puts path at the head. An entry equal to it moves up, the entries behind it keep their
    // places; a new path pushes the last entry out. False when path is the head already and
    // nothing was written.
    static bool Add(const wxString& path);

    // The menu label of an entry: its file name without folder and extension, shown as typed
    // (a "&" is no mnemonic); the path itself for a name that would be empty.
    static wxString MenuLabel(const wxString& path);
};
