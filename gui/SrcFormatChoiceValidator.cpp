#include "SrcFormatChoiceValidator.h"

namespace
{
// Items from a layout carry no data of ours; asking them for it would be an error.
int ItemSubtype(const wxChoice& choice, unsigned item)
{
    return choice.HasClientUntypedData() ? static_cast<int>(reinterpret_cast<intptr_t>(choice.GetClientData(item))) : 0;
}
} // namespace

bool SrcChoiceHoldsEncodings(const wxChoice& choice, const std::vector<SrcEncodingChoice>& items)
{
    if (choice.GetCount() != (unsigned)items.size())
        return false;
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        if (choice.GetString(i) != items[i].label || ItemSubtype(choice, i) != items[i].subtype)
            return false;
    return true;
}

void SrcFillEncodingChoice(wxChoice& choice, const std::vector<SrcEncodingChoice>& items)
{
    // Items the choice already holds in place stay: only what differs at the
    // end is removed and appended, so a choice refilled while the user steps
    // through it with the keys keeps working.
    size_t same = 0;
    while (same < items.size() && same < choice.GetCount() && choice.GetString((unsigned)same) == items[same].label &&
           ItemSubtype(choice, (unsigned)same) == items[same].subtype)
        ++same;
    if (same == 0)
        choice.Clear();
    while (choice.GetCount() > same)
        choice.Delete(choice.GetCount() - 1);
    for (size_t i = same; i < items.size(); ++i)
        choice.Append(items[i].label, reinterpret_cast<void*>(static_cast<intptr_t>(items[i].subtype)));
}

int SrcSelectedEncoding(const wxChoice& choice)
{
    const int item = choice.GetSelection();
    if (item == wxNOT_FOUND || item >= (int)choice.GetCount())
        return 0;
    return ItemSubtype(choice, (unsigned)item);
}

template class SrcFormatChoiceValidator<SrcConfigurationP2P>;
template class SrcFormatChoiceValidator<SrcConfigurationD2P>;
