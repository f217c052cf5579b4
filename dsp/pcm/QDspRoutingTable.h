#pragma once
#include "QDspScalarAudioBuffer.h"

// Maps each input channel to its position in the output block.
class QDspRoutingTable : public QDspScalarAudioBuffer<int>
{
public:
    using QDspScalarAudioBuffer<int>::QDspScalarAudioBuffer;
    ~QDspRoutingTable() override {}
};
