/*
 * Reads the selection of a list control into a sorted vector of numbers.
 */
#include "SrcListSelection.h"

#include <algorithm>

#include <wx/listctrl.h>

std::vector<long> SrcSelectedItemData(const wxListCtrl* list)
{
    std::vector<long> data;
    if (!list)
        return data;
    // Starting from -1 includes row 0; a result of -1 ends the search.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        data.push_back(list->IsVirtual() ? row : (long)list->GetItemData(row));
    std::sort(data.begin(), data.end());
    return data;
}
