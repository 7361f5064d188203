#pragma once

// The two decoder targets share this body: decode arbitrary words for a count
// taken from the input, check that exactly `count` values come out, then send
// those values through the encoder and the new decoder and check they return.
#include <cstdint>
#include <cstring>
#include <vector>

#include "filesys/zyn_format.h"
#include "fuzz/zyn_fuzz_support.h"

namespace kvw::fuzz {

using Decoder = int (*)(int, int, std::int64_t, ZynProgress&);

inline int RunDecoderTarget(Decoder decode, const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Up to 65535 values keeps every run fast; run words claim far more.
    const std::int64_t count = std::int64_t{data[0]} | (std::int64_t{data[1]} << 8);
    data += 2;
    size -= 2;

    SilentZynProgress silent;
    const FileDescriptor in = MemoryFile(data, size);
    const FileDescriptor out = MemoryFile(nullptr, 0);
    Check(decode(in.Get(), out.Get(), count, silent) == 0);
    const std::vector<unsigned char> bytes = Contents(out.Get());
    Check(bytes.size() == static_cast<std::size_t>(count) * 2);

    std::vector<std::int16_t> values(static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(values.data(), bytes.data(), bytes.size());
    std::vector<float> floats(values.begin(), values.end());
    const FileDescriptor floatFile = MemoryFile(floats.data(), floats.size() * sizeof(float));
    const FileDescriptor encoded = MemoryFile(nullptr, 0);
    Check(EncodeZyn(floatFile.Get(), encoded.Get(), count, silent) == 0);
    Check(::lseek(encoded.Get(), 0, SEEK_SET) == 0);
    const FileDescriptor again = MemoryFile(nullptr, 0);
    Check(DecodeZynNew(encoded.Get(), again.Get(), count, silent) == 0);
    Check(Contents(again.Get()) == bytes);
    return 0;
}

}  // namespace kvw::fuzz
