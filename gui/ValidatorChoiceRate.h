#pragma once
#include <wx/dynarray.h>
#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcValidatorControls.h"

// Rate tables of the editors: entry i is the rate in Hz of choice item i.
// P2P and D2P: 44100 to 384000 Hz, items 0 to 7. P2D: 2822400 and 5644800 Hz.
wxArrayInt PcmTargetRateTable();
wxArrayInt DsdTargetRateTable();

// The item of the first equal entry, -1 for a rate not in the table.
int RateItemForRate(const wxArrayInt& rates, int rate);
// The rate of item, or of the default item for any other selection; 0 when
// the table has neither (nothing to store).
int RateForItem(const wxArrayInt& rates, int item, int defaultIndex);

// ID_CHOICE_RATE of every editor, through the configuration's GetTargetRate
// and SetTargetRate. A rate that is not in the table is replaced by the
// default entry when it is shown: the one transfer to the window that
// changes the configuration.
template <typename T> class ValidatorChoiceRate : public wxValidator
{
public:
    ValidatorChoiceRate(T* configuration, const wxArrayInt& rates, int defaultIndex)
        : m_configuration(configuration), m_rates(rates), m_defaultIndex(defaultIndex)
    {
    }
    ValidatorChoiceRate(const ValidatorChoiceRate&) = default;
    ~ValidatorChoiceRate() override {}

    wxObject* Clone() const override { return new ValidatorChoiceRate(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = ValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        int item = RateItemForRate(m_rates, m_configuration->GetTargetRate());
        if (item == wxNOT_FOUND)
        {
            const int rate = RateForItem(m_rates, m_defaultIndex, m_defaultIndex);
            if (rate != 0)
            {
                m_configuration->SetTargetRate(rate);
                item = m_defaultIndex;
            }
        }
        SelectChoiceItem(*choice, item);
        return true;
    }
    bool TransferFromWindow() override
    {
        wxChoice* choice = ValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        const int rate = RateForItem(m_rates, choice->GetSelection(), m_defaultIndex);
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
extern template class ValidatorChoiceRate<SrcConfigurationP2P>;
extern template class ValidatorChoiceRate<SrcConfigurationP2D>;
extern template class ValidatorChoiceRate<SrcConfigurationD2P>;
