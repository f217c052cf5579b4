/*
 * Carries the channel strings between the configuration and their text box. To the window they are
 * joined into one text; from the window the text is first judged and then stored, both through
 * SrcParseChannelStrings, so the test sees exactly the pieces that would be kept.
 */
#include "SrcChannelStringsValidator.h"

#include <wx/window.h>

#include "SrcFormatText.h"
#include "SrcValidatorControls.h"

wxString SrcJoinChannelStrings(const wxArrayString& strings)
{
    return SrcJoinStrings(strings, ", ", wxEmptyString);
}

wxArrayString SrcParseChannelStrings(const wxString& text)
{
    wxArrayString strings;
    // The loop below adds at least one piece, so an empty text has to leave here to give none.
    if (text.empty())
        return strings;
    wxString rest = text;
    // Only commas at the very end go: "L,R,," gives two pieces, while "L,R, " ends in a space and
    // gives an empty third.
    while (rest.EndsWith(","))
        rest.RemoveLast();
    for (;;)
    {
        const int comma = rest.Find(',');
        wxString piece = comma == wxNOT_FOUND ? rest : rest.Left((size_t)comma);
        piece.Trim(true).Trim(false);
        // Trimming comes before the cut, so leading spaces use up none of the 4 characters.
        strings.Add(piece.Left(4).Upper());
        if (comma == wxNOT_FOUND)
            break;
        rest = rest.Mid((size_t)comma + 1);
    }
    return strings;
}

SrcChannelStringsValidator::SrcChannelStringsValidator(SrcConfigurationP2D* configuration)
    : m_configuration(configuration)
{
}

SrcChannelStringsValidator::~SrcChannelStringsValidator() {}

wxObject* SrcChannelStringsValidator::Clone() const
{
    // The copy shares the configuration pointer, so the configuration must outlive the clones too.
    return new SrcChannelStringsValidator(*this);
}

bool SrcChannelStringsValidator::TransferToWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    // ChangeValue, unlike SetValue, sends no text event, so filling the box does not look like
    // typing.
    text->ChangeValue(SrcJoinChannelStrings(m_configuration->GetChannelStrings()));
    GetWindow()->Enable(m_configuration->GetChannelMode() == SRC_CHANNEL_MODE_CUSTOM);
    return true;
}

// Characters cut off by the parser are not judged: "centré" passes as CENT. An empty text has no
// pieces and passes.
bool SrcIsChannelStringText(const wxString& text)
{
    // Trimmed white space never reaches an ID, so only what stays is judged.
    for (const wxString& piece : SrcParseChannelStrings(text))
        for (wxUniChar c : piece)
            if (c.GetValue() < 0x20 || c.GetValue() > 0x7E)
                return false;
    return true;
}

bool SrcChannelStringsValidator::TransferFromWindow()
{
    wxTextEntry* text = SrcValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    const wxString typed = text->GetValue();
    if (!SrcIsChannelStringText(typed))
    {
        // As a refused gain: the box shows the stored strings again, which stay.
        text->ChangeValue(SrcJoinChannelStrings(m_configuration->GetChannelStrings()));
        return false;
    }
    // The channel mode is not asked, so the text of a disabled box is stored as well.
    m_configuration->SetChannelStrings(SrcParseChannelStrings(typed));
    return true;
}
