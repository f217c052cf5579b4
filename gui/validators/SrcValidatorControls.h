#pragma once
// The controls a validator is attached to, found safely: a validator on a control of
// another kind, or on none, finds nothing and its transfer answers false.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textentry.h>
#include <wx/validate.h>

inline wxChoice* SrcValidatorChoiceControl(const wxValidator& validator)
{
    return dynamic_cast<wxChoice*>(validator.GetWindow());
}

inline wxCheckBox* SrcValidatorCheckBoxControl(const wxValidator& validator)
{
    return dynamic_cast<wxCheckBox*>(validator.GetWindow());
}

// Text controls and combo boxes alike.
inline wxTextEntry* SrcValidatorTextControl(const wxValidator& validator)
{
    return dynamic_cast<wxTextEntry*>(validator.GetWindow());
}

inline wxListCtrl* SrcValidatorListControl(const wxValidator& validator)
{
    return dynamic_cast<wxListCtrl*>(validator.GetWindow());
}

// Selects item, or nothing when the choice has no such item (the layout may
// offer fewer items than the values a configuration can hold).
inline void SrcSelectChoiceItem(wxChoice& choice, int item)
{
    choice.SetSelection(item >= 0 && item < (int)choice.GetCount() ? item : wxNOT_FOUND);
}
