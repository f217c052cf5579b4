#include "SrcMultiBytePath.h"

#include <cstring>

#include <wx/strconv.h>

#include "SrcLogMessage.h"

namespace
{
const char kEmpty[] = "";

// NUL would cut the path short and name another file; surrogates and code points beyond U+10FFFF
// have no well-formed UTF-8 form (the toolkit would write ill-formed bytes or assert).
bool Representable(const wxString& path)
{
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it)
    {
        const unsigned long c = static_cast<unsigned long>((*it).GetValue());
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
    }
    return true;
}

const char* Failed(const wxString& path)
{
    SrcLogMessage("Path \"" + path + "\" can not be converted to multi byte representation.", SRC_LOG_ERROR);
    return kEmpty;
}
}  // namespace

const char* SrcMultiBytePath::Convert(const wxString& path)
{
    if (!Representable(path))
        return Failed(path);
    const wxWCharBuffer wide = path.wc_str();
    const size_t needed = wxConvFileName->FromWChar(nullptr, 0, wide.data());
    if (needed == wxCONV_FAILED)
        return Failed(path);
    buffer.reset(new char[needed + 1]());
    if (wxConvFileName->FromWChar(buffer.get(), needed + 1, wide.data()) == wxCONV_FAILED)
        return Failed(path);
    return buffer.get();
}
