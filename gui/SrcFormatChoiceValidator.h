#pragma once
#include <cstdint>
#include <vector>

#include <wx/validate.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2P.h"
#include "SrcTargetFormatChoices.h"
#include "SrcValidatorControls.h"

// True when the choice holds exactly these items, labels and item data.
bool SrcChoiceHoldsEncodings(const wxChoice& choice, const std::vector<SrcEncodingChoice>& items);
// Makes the choice hold exactly these items.
void SrcFillEncodingChoice(wxChoice& choice, const std::vector<SrcEncodingChoice>& items);
// The item data of the selected item; 0 with no selection.
int SrcSelectedEncoding(const wxChoice& choice);

// ID_CHOICE_FORMAT of the P2P and D2P editors: the encoding bits of the target
// format word, from the encodings that the container offers and this
// libsndfile can write. The choice is refilled when the container changes
// (or the word's encoding needs its "not available" item); every clone starts
// with no container remembered, so a new editor always fills it.
template <typename T> class SrcFormatChoiceValidator : public wxValidator
{
public:
    explicit SrcFormatChoiceValidator(T* configuration) : m_configuration(configuration), m_container(0) {}
    SrcFormatChoiceValidator(const SrcFormatChoiceValidator& other)
        : wxValidator(other), m_configuration(other.m_configuration), m_container(0)
    {
    }
    ~SrcFormatChoiceValidator() override {}

    wxObject* Clone() const override { return new SrcFormatChoiceValidator(*this); }
    bool TransferToWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        const int word = m_configuration->m_targetFormat.format;
        const int major = word & 0x0FFF0000;
        const std::vector<SrcEncodingChoice> items = SrcEncodingChoicesForFormat(word);
        if (major != m_container || !SrcChoiceHoldsEncodings(*choice, items))
        {
            SrcFillEncodingChoice(*choice, items);
            m_container = major;
        }
        SrcSelectChoiceItem(*choice, SrcEncodingItemForFormat(items, word));
        return true;
    }
    bool TransferFromWindow() override
    {
        wxChoice* choice = SrcValidatorChoiceControl(*this);
        if (!choice || !m_configuration)
            return false;
        int& word = m_configuration->m_targetFormat.format;
        word = SrcFormatWordForEncoding(word, SrcSelectedEncoding(*choice));
        return true;
    }

private:
    T* m_configuration;
    int m_container; // major format whose encodings the choice holds
};

// The instances the editors use, compiled once in the library.
extern template class SrcFormatChoiceValidator<SrcConfigurationP2P>;
extern template class SrcFormatChoiceValidator<SrcConfigurationD2P>;
