#pragma once
#include <wx/validate.h>
#include <wx/window.h>

// The dialog-wide transfer from the controls into the edited configuration as
// one step: either every validator stores its value, or none does. The
// toolkit's transfer stops at the first validator that refuses (an unreadable
// gain), after the validators before it in the child order have stored
// theirs; here those are undone, so the edited copy is exactly as it was.
// T is the editor's configuration type, which copies completely.
template <typename T> bool SrcTransferAllOrNoneFromWindow(wxWindow& window, T& edited)
{
    const T before = edited;
    if (window.TransferDataFromWindow())
        return true;
    edited = before;
    return false;
}

// The dialog-wide transfer from the controls, every control on its own: a
// validator that refuses (an unreadable gain) keeps its field as it was and
// the others still store theirs, so one bad text never takes the user's other
// changes with it. Visits the children as the toolkit's transfer does, top-level
// windows excepted. False when any validator refused.
inline bool SrcTransferEachFromWindow(wxWindow& window)
{
    bool all = true;
    for (wxWindow* child : window.GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        if (wxValidator* validator = child->GetValidator())
            all = validator->TransferFromWindow() && all;
        all = SrcTransferEachFromWindow(*child) && all;
    }
    return all;
}
