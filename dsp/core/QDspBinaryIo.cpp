/*
 * Copies memory through streams byte for byte, so values keep the host's byte order.
 */
#include "QDspBinaryIo.h"

#include <istream>
#include <ostream>

void QDspWriteBinary(std::ostream& os, const void* data, size_t bytes)
{
    os.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

void QDspReadBinary(std::istream& is, void* data, size_t bytes)
{
    // A short read leaves the rest of data unwritten.
    is.read(static_cast<char*>(data), static_cast<std::streamsize>(bytes));
}
