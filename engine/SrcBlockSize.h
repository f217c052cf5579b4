#pragma once
#include <wx/string.h>

#include "QDspSrc.h"
#include "SrcJobMode.h"

// Block sizes in frames that the conversions take; others fail every job.
enum
{
    SRC_MIN_BLOCK_SIZE = QDSP_SRC_MIN_BLOCK,
    SRC_MAX_BLOCK_SIZE = QDSP_SRC_MAX_BLOCK,
    SRC_DEFAULT_BLOCK_SIZE = QDSP_SRC_DEFAULT_BLOCK
};

// False (and the error "Block size %i is outside 256 to 65536 frames." closed by the mode's
// blockEnding) for a block size outside those bounds.
bool SrcCheckBlockSize(int frames, const SrcJobMode& mode);
