#include "SrcWrapText.h"

void SrcWrapText(wxString& out, const wxString& text, unsigned width, unsigned indent)
{
    wxString rest = text;
    bool first = true;
    while (rest.length() > width)
    {
        wxString line = first ? wxString() : wxString(' ', indent);
        // Take words until the line reaches the width; always at least one, so a long indent
        // cannot stall the loop.
        unsigned words = 0;
        while (!rest.empty() && (words == 0 || line.length() < width))
        {
            const size_t blank = rest.find(' ');
            if (blank == wxString::npos)
            {
                line += rest + ' ';
                rest.clear();
            }
            else
            {
                line += rest.substr(0, blank + 1);
                rest.erase(0, blank + 1);
            }
            ++words;
        }
        line.RemoveLast();
        // The word that reached the width goes back to the next line, unless it is the only one:
        // such a word never fits and stands on a line of its own.
        if (words > 1)
        {
            const size_t last = line.rfind(' ');
            const wxString back = line.substr(last + 1);
            rest = rest.empty() ? back : back + ' ' + rest;
            line.erase(last);
        }
        out += line;
        if (rest.empty())
            return; // a long last word: no empty indented line after it
        out += '\n';
        first = false;
    }
    if (!first)
        rest.Prepend(wxString(' ', indent));
    out += rest;
}
