/*
 * Fills, compares and reads a choice whose items carry their encoding subtype as a number inside
 * the client data pointer. The three functions must agree on that cast.
 */
#include "ValidatorChoiceFormat.h"

bool ChoiceHoldsEncodings(const wxChoice& choice, const std::vector<EncodingChoice>& items)
{
    // Equal counts keep the loop's index valid for both lists.
    if (choice.GetCount() != (unsigned)items.size())
        return false;
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        if (choice.GetString(i) != items[i].label || (intptr_t)choice.GetClientData(i) != items[i].subtype)
            return false;
    return true;
}

void FillEncodingChoice(wxChoice& choice, const std::vector<EncodingChoice>& items)
{
    choice.Clear();
    for (const EncodingChoice& item : items)
        choice.Append(item.label, (void*)(intptr_t)item.subtype);
}

int SelectedEncoding(const wxChoice& choice)
{
    const int item = choice.GetSelection();
    // No selection returns 0, the same result as an item whose subtype is 0.
    if (item == wxNOT_FOUND || item >= (int)choice.GetCount())
        return 0;
    return (int)(intptr_t)choice.GetClientData((unsigned)item);
}

template class ValidatorChoiceFormat<SrcConfigurationP2P>;
template class ValidatorChoiceFormat<SrcConfigurationD2P>;
