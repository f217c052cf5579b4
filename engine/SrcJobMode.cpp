/*
 * Hands out shared constant modes from one static table; kind is the index, so the rows must
 * follow the enumerators' values.
 */
#include "SrcJobMode.h"

#include "SrcJobLimits.h"

const SrcJobMode& SrcJobMode::Of(int kind)
{
    // By SrcConversionMode.
    static const SrcJobMode modes[] = {
        {SRC_MODE_P2P, "", ".", true, false},
        {SRC_MODE_P2D, " - aborting job.", " - aborting job.", false, true},
        {SRC_MODE_D2P, "", ".", false, true},
    };
    return kind >= 0 && kind < static_cast<int>(sizeof(modes) / sizeof(modes[0])) ? modes[kind] : modes[0];
}
