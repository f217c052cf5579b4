#pragma once
#include <wx/arrstr.h>
#include <wx/validate.h>

#include "SrcConfigurationP2D.h"

// The strings joined with ", "; no strings give an empty text.
wxString SrcJoinChannelStrings(const wxArrayString& strings);

// The text cut at every ",": empty pieces before the first comma and between
// commas stay, trailing commas add none, a text of commas alone is one empty
// piece and an empty text none. Each piece is trimmed, cut to 4 characters
// (a DSDIFF channel ID) and made upper case: "l, r ,center" gives L, R, CENT.
wxArrayString SrcParseChannelStrings(const wxString& text);

// True when every piece of SrcParseChannelStrings holds printable ASCII only: a
// DSDIFF channel ID is written as these bytes.
bool SrcIsChannelStringText(const wxString& text);

// ID_TEXTCTRL_CHANNEL_STRINGS of the P2D editor: usable only with custom
// channel strings (channel mode 2); the mode itself is the channel mode choice's.
// A text with a control or non-ASCII character is refused: the box shows the
// stored strings again, which stay, and the transfer answers false.
class SrcChannelStringsValidator : public wxValidator
{
public:
    explicit SrcChannelStringsValidator(SrcConfigurationP2D* configuration);
    SrcChannelStringsValidator(const SrcChannelStringsValidator&) = default;
    ~SrcChannelStringsValidator() override;

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    SrcConfigurationP2D* m_configuration;
};
