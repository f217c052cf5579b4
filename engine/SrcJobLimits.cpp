#include "SrcJobLimits.h"

#include "SrcJobFiles.h"
#include "SrcLogMessage.h"

int SrcMaxJobChannels(int kind)
{
    // Every channel gets its own thread (two for DSD), its own converter and its own block
    // buffers: about 2 MB a PCM channel and 10 MB a DSD channel at the default block size,
    // twice that at the largest. A header alone must not commit the machine to more than
    // about a gigabyte and a few hundred threads before a single frame has been read.
    switch (kind)
    {
    case SRC_JOB_PCM_TO_PCM: return 256;
    case SRC_JOB_PCM_TO_DSD:
    case SRC_JOB_DSD_TO_PCM: return 64;
    default: return 0;
    }
}

bool SrcCheckJobLimits(int kind, const SrcJobFiles& files, const wxString& ending)
{
    const int most = SrcMaxJobChannels(kind);
    if (files.channels <= most)
        return true;
    const wxString first = files.inputs.empty() ? wxString() : wxString::FromUTF8(files.inputs[0].c_str());
    SrcLogMessage(wxString::Format("The job of \"%s\" has %i channels, more than the %i this conversion takes", first,
                                   files.channels, most) +
                      ending,
                  SRC_LOG_ERROR);
    return false;
}
