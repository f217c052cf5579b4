/*
 * Converts a path to bytes, leaving out untouched when the result is empty.
 */
#include "SrcJobFiles.h"

#include "SrcMultiBytePath.h"

bool SrcPathToBytes(const wxString& path, std::string& out)
{
    SrcMultiBytePath converter;
    const char* text = converter.Convert(path);
    if (!text || !*text)
        return false;
    out = text;
    return true;
}
