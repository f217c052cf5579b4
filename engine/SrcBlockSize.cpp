/*
 * Tests a block size against both inclusive limits, so 256 and 65536 pass, while 255 is logged as
 * an error and gives false.
 */
#include "SrcBlockSize.h"

#include "SrcLogMessage.h"

bool SrcCheckBlockSize(int frames, const SrcJobMode& mode)
{
    if (frames >= SRC_MIN_BLOCK_SIZE && frames <= SRC_MAX_BLOCK_SIZE)
        return true;
    SrcLogMessage(wxString::Format("Block size %i is outside %i to %i frames.", frames,
                                   static_cast<int>(SRC_MIN_BLOCK_SIZE), static_cast<int>(SRC_MAX_BLOCK_SIZE)) +
                      mode.blockEnding,
                  SRC_LOG_ERROR);
    return false;
}
