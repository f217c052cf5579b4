#include "SrcConfigurationBaseImpl.h"
#include "SrcInputFileInfoDsd.h"
#include "SrcInputFileInfoPcm.h"

template class SrcConfigurationBase<SrcInputFileInfoPcm>;
template class SrcConfigurationBase<SrcInputFileInfoDsd>;
