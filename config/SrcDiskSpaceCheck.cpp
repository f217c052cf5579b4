/*
 * Compares a required number of bytes with the free space of the drive that holds a destination
 * folder, and turns the outcome into a configuration error code.
 */
#include "SrcDiskSpaceCheck.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "SrcConfiguration.h"
#include "SrcLogMessage.h"
#include "SrcTargetSize.h"

int SrcCheckDiskSpace(const wxString& destination, uint64_t need, bool verbose)
{
    wxString folder = destination;
    if (!wxDir::Exists(folder))
    {
        // Exactly one level is removed: a missing /a/b/c is measured on /a/b.
        wxFileName parent;
        parent.AssignDir(folder);
        parent.RemoveLastDir();
        folder = parent.GetPath(wxPATH_GET_VOLUME);
        if (folder.empty())
            folder = wxFileName::GetPathSeparator();
    }
    wxDiskspaceSize_t total = 0, free = 0;
    {
        // Silences the message wxWidgets would log itself when the query fails; the inner scope
        // ends this right after the query.
        wxLogNull quiet;
        if (!wxGetDiskSpace(folder, &total, &free))
            return SRC_CONFIG_DISK_SPACE_UNKNOWN;
    }
    const uint64_t totalBytes = (uint64_t)total.GetValue();
    const uint64_t freeBytes = (uint64_t)free.GetValue();
    const wxString figures = SrcFormatByteSize(totalBytes) +
                             "\n\tbytes available on disk: " + SrcFormatByteSize(freeBytes) +
                             "\n\tbytes required:          " + SrcFormatByteSize(need);
    // A need that equals the free space exactly still passes.
    if (need > freeBytes)
    {
        SrcLogMessage("Insufficient disk space:\n\ttotal disk capacity:     " + figures, SRC_LOG_ERROR);
        return SRC_CONFIG_DISK_SPACE_INSUFFICIENT;
    }
    if (verbose)
        SrcLogMessage("Disk space:\n\ttotal disk capacity:     " + figures, SRC_LOG_INFO);
    return SRC_CONFIG_NO_ERROR;
}
