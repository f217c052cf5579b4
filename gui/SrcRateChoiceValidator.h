#pragma once
#include <wx/dynarray.h>
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcValidatorControls.h"

// Rate tables of the editors: entry i is the rate in Hz of choice item i.
// P2P and D2P: 44100 to 384000 Hz, items 0 to 7. P2D: 2822400 and 5644800 Hz.
wxArrayInt SrcPcmTargetRateTable();
wxArrayInt SrcDsdTargetRateTable();

// The item of the first equal entry, -1 for a rate not in the table.
int SrcRateItemForRate(const wxArrayInt& rates, int rate);
// The rate of item, or of the default item for any other selection; 0 when
// the table has neither (nothing to store).
int SrcRateForItem(const wxArrayInt& rates, int item, int defaultIndex);

// ID_CHOICE_RATE of every editor, through the configuration's GetTargetRate
// and SetTargetRate. A rate that is not in the table is replaced by the
// default entry when it is shown: the one transfer to the window that
// changes the configuration.
template <typename T> class SrcRateChoiceValidator : public wxValidator
{
public:
    SrcRateChoiceValidator(T* configuration, const wxArrayInt& rates, int defaultIndex)
        : m_configuration(configuration), m_rates(rates), m_defaultIndex(defaultIndex)
    {
    }
    SrcRateChoiceValidator(const SrcRateChoiceValidator&) = default;
    ~SrcRateChoiceValidator() override {}

    wxObject* Clone() const override { return new SrcRateChoiceValidator(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        int item = SrcRateItemForRate(m_rates, m_configuration->GetTargetRate());
        if (item == wxNOT_FOUND)
        {
            const int rate = SrcRateForItem(m_rates, m_defaultIndex, m_defaultIndex);
            if (rate != 0)
            {
                m_configuration->SetTargetRate(rate);
                item = m_defaultIndex;
            }
        }
        SrcSelectChoiceItem(*choice, item);
        return true;
    }
    bool TransferFromWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        const int rate = SrcRateForItem(m_rates, choice->GetSelection(), m_defaultIndex);
        if (rate != 0)
            m_configuration->SetTargetRate(rate);
        return true;
    }

private:
    T* m_configuration;
    wxArrayInt m_rates;
    int m_defaultIndex;
};

// The instances the editors use, compiled once in the library.
extern template class SrcRateChoiceValidator<SrcConfigurationP2P>;
extern template class SrcRateChoiceValidator<SrcConfigurationP2D>;
extern template class SrcRateChoiceValidator<SrcConfigurationD2P>;
