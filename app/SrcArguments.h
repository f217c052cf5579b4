#pragma once
#include <vector>

#include <wx/string.h>

// The process's arguments as the toolkit takes them. Each is read as a file name is: UTF-8, the
// encoding of every path here, whatever the locale, with the bytes of an argument that is no
// valid UTF-8 kept as they are, so such a name opens the file it names and no argument is ever
// dropped or emptied.
class SrcArguments
{
public:
    SrcArguments(int argc, char** argv);
    virtual ~SrcArguments() = default;
    SrcArguments(const SrcArguments&) = delete;
    SrcArguments& operator=(const SrcArguments&) = delete;

    // Lives as long as this object; ends with a null pointer as argv does.
    wxChar** Argv() { return m_pointers.data(); }
    // A variable because the toolkit's entry takes the count by reference.
    int& Argc() { return m_count; }

    static wxString Decode(const char* arg);

private:
    std::vector<wxString> m_texts;
    std::vector<wxChar*> m_pointers;
    int m_count = 0;
};
