#pragma once
#include <unordered_map>
#include <unordered_set>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "SrcFileIdentity.h"

// Extension of a target of a format word's major format ("wav", "aiff", ...,
// "dff", "mp3"); "invalid" for a major format without one.
wxString SrcTargetExtensionForFormat(int formatWord);
// Extension of a DSD target: 1 "dff", 2 "raw", anything else "invalid".
wxString SrcTargetExtensionForDsdType(int dsdFileType);

// Appends (source, target) to overwrites when target exists and is not listed
// yet; then either records (source, target) in targets or, when target is
// already there, (its earlier source, source, target) in collisions. Exact
// comparison: paths that differ in case are different targets.
void SrcCheckTargetCollision(wxArrayString& overwrites, wxArrayString& targets, wxArrayString& collisions,
                             const wxString& target, const wxString& source);

// The overwrite and collision lists of SrcCheckTargetCollision, with hashed look-ups so that a run
// of many outputs is listed in linear time; the lists come out exactly as the function makes them.
class SrcTargetConflictLists
{
public:
    SrcTargetConflictLists(wxArrayString& overwrites, wxArrayString& collisions)
        : m_overwrites(overwrites), m_collisions(collisions)
    {
    }
    void Add(const wxString& target, const wxString& source);

private:
    wxArrayString& m_overwrites;
    wxArrayString& m_collisions;
    std::unordered_set<wxString, SrcPathHash> m_overwritten;
    std::unordered_map<wxString, wxString, SrcPathHash> m_firstSource;
};
