/*
 * Converts between the stored channel strings and one comma-separated text box. Storing checks the
 * text before assigning anything, so a refused text leaves the configuration alone. The check and
 * the store use the same parser, so what is judged is what gets stored.
 */
#include "ValidatorChString.h"

#include <wx/window.h>

#include "SrcFormatText.h"
#include "SrcValidatorControls.h"

wxString JoinChannelStrings(const wxArrayString& strings)
{
    return JoinStrings(strings, ", ", wxEmptyString);
}

wxArrayString ParseChannelStrings(const wxString& text)
{
    wxArrayString strings;
    // Without this return, empty text would give a list holding one empty string instead of an
    // empty list.
    if (text.empty())
        return strings;
    wxString rest = text;
    // Only commas at the very end are dropped. Inner gaps keep their place: "l,,r," gives L, an
    // empty string and R.
    while (rest.EndsWith(","))
        rest.RemoveLast();
    for (;;)
    {
        const int comma = rest.Find(',');
        wxString piece = comma == wxNOT_FOUND ? rest : rest.Left((size_t)comma);
        piece.Trim(true).Trim(false);
        // Cut after trimming, so leading blanks do not use up the four characters: " left1" gives
        // LEFT.
        strings.Add(piece.Left(4).Upper());
        if (comma == wxNOT_FOUND)
            break;
        rest = rest.Mid((size_t)comma + 1);
    }
    return strings;
}

ValidatorChString::ValidatorChString(SrcConfigurationP2D* configuration) : m_configuration(configuration) {}

ValidatorChString::~ValidatorChString() {}

wxObject* ValidatorChString::Clone() const
{
    return new ValidatorChString(*this);
}

bool ValidatorChString::TransferToWindow()
{
    wxTextEntry* text = ValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    text->ChangeValue(JoinChannelStrings(m_configuration->m_channelStrings));
    GetWindow()->Enable(m_configuration->m_channelMode == ChannelModeCustom);
    return true;
}

// Characters past the fourth of a piece are cut by the parser and so are not judged either.
bool IsChannelStringText(const wxString& text)
{
    // Trimmed white space never reaches an ID, so only what stays is judged.
    for (const wxString& piece : ParseChannelStrings(text))
        for (wxUniChar c : piece)
            if (c.GetValue() < 0x20 || c.GetValue() > 0x7E)
                return false;
    return true;
}

bool ValidatorChString::TransferFromWindow()
{
    wxTextEntry* text = ValidatorTextControl(*this);
    if (!text || !m_configuration)
        return false;
    const wxString typed = text->GetValue();
    if (!IsChannelStringText(typed))
    {
        // As a refused gain: the box shows the stored strings again, which stay.
        text->ChangeValue(JoinChannelStrings(m_configuration->m_channelStrings));
        return false;
    }
    m_configuration->m_channelStrings = ParseChannelStrings(typed);
    return true;
}
