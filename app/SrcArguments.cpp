#include "SrcArguments.h"

#include "SrcMultiBytePath.h"

SrcArguments::SrcArguments(int argc, char** argv)
{
    // Before the first argument is read: the arguments name files, and the toolkit's file
    // functions must name the same ones.
    SrcMultiBytePath::UseForFileNames();
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        m_texts.push_back(Decode(argv[i]));
    // The pointers are taken only now: growing the vector above may have moved the strings.
    for (wxString& t : m_texts)
        m_pointers.push_back(const_cast<wxChar*>(static_cast<const wxChar*>(t.wc_str())));
    m_pointers.push_back(nullptr);
    m_count = static_cast<int>(m_texts.size());
}

wxString SrcArguments::Decode(const char* arg)
{
    return SrcMultiBytePath::ToText(arg);
}
