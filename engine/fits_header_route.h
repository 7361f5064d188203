#pragma once

#include "engine/context.h"

// What a FITS output keeps of its input's header, decided by the routine that
// moves the data: which input axis each output axis is, and whether the rows
// come out upside down.
namespace kvw {

// Row order of the routine that runs `job`, in the library's line numbering
// (line 0 at the top): whether its line y is read from input line ly-1-y, and
// whether it is written to output line ly-1-y. The routines turn their rows by
// these, so a FITS output's header describes exactly what they did.
[[nodiscard]] bool ReadsLinesReversed(const ConversionJob& job);
[[nodiscard]] bool WritesLinesReversed(const ConversionJob& job);

// Gives the FITS file just created in slot 1 (the whole output, or with
// `channel` >= 0 that channel's slice) what it keeps of the job's input: the
// cards and world coordinates of a FITS input (of the first slice of a set),
// following the output's axis order and row order, or the stored parameters of
// a native or old-format input. Nothing for other inputs or outputs. Returns 0
// or a status.
[[nodiscard]] int CarryInputHeader(Context& context, int channel = -1);

// Whether the FITS slices of the job's set describe evenly spaced values of
// their channel axis (also when they describe none). Files that cannot be read
// pass here: opening them fails later, in its place.
[[nodiscard]] bool SliceChannelsEvenlySpaced(Context& context);

}  // namespace kvw
