#pragma once
#include <string>
#include <vector>

#include "QDspDffChunk.h"

// "CHNL": the channel count and one 4-character ID per channel, in sound data order.
class QDspChannelsChunk : public QDspDffChunk
{
public:
    QDspChannelsChunk();
    QDspChannelsChunk(const char* id, uint64_t position, uint64_t size);

    void Dump(std::ostream& os) const override;
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    // Each ID as its first four characters, filled with spaces.
    int WriteBody(QDspPosixFile& file) override;

    // Null for an index outside the list.
    const char* GetChannelId(int index) const;
    // 2: SLFT SRGT; 5: MLFT MRGT C LS RS; 6: with LFE; others CH00..CH99, C100..C999, none from 1000 on.
    void SetStandardIds(int channels);
    void SetIds(int count, const char* const* ids);
    int GetChannelCount() const { return static_cast<int>(m_ids.size()); }
    // Reading: data bytes after the counted IDs; a consistent chunk has none.
    uint64_t GetSpareBytes() const { return m_spareBytes; }
    // Callers with custom IDs fill the list directly.
    std::vector<std::string>& GetIds() { return m_ids; }
    const std::vector<std::string>& GetIds() const { return m_ids; }

private:
    std::vector<std::string> m_ids;
    uint64_t m_spareBytes = 0;
};
