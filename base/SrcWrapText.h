#pragma once
#include <wx/string.h>

// Appends text to out broken into lines for the command-line help. Words are the pieces between
// single blanks (two blanks give an empty word; line feeds are ordinary characters). Every line
// but the last ends with a line feed, the lines after the first start with indent blanks, and
// a text of at most width characters is appended unchanged. A word too long for any line gets a
// line of its own.
void SrcWrapText(wxString& out, const wxString& text, unsigned width, unsigned indent);
