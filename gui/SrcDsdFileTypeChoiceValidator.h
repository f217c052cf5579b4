#pragma once
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"

// ID_CHOICE_TYPE of the P2D editor: only DSDIFF targets are written, so the
// choice always shows item 0 and always stores DSDIFF (1).
class SrcDsdFileTypeChoiceValidator : public wxValidator
{
public:
    explicit SrcDsdFileTypeChoiceValidator(SrcConfigurationP2D* configuration);
    SrcDsdFileTypeChoiceValidator(const SrcDsdFileTypeChoiceValidator&) = default;
    ~SrcDsdFileTypeChoiceValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfigurationP2D* m_configuration;
};
