/*
 * Builds the error logged when a resource lacks an expected control.
 */
#include "SrcFindControl.h"

#include "SrcLogMessage.h"

void SrcLogMissingControl(const wxString& id, const wxString& resource)
{
    SrcLogMessage("The resource \"" + resource + "\" has no control " + id + " of the expected kind.", SRC_LOG_ERROR);
}
