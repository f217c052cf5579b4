#pragma once
#include <string>
#include <vector>

#include "QDspComment.h"
#include "QDspDffChunk.h"

// "COMT": a list of comments, each text after its header and, when its length is
// odd, a zero pad byte (DSDIFF 1.5). Texts written back to back without pads are
// still read.
class QDspCommentsChunk : public QDspDffChunk
{
public:
    QDspCommentsChunk();
    QDspCommentsChunk(const char* id, uint64_t position, uint64_t size);
    // Childless, so a copy is complete: callers copy one prototype per output file.
    QDspCommentsChunk(const QDspCommentsChunk& other) = default;

    void Dump(std::ostream& os) const override;
    // Every comment must lie inside the chunk; nothing is allocated beyond it. A body that
    // fits neither layout, or of more than 16 MiB, gives QDSP_CHUNK_SKIPPED and no comments.
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;

    // Stamped with the current local time.
    void AddComment(uint16_t type, uint16_t reference, const std::string& text);
    void AddComment(const QDspComment& comment);
    const std::vector<QDspComment>& GetComments() const { return m_comments; }

private:
    // True when the comments fill the body exactly in the layout; they are then kept.
    bool Parse(const std::vector<uint8_t>& body, bool padded);

    std::vector<QDspComment> m_comments;
};
