/*
 * Writes the input paths as numbered keys beside their count and reads them back. The loader gets
 * the count, scans the existing keys against it and only then reads the paths, so an inconsistent
 * list is refused before a path is taken.
 */
#include "SrcInputKeys.h"

#include <algorithm>

#include "SrcConfiguration.h"
#include "SrcConfigurationFile.h"

bool SrcSaveInputKeys(wxConfigBase& config, const wxArrayString& paths)
{
    const size_t n = paths.size();
    if (!SrcConfigurationFile::WriteLong(config, "INPUT_COUNT", (long)n))
        return false;
    for (size_t i = n; i-- > 0;)
        if (!SrcConfigurationFile::WriteText(config, wxString::Format("INPUT_%i", (int)i), paths[i]))
            return false;
    return true;
}

int SrcLoadInputKeys(wxConfigBase& config, std::vector<wxFileName>& paths, bool& readFailed)
{
    paths.clear();
    readFailed = false;
    long count = 0;
    if (!SrcConfigurationFile::ReadLong(config, "INPUT_COUNT", count))
        return SRC_CONFIG_READ_PARAMETER;
    // An input listed beyond the count would be dropped without a word.
    wxString key;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(key, cookie); more; more = config.GetNextEntry(key, cookie))
    {
        wxString digits;
        unsigned long index = 0;
        // Accepts an index only in the form the saver writes: INPUT_0 and INPUT_12 match, while
        // INPUT_07 and INPUT_COUNT are passed over.
        const bool numbered = key.StartsWith("INPUT_", &digits) && !digits.empty() &&
                              digits.find_first_not_of("0123456789") == wxString::npos &&
                              (digits == "0" || digits[0] != '0');
        // With a count of 2, INPUT_1 passes and INPUT_2 is refused, as are digits too large for
        // unsigned long.
        if (numbered && (!digits.ToULong(&index) || count <= 0 || index >= (unsigned long)count))
        {
            SrcConfigurationFile::Refuse(config, key, "lies beyond INPUT_COUNT");
            return SRC_CONFIG_READ_PARAMETER;
        }
    }
    // The cap keeps a huge count from reserving memory up front; a longer list still grows as it
    // is read.
    paths.reserve((size_t)std::max(0L, std::min(count, 65536L)));
    for (long i = count - 1; i >= 0 && !readFailed; --i)
    {
        wxString path;
        if (SrcConfigurationFile::ReadText(config, wxString::Format("INPUT_%ld", i), path))
            paths.push_back(wxFileName(path));
        else
            readFailed = true;
    }
    return SRC_CONFIG_NO_ERROR;
}
