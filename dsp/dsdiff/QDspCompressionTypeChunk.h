#pragma once
#include <string>

#include "QDspDffChunk.h"

// "CMPR": the compression type and its name, by default uncompressed DSD.
class QDspCompressionTypeChunk : public QDspDffChunk
{
public:
    enum
    {
        TYPE_DSD = 0,
        TYPE_DST = 1,
        TYPE_OTHER = 2
    };

    QDspCompressionTypeChunk();
    QDspCompressionTypeChunk(const char* id, uint64_t position, uint64_t size);

    void Dump(std::ostream& os) const override;
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    // Type, length byte, name and a zero byte after a name of even length.
    int WriteBody(QDspPosixFile& file) override;

    int GetCompressionType() const;
    bool IsDsd() const { return GetCompressionType() == TYPE_DSD; }
    bool IsDst() const { return GetCompressionType() == TYPE_DST; }
    const char* GetType() const { return m_type; }
    const char* GetName() const { return m_name.c_str(); }

private:
    char m_type[5];
    uint8_t m_nameLength;
    std::string m_name;
};
