#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class QDspPosixFile;

// Results of the chunk reads and writes. They are the tree's own; the DSDIFF
// file object maps them to its error table.
enum
{
    QDSP_CHUNK_OK = 0,
    QDSP_CHUNK_TOO_SMALL = 3,    // data size too small for the fields, or a comment outside its chunk
    QDSP_CHUNK_NOT_FRM8 = 4,     // the root header is not "FRM8"
    QDSP_CHUNK_NOT_DSD_FORM = 5, // the form type is not "DSD "
    QDSP_CHUNK_NOT_SND = 6,      // the property type is not "SND "
    QDSP_CHUNK_READ_FAILED = 7,  // the file could not be read or positioned, or ended inside a field
    QDSP_CHUNK_OUTSIDE = 8,      // a chunk reaches beyond its container or the file
    QDSP_CHUNK_WRITE_FAILED = 9, // a write failed or was short
    QDSP_CHUNK_SEEK_FAILED = 10, // the file could not be positioned while writing
    QDSP_CHUNK_SKIPPED = 11,     // the body fits no known layout: the chunk is left out, reading goes on
};

// One DSDIFF chunk: a 12-byte header (4-character ID, big-endian u64 data size)
// followed by the data and a zero pad byte when the size is odd. A chunk owns
// its children and deletes them with itself.
class QDspDffChunk
{
public:
    enum
    {
        HEADER_BYTES = 12
    };

    QDspDffChunk();
    explicit QDspDffChunk(const char* id);
    // For parsers: position is the offset of the header, size the data size read from it.
    QDspDffChunk(const char* id, uint64_t position, uint64_t size);
    virtual ~QDspDffChunk();
    QDspDffChunk& operator=(const QDspDffChunk&) = delete;

    // Depth first, a parent before its children; null when nothing matches exactly.
    virtual QDspDffChunk* Find(const char* id);
    // Takes ownership; a null chunk is ignored.
    virtual void AddChild(QDspDffChunk* chunk);
    // Gives ownership back to the caller; false when the chunk is no child.
    virtual bool RemoveChild(QDspDffChunk* chunk);
    virtual const char* GetId() const;
    virtual uint64_t GetSize() const;
    virtual uint64_t GetPosition() const;
    // Children first, then "ID: (position, size)" and the subclass's own lines.
    virtual void Dump(std::ostream& os) const;
    // Reads the body; the file stands at the first data byte.
    virtual int Read(QDspPosixFile& file, uint64_t dataSize) = 0;
    // Header, body, children, then Finish. A failing child ends it at once, unfinished.
    virtual int Write(QDspPosixFile& file);
    // ComputeSize, RewriteSize and the pad byte after odd data, at the current offset.
    virtual int Finish(QDspPosixFile& file);
    // Position := current offset; then ID and the current size field.
    virtual int WriteHeader(QDspPosixFile& file);
    // Overwrites the header's size field and comes back to the current offset.
    virtual int RewriteSize(QDspPosixFile& file);
    // Size := current offset - position - 12.
    virtual int ComputeSize(QDspPosixFile& file);
    virtual void SetId(const char* id);
    virtual void SetSize(uint64_t size);
    virtual void SetPosition(uint64_t position);
    virtual int WriteBody(QDspPosixFile& file) = 0;

    const QDspDffChunk* Find(const char* id) const;
    // This chunk and all below it whose ID is exactly `id`.
    int Count(const char* id) const;
    // The four ID bytes of a header as read, escaped for a log line.
    static std::string EscapedId(const char* id);

    // Position := current offset; returns the bytes read, 12 for a whole header.
    static int ReadHeader(QDspPosixFile& file, char id[5], uint64_t& position, uint64_t& size);

protected:
    // Copies ID, size and position, never the children.
    QDspDffChunk(const QDspDffChunk& other);
    void Init();

    // Creates the chunk kept for an ID, or logs why it is skipped and gives null.
    typedef QDspDffChunk* (*LocalChunkFactory)(const char* id, uint64_t position, uint64_t size);
    // Reads the local chunks between two file offsets and appends them. Every kept
    // chunk must end by `end`, except the sound data, whose length the file object
    // checks; the parse ends at a header that does not fit or at the first failure.
    int ReadLocalChunks(QDspPosixFile& file, uint64_t begin, uint64_t end, LocalChunkFactory factory);

    static int ReadBytes(QDspPosixFile& file, void* data, size_t bytes);
    static int WriteBytes(QDspPosixFile& file, const void* data, size_t bytes);
    static uint16_t GetBe16(const uint8_t* p);
    static uint32_t GetBe32(const uint8_t* p);
    static uint64_t GetBe64(const uint8_t* p);
    static void PutBe16(std::vector<uint8_t>& out, uint16_t v);
    static void PutBe32(std::vector<uint8_t>& out, uint32_t v);
    static void PutBe64(std::vector<uint8_t>& out, uint64_t v);
    static void PutId(std::vector<uint8_t>& out, const char* id);

private:
    char m_id[5];
    uint64_t m_size;
    uint64_t m_position;
    std::vector<QDspDffChunk*> m_children;
};
