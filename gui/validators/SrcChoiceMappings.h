#pragma once
#include <vector>

#include <wx/dynarray.h>

#include "SrcChoiceValidator.h"
#include "SrcTargetFormatChoices.h"

// The choices of the editors, each an item-to-value mapping for SrcChoiceValidator.

// ID_CHOICE_BATCH of every mode. Items 0 to 3 are the batch modes 0 to 3 (Normal, Smart
// Interleave, Interleave All, Split). Any other mode selects nothing (-1); any other selection
// keeps the mode, so an invalid mode stays for the check to report.
int SrcBatchItemForMode(int mode);
int SrcBatchModeForItem(int item, int mode);
SrcChoiceMapping<SrcConfiguration> SrcBatchMapping();

// ID_CHOICE_MODULATOR of the P2D editor. Items 0 to 2 are the modulator types 0 to 2; any other
// type shows item 0 (and so becomes 0 at the next transfer from the window); no selection keeps
// the type.
int SrcModulatorItemForType(int type);
int SrcModulatorTypeForItem(int item, int type);
SrcChoiceMapping<SrcConfigurationP2D> SrcModulatorMapping();

// ID_CHOICE_CHANNEL_MODE of the P2D editor. Item 1 is Custom (2); item 0 is Automatic (1) and
// shows every other mode, and item 0 or no selection store Automatic.
int SrcChannelModeItemForMode(int mode);
int SrcChannelModeForItem(int item);
SrcChoiceMapping<SrcConfigurationP2D> SrcChannelModeMapping();

// ID_CHOICE_TYPE of the P2D editor: only DSDIFF targets are written, so the choice always shows
// item 0 and always stores DSDIFF (1).
SrcChoiceMapping<SrcConfigurationP2D> SrcDsdFileTypeMapping();

// Rate tables of the editors: entry i is the rate in Hz of choice item i.
// P2P and D2P: 44100 to 384000 Hz, items 0 to 7. P2D: 2822400 and 5644800 Hz.
wxArrayInt SrcPcmTargetRateTable();
wxArrayInt SrcDsdTargetRateTable();

// The item of the first equal entry, -1 for a rate not in the table.
int SrcRateItemForRate(const wxArrayInt& rates, int rate);
// The rate of item, or of the default item for any other selection; 0 when
// the table has neither (nothing to store).
int SrcRateForItem(const wxArrayInt& rates, int item, int defaultIndex);

// ID_CHOICE_RATE of every editor, through the configuration's GetTargetRate and SetTargetRate,
// with the table's first entry as the default. A rate that is not in the table is replaced by the
// default entry when it is shown: the one transfer to the window that changes the configuration.
template <typename T, wxArrayInt (*Table)()> SrcChoiceMapping<T> SrcRateMapping()
{
    return {[](T& configuration, wxChoice&)
            {
                const wxArrayInt rates = Table();
                int item = SrcRateItemForRate(rates, configuration.GetTargetRate());
                if (item == wxNOT_FOUND)
                {
                    const int rate = SrcRateForItem(rates, 0, 0);
                    if (rate != 0)
                    {
                        configuration.SetTargetRate(rate);
                        item = 0;
                    }
                }
                return item;
            },
            [](T& configuration, const wxChoice& choice)
            {
                const int rate = SrcRateForItem(Table(), choice.GetSelection(), 0);
                if (rate != 0)
                    configuration.SetTargetRate(rate);
            }};
}

// ID_CHOICE_TYPE of the P2P and D2P editors: the container bits of the target format word. The
// encoding bits stay when another container is picked: the check fits them to it.
template <typename T> SrcChoiceMapping<T> SrcContainerMapping()
{
    return {[](T& configuration, wxChoice&)
            { return SrcContainerItemForFormat(configuration.GetTargetFormat().format); },
            [](T& configuration, const wxChoice& choice)
            {
                int& word = configuration.EditTargetFormat().format;
                word = SrcFormatWordForContainerItem(word, choice.GetSelection());
            }};
}

// True when the choice holds exactly these items, labels and item data.
bool SrcChoiceHoldsEncodings(const wxChoice& choice, const std::vector<SrcEncodingChoice>& items);
// Makes the choice hold exactly these items.
void SrcFillEncodingChoice(wxChoice& choice, const std::vector<SrcEncodingChoice>& items);
// The item data of the selected item; 0 with no selection.
int SrcSelectedEncoding(const wxChoice& choice);

// ID_CHOICE_FORMAT of the P2P and D2P editors: the encoding bits of the target format word, from
// the encodings that the container offers and this libsndfile can write. The choice is refilled
// whenever it holds other items than the word's container offers (another container, the word's
// encoding needs its "not available" item, or the layout's own items of a new editor).
template <typename T> SrcChoiceMapping<T> SrcEncodingMapping()
{
    return {[](T& configuration, wxChoice& choice)
            {
                const int word = configuration.GetTargetFormat().format;
                const std::vector<SrcEncodingChoice> items = SrcEncodingChoicesForFormat(word);
                if (!SrcChoiceHoldsEncodings(choice, items))
                    SrcFillEncodingChoice(choice, items);
                return SrcEncodingItemForFormat(items, word);
            },
            [](T& configuration, const wxChoice& choice)
            {
                int& word = configuration.EditTargetFormat().format;
                word = SrcFormatWordForEncoding(word, SrcSelectedEncoding(choice));
            }};
}

// ID_CHOICE_DITHER of the P2P and D2P editors: the quantizer code. Disabled, with no selection,
// for targets that are not requantised; the code then stays what it was.
template <typename T> SrcChoiceMapping<T> SrcQuantizerMapping()
{
    return {[](T& configuration, wxChoice& choice)
            {
                const bool applies = SrcDitherAppliesToFormat(configuration.GetTargetFormat().format);
                choice.Enable(applies);
                return applies ? SrcDitherItemForQuantizer(configuration.GetQuantizer()) : wxNOT_FOUND;
            },
            [](T& configuration, const wxChoice& choice) {
                configuration.SetQuantizer(
                    SrcQuantizerForDitherItem(choice.GetSelection(), configuration.GetQuantizer()));
            }};
}
