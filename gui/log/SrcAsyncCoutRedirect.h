#pragma once
#include "SrcAsyncStreamRedirect.h"

// The standard output stream's redirection: each line goes to the log file, then to the end of
// the log text control as it is.
class SrcAsyncCoutRedirect : public SrcAsyncStreamRedirect
{
protected:
    void ShowLines(const std::vector<Line>& lines) override;
};
