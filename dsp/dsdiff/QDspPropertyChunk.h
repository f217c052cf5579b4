#pragma once
#include "QDspDffChunk.h"

// "PROP": property type "SND ", then the sound properties FS, CHNL, CMPR, ABSS (and LSCO when written).
class QDspPropertyChunk : public QDspDffChunk
{
public:
    QDspPropertyChunk();
    QDspPropertyChunk(const char* id, uint64_t position, uint64_t size);

    void Dump(std::ostream& os) const override;
    // Keeps FS, CHNL, CMPR and ABSS; every local chunk must end inside this one.
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;

    const char* GetPropertyType() const { return m_type; }

private:
    char m_type[5];
};
