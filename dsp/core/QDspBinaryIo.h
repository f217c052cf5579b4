#pragma once
#include <cstddef>
#include <iosfwd>

// Raw bytes through a binary stream; a failure shows only in the stream's state.
void QDspWriteBinary(std::ostream& os, const void* data, size_t bytes);
void QDspReadBinary(std::istream& is, void* data, size_t bytes);
