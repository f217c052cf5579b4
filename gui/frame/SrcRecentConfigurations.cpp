/*
 * Keeps a move-to-front list directly in the settings store, with no copy in memory.
 */
#include "SrcRecentConfigurations.h"

#include <wx/filename.h>

#include "SrcPreferences.h"

wxString SrcRecentConfigurations::Key(int index)
{
    return wxString::Format("/RecentConfigurations/%i", index);
}

wxString SrcRecentConfigurations::Get(int index)
{
    wxString value;
    if (index >= 0 && index < COUNT)
        SrcThePreferences().Read(Key(index), &value);
    return value;
}

bool SrcRecentConfigurations::Add(const wxString& path)
{
    int found = 0;
    // Ends at COUNT when path is absent, otherwise at the slot that the shift below may overwrite.
    // With path in slot 2, slot 1 moves to 2, then 0 to 1.
    while (found < COUNT && Get(found) != path)
        ++found;
    if (found == 0)
        return false;
    // Not found: the last entry falls off the end.
    for (int j = (found < COUNT ? found : COUNT - 1) - 1; j >= 0; --j)
        SrcThePreferences().Write(Key(j + 1), Get(j));
    SrcThePreferences().Write(Key(0), path);
    return true;
}

wxString SrcRecentConfigurations::MenuLabel(const wxString& path)
{
    wxString name = wxFileName(path).GetName();
    if (name.empty())
        name = path;
    name.Replace("&", "&&");
    return name;
}
