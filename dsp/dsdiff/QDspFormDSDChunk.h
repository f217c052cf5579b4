#pragma once
#include "QDspDffChunk.h"

// "FRM8" with form type "DSD ": the root of a DSDIFF file.
class QDspFormDSDChunk : public QDspDffChunk
{
public:
    QDspFormDSDChunk();
    QDspFormDSDChunk(const char* id, uint64_t position, uint64_t size);

    // Reads the whole tree. `bound` is the length of the file, not a data size: the
    // FRM8 size field is not trusted. Keeps FVER, PROP, "DSD " and COMT.
    int Read(QDspPosixFile& file, uint64_t bound) override;
    int WriteBody(QDspPosixFile& file) override;

    const char* GetFormType() const { return m_type; }

private:
    char m_type[5];
};
