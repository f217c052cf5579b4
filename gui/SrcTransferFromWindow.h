#pragma once
#include <wx/window.h>

// The dialog-wide transfer from the controls into the edited configuration as
// one step: either every validator stores its value, or none does. The
// toolkit's transfer stops at the first validator that refuses (an unreadable
// gain), after the validators before it in the child order have stored
// theirs; here those are undone, so the edited copy is exactly as it was.
// T is the editor's configuration type, which copies completely.
template <typename T> bool TransferAllOrNoneFromWindow(wxWindow& window, T& edited)
{
    const T before = edited;
    if (window.TransferDataFromWindow())
        return true;
    edited = before;
    return false;
}
