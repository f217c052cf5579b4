#pragma once
// The .src reader's fuzz body, shared by the libFuzzer target and the corpus
// test: the bytes are parsed as a document, the header is checked for every
// mode, and the P2P and P2D keys are loaded (with the input list emptied, so
// nothing on disk is probed), saved, and loaded and saved again. Returns 0, or
// the number of the invariant that broke.
#include <cstdint>
#include <string>

#include "SrcConfigurationFile.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"

namespace korvane_fuzz
{
// Loads a mode from doc, saves it into a new document and returns its text;
// 0, or the invariant that broke.
template <typename Mode> int SrcFileRoundTrip(SrcConfigurationFile& doc, std::string& text)
{
    Mode mode;
    const int loaded = mode.Load(doc.Config(), "1.0");
    if (loaded == 22)
        return 0;
    if (loaded != 0)
        return 10;
    wxString summary;
    mode.Describe(summary, -1);
    SrcConfigurationFile out;
    out.WriteHeader(mode.GetModuleName(), mode.GetModuleVersion());
    if (mode.Save(out.Config()) != 0 || !out.Serialize(text))
        return 11;
    return 0;
}

template <typename Mode> int SrcFileStable(SrcConfigurationFile& doc)
{
    std::string first, second;
    if (int broken = SrcFileRoundTrip<Mode>(doc, first))
        return broken;
    if (first.empty())
        return 0;
    SrcConfigurationFile again;
    wxString version;
    if (again.Parse(first.data(), first.size()) != 0 || again.CheckHeader(Mode().GetModuleName(), version) != 0)
        return 12;
    if (int broken = SrcFileRoundTrip<Mode>(again, second))
        return broken;
    // What was written once reads back and writes the same text again.
    return second == first ? 0 : 13;
}

inline int FuzzSrcFileBytes(const uint8_t* data, size_t size)
{
    SrcConfigurationFile doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != 0)
        return size > static_cast<size_t>(SrcConfigurationFile::MAX_FILE_BYTES) ? 0 : 1;
    for (const char* module : {"P2P", "P2D", "D2P"})
    {
        wxString version;
        const int code = doc.CheckHeader(module, version);
        if (code != 0 && (code < 5 || code > 11))
            return 2;
    }
    long count = 0;
    if (SrcConfigurationFile::ReadLong(doc.Config(), "INPUT_COUNT", count))
        for (long i = 0; i < count && i < 64; ++i)
        {
            wxString path;
            SrcConfigurationFile::ReadText(doc.Config(), wxString::Format("INPUT_%ld", i), path);
        }
    // A key marked immutable ("!INPUT_COUNT=...") keeps its list, and loading it would probe the
    // disk for the inputs: only the header is checked then.
    doc.Config().Write("INPUT_COUNT", "0");
    if (SrcConfigurationFile::ReadLong(doc.Config(), "INPUT_COUNT", count) && count != 0)
        return 0;
    if (int broken = SrcFileStable<SrcConfigurationP2P>(doc))
        return broken;
    return SrcFileStable<SrcConfigurationP2D>(doc);
}
} // namespace korvane_fuzz
