#pragma once
#include <wx/validate.h>

#include "SrcConfiguration.h"

// A text control bound to one text field of the edited configuration, taken
// as typed: whether the text is usable is the configuration check's verdict.
class SrcTextFieldValidator : public wxValidator
{
public:
    typedef const wxString& (SrcConfiguration::*Getter)() const;
    typedef void (SrcConfiguration::*Setter)(const wxString&);

    SrcTextFieldValidator(SrcConfiguration* configuration, Getter get, Setter set);
    SrcTextFieldValidator(const SrcTextFieldValidator&) = default;
    ~SrcTextFieldValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfiguration* m_configuration;
    Getter m_get;
    Setter m_set;
};
