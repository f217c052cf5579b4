/*
 * Translates between configuration values and the items of choice controls, in both directions.
 * Each mapping pairs two functions: the first gives the item to select for the configuration, the
 * second stores the value of the selected item. Rates are found by their position in a table,
 * while encoding items carry their subtype as client data.
 */
#include "SrcChoiceMappings.h"

#include <cstdint>

#include "SrcInputFileInfoDsd.h"

namespace
{
wxArrayInt Table(const int* rates, size_t count)
{
    wxArrayInt table;
    for (size_t i = 0; i < count; ++i)
        table.Add(rates[i]);
    return table;
}

// Items from a layout carry no data of ours; asking them for it would be an error.
int ItemSubtype(const wxChoice& choice, unsigned item)
{
    // The pointer is the number itself, as stored by SrcFillEncodingChoice; it points to nothing
    // and must not be dereferenced or freed. Items without data count as subtype 0.
    return choice.HasClientUntypedData() ? static_cast<int>(reinterpret_cast<intptr_t>(choice.GetClientData(item))) : 0;
}
} // namespace

// Mode and item number are the same, which holds only while the layout lists the modes in the
// order of their values. A mode outside the range selects nothing.
int SrcBatchItemForMode(int mode)
{
    return mode >= SRC_BATCH_NORMAL && mode <= SRC_BATCH_SPLIT ? mode : wxNOT_FOUND;
}

// An item outside the range keeps the mode passed in, so a choice without a usable selection
// changes nothing.
int SrcBatchModeForItem(int item, int mode)
{
    return item >= SRC_BATCH_NORMAL && item <= SRC_BATCH_SPLIT ? item : mode;
}

SrcChoiceMapping<SrcConfiguration> SrcBatchMapping()
{
    return {[](SrcConfiguration& configuration, wxChoice&)
            { return SrcBatchItemForMode(configuration.GetBatchMode()); },
            [](SrcConfiguration& configuration, const wxChoice& choice)
            { configuration.SetBatchMode(SrcBatchModeForItem(choice.GetSelection(), configuration.GetBatchMode())); }};
}

// An unknown type shows as item 0. Type 5, for example, selects item 0, and the next transfer then
// stores 0; it stays 5 only if nothing is selected.
int SrcModulatorItemForType(int type)
{
    return type == 1 || type == 2 ? type : 0;
}

int SrcModulatorTypeForItem(int item, int type)
{
    return item >= 0 && item <= 2 ? item : type;
}

SrcChoiceMapping<SrcConfigurationP2D> SrcModulatorMapping()
{
    return {[](SrcConfigurationP2D& configuration, wxChoice&)
            { return SrcModulatorItemForType(configuration.GetModulatorType()); },
            [](SrcConfigurationP2D& configuration, const wxChoice& choice) {
                configuration.SetModulatorType(
                    SrcModulatorTypeForItem(choice.GetSelection(), configuration.GetModulatorType()));
            }};
}

int SrcChannelModeItemForMode(int mode)
{
    return mode == SRC_CHANNEL_MODE_CUSTOM ? 1 : 0;
}

// Unlike the batch and modulator choices, this one does not keep the stored value without a
// selection: everything but item 1 gives the automatic mode.
int SrcChannelModeForItem(int item)
{
    return item == 1 ? SRC_CHANNEL_MODE_CUSTOM : SRC_CHANNEL_MODE_AUTO;
}

SrcChoiceMapping<SrcConfigurationP2D> SrcChannelModeMapping()
{
    return {[](SrcConfigurationP2D& configuration, wxChoice&)
            { return SrcChannelModeItemForMode(configuration.GetChannelMode()); },
            [](SrcConfigurationP2D& configuration, const wxChoice& choice)
            { configuration.SetChannelMode(SrcChannelModeForItem(choice.GetSelection())); }};
}

SrcChoiceMapping<SrcConfigurationP2D> SrcDsdFileTypeMapping()
{
    // Neither function looks at its arguments for a value: item 0 is selected whatever type is
    // stored, and storing sets DSDIFF.
    return {[](SrcConfigurationP2D&, wxChoice&) { return 0; }, [](SrcConfigurationP2D& configuration, const wxChoice&)
            { configuration.SetDsdFileType(SRC_DSD_FILE_DSDIFF); }};
}

// The position in the table is the item number, so its order must match the items of the choice it
// serves.
wxArrayInt SrcPcmTargetRateTable()
{
    static const int kRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    return Table(kRates, sizeof(kRates) / sizeof(kRates[0]));
}

wxArrayInt SrcDsdTargetRateTable()
{
    // 64 and 128 times 44100.
    static const int kRates[] = {2822400, 5644800};
    return Table(kRates, sizeof(kRates) / sizeof(kRates[0]));
}

// With the PCM table, 96000 gives item 3; a rate not in the table gives wxNOT_FOUND, which selects
// nothing.
int SrcRateItemForRate(const wxArrayInt& rates, int rate)
{
    for (size_t i = 0; i < rates.GetCount(); ++i)
        if (rates[i] == rate)
            return (int)i;
    return wxNOT_FOUND;
}

int SrcRateForItem(const wxArrayInt& rates, int item, int defaultIndex)
{
    // Signed, so that an item of -1 compares as below 0. With the PCM table, item -1 and
    // defaultIndex 1 give 48000; when both are out of range, as with an empty table, the result is
    // 0.
    const int count = (int)rates.GetCount();
    if (item >= 0 && item < count)
        return rates[item];
    if (defaultIndex >= 0 && defaultIndex < count)
        return rates[defaultIndex];
    return 0;
}

bool SrcChoiceHoldsEncodings(const wxChoice& choice, const std::vector<SrcEncodingChoice>& items)
{
    // Equal counts are settled first, so the loop can index both lists with one number.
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
    // Counts the leading items that match in label and subtype; the bounds are tested before
    // either list is read. If the choice holds A, B, C and the new list is A, B, D, same is 2: C
    // is deleted and D appended.
    while (same < items.size() && same < choice.GetCount() && choice.GetString((unsigned)same) == items[same].label &&
           ItemSubtype(choice, (unsigned)same) == items[same].subtype)
        ++same;
    if (same == 0)
        choice.Clear();
    // Deleting from the end leaves the positions of the kept items alone.
    while (choice.GetCount() > same)
        choice.Delete(choice.GetCount() - 1);
    for (size_t i = same; i < items.size(); ++i)
        choice.Append(items[i].label, reinterpret_cast<void*>(static_cast<intptr_t>(items[i].subtype)));
}

int SrcSelectedEncoding(const wxChoice& choice)
{
    const int item = choice.GetSelection();
    // 0 stands for no selection, and is also what an item without data gives, so callers cannot
    // tell the two apart.
    if (item == wxNOT_FOUND || item >= (int)choice.GetCount())
        return 0;
    return ItemSubtype(choice, (unsigned)item);
}
