#include "SrcJobMode.h"

#include "SrcJobLimits.h"

const SrcJobMode& SrcJobMode::Of(int kind)
{
    // By SrcJobKind.
    static const SrcJobMode modes[] = {
        {SRC_JOB_PCM_TO_PCM, "", ".", true, false},
        {SRC_JOB_PCM_TO_DSD, " - aborting job.", " - aborting job.", false, true},
        {SRC_JOB_DSD_TO_PCM, "", ".", false, true},
    };
    return kind >= 0 && kind < static_cast<int>(sizeof(modes) / sizeof(modes[0])) ? modes[kind] : modes[0];
}
