#pragma once
#include <wx/string.h>

struct SrcJobFiles;

// The conversions, for the limits of their jobs.
enum SrcJobKind
{
    SRC_JOB_PCM_TO_PCM = 0,
    SRC_JOB_PCM_TO_DSD = 1,
    SRC_JOB_DSD_TO_PCM = 2
};

// Most channels one job of the kind takes (0 for an unknown kind).
int SrcMaxJobChannels(int kind);

// True when the job's channel count fits its kind. Else false and the error "The job of
// \"<first input>\" has N channels, more than the M this conversion takes" closed by ending.
// For the start of BeginJob, before anything is allocated for the channels.
bool SrcCheckJobLimits(int kind, const SrcJobFiles& files, const wxString& ending);
