#pragma once

#include "engine/context.h"
#include "engine/engine_result.h"

// The five conversion routines. Each expects the job's input open (slot 0 or
// the raw input handle) and its output created (slot 1 or the raw output
// handle), except slice sets, which it opens and creates one file per channel;
// each closes every file before it returns.
namespace kvw {

[[nodiscard]] EngineResult ConvertImage(Context& context);
[[nodiscard]] EngineResult ConvertSpectraToSpectra(Context& context);
[[nodiscard]] EngineResult ConvertChannelsToChannels(Context& context);
[[nodiscard]] EngineResult ConvertChannelsToSpectra(Context& context);
[[nodiscard]] EngineResult ConvertSpectraToChannels(Context& context);

}  // namespace kvw
