#include "SrcArguments.h"

#include "SrcMultiBytePath.h"

SrcArguments::SrcArguments(int argc, char** argv)
{
    // Before the first argument is read: the arguments name files, and the toolkit's file
    // functions must name the same ones.
    SrcMultiBytePath::UseForFileNames();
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
    return SrcMultiBytePath::ToText(arg);
}
