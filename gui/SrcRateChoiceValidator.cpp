/*
 * Holds the rate tables and the lookups between rate and item that the validator template uses in
 * both directions.
 */
#include "SrcRateChoiceValidator.h"

namespace
{
wxArrayInt Table(const int* rates, size_t count)
{
    wxArrayInt table;
    for (size_t i = 0; i < count; ++i)
        table.Add(rates[i]);
    return table;
}
} // namespace

wxArrayInt SrcPcmTargetRateTable()
{
    // The order is the item order of the choice: 96000 is item 3.
    static const int kRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    return Table(kRates, sizeof(kRates) / sizeof(kRates[0]));
}

wxArrayInt SrcDsdTargetRateTable()
{
    static const int kRates[] = {2822400, 5644800};
    return Table(kRates, sizeof(kRates) / sizeof(kRates[0]));
}

int SrcRateItemForRate(const wxArrayInt& rates, int rate)
{
    for (size_t i = 0; i < rates.GetCount(); ++i)
        if (rates[i] == rate)
            return (int)i;
    return wxNOT_FOUND;
}

int SrcRateForItem(const wxArrayInt& rates, int item, int defaultIndex)
{
    const int count = (int)rates.GetCount();
    // With the PCM table and default index 3, item 1 gives 48000 and item -1 falls through to
    // 96000.
    if (item >= 0 && item < count)
        return rates[item];
    if (defaultIndex >= 0 && defaultIndex < count)
        return rates[defaultIndex];
    return 0;
}

// Each type here pairs with an extern template line in the header; a further type needs both.
template class SrcRateChoiceValidator<SrcConfigurationP2P>;
template class SrcRateChoiceValidator<SrcConfigurationP2D>;
template class SrcRateChoiceValidator<SrcConfigurationD2P>;
