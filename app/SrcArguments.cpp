#include "SrcArguments.h"

#include <cstring>

#include <wx/strconv.h>

SrcArguments::SrcArguments(int argc, char** argv)
{
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        texts.push_back(Decode(argv[i]));
    // The pointers are taken only now: growing the vector above may have moved the strings.
    for (wxString& t : texts)
        pointers.push_back(const_cast<wxChar*>(static_cast<const wxChar*>(t.wc_str())));
    pointers.push_back(nullptr);
    count = static_cast<int>(texts.size());
}

wxString SrcArguments::Decode(const char* arg)
{
    if (!arg || !*arg)
        return wxString();
    wxString text = wxString::FromUTF8(arg);
    if (!text.empty())
        return text;
    text = wxString(arg, wxConvLocal);
    if (!text.empty())
        return text;
    return wxString(arg, wxConvISO8859_1);
}
