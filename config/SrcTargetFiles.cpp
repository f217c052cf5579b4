/*
 * Gives targets their file extensions and finds those that already exist or are claimed by more
 * than one source. The findings go into flat string lists: pairs of source and target for
 * overwrites, triples of first source, later source and target for collisions.
 * SrcCheckTargetCollision searches such lists directly, while SrcTargetConflictLists keeps hashed
 * copies of the targets beside them.
 */
#include "SrcTargetFiles.h"

#include <wx/filefn.h>

void SrcCheckTargetCollision(wxArrayString& overwrites, wxArrayString& targets, wxArrayString& collisions,
                             const wxString& target, const wxString& source)
{
    if (wxFileExists(target))
    {
        bool listed = false;
        // Targets stand at the odd places of the pair list, hence the start at 1 and the step of
        // 2.
        for (size_t i = 1; i < overwrites.size() && !listed; i += 2)
            listed = overwrites[i] == target;
        if (!listed)
        {
            overwrites.Add(source);
            overwrites.Add(target);
        }
    }
    for (size_t i = 1; i < targets.size(); i += 2)
    {
        if (targets[i] == target)
        {
            // The later source is not added to targets, so each collision names the first one: a,
            // b and c all writing x give (a, b, x) and (a, c, x).
            collisions.Add(targets[i - 1]);
            collisions.Add(source);
            collisions.Add(target);
            return;
        }
    }
    targets.Add(source);
    targets.Add(target);
}

wxString SrcTargetExtensionForFormat(int formatWord)
{
    switch (formatWord & 0x0FFF0000)
    {
    case 0x010000: // WAV
    case 0x0B0000: // W64
    case 0x130000: // WAVEX
    case 0x220000: // RF64
        return "wav";
    case 0x020000: return "aiff";
    case 0x030000: return "au";
    case 0x040000: return "raw";
    case 0x050000: return "paf";
    case 0x0C0000: // MAT4
    case 0x0D0000: // MAT5
        return "mat";
    case 0x160000: return "sd2";
    case 0x170000: return "flac";
    case 0x180000: return "caf";
    case 0x200000: return "ogg";
    case 0x0FF10000: // DSDIFF
        return "dff";
    case 0x0FF20000: // MP3
        return "mp3";
    default: return "invalid";
    }
}

wxString SrcTargetExtensionForDsdType(int dsdFileType)
{
    if (dsdFileType == 1)
        return "dff";
    if (dsdFileType == 2)
        return "raw";
    return "invalid";
}

void SrcTargetConflictLists::Add(const wxString& target, const wxString& source)
{
    // The set is asked first, which spares a file system query for a target already listed.
    if (!m_overwritten.count(target) && wxFileExists(target))
    {
        m_overwritten.insert(target);
        m_overwrites.Add(source);
        m_overwrites.Add(target);
    }
    // For a known target emplace keeps the stored entry and returns it, so first->second below is
    // the earliest source.
    const auto first = m_firstSource.emplace(target, source);
    if (first.second)
        return;
    m_collisions.Add(first.first->second);
    m_collisions.Add(source);
    m_collisions.Add(target);
}
