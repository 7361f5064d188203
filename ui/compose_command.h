#pragma once

#include <string>

#include "engine/conversion_job.h"

namespace kvw::ui {

// The DIZODIRU line of the job as the file selection dialog composes it: the
// kind word, tin and tout, the optional lx, ly, nc, first, cfht, a and b, then
// fin and fout and " ;". lx and ly (and nc, first, cfht by kind) are written
// for raw inputs and slice sets; a and b whenever either is not the identity.
[[nodiscard]] std::string ComposeCommand(const ConversionJob& job);

}  // namespace kvw::ui
