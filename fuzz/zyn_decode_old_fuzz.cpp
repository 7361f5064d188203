/*
 * Runs the shared decoder body with the old decoder, DecodeZynOld.
 */
#include "fuzz/zyn_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kvw::fuzz::RunDecoderTarget(kvw::DecodeZynOld, data, size);
}
