#pragma once
#include <wx/colour.h>

#include "SrcAsyncStreamRedirect.h"

// The standard error stream's redirection: each line goes to the log file, then to the end of the
// log text control in red behind "[error] "; the control's own style applies again after it.
class SrcAsyncCerrRedirect : public SrcAsyncStreamRedirect
{
public:
    static wxColour ErrorColour() { return wxColour(200, 0, 0); }

protected:
    void ShowLines(const std::vector<Line>& lines) override;
};
