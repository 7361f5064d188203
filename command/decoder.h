#pragma once

#include <string>
#include <string_view>

#include "engine/context.h"

namespace kvw {

// Results of Decode.
inline constexpr int kDecodeReady = 0;        // a DIZODIRU command fills the job
inline constexpr int kDecodeError = 1;        // shown in the command error dialog
inline constexpr int kDecodeNothingToDo = 1947;  // comment or __PARAMS

// Copies the n-th token (from 0) of `text` into `token`. Spaces and commas
// separate tokens, ";" ends one and, between tokens, ends the scan; a token
// that runs to the end of the text unterminated is never returned. Returns 0
// kTokenFound, or kNoSuchToken when there is none (token emptied).
inline constexpr int kTokenFound = 0;
inline constexpr int kNoSuchToken = 1;
[[nodiscard]] int NextToken(int n, std::string_view text, std::string& token);

// Splits "key=value" at its first "=". `number` is the value read as a decimal
// number (0 when it does not start with one). Returns 0, or 1 when the token
// has no "=" (outputs emptied).
[[nodiscard]] int SplitKeyValue(std::string_view token, std::string& key, float& number,
                                std::string& valueText);

// Reads the longest leading decimal number of `text` (blanks, sign, digits,
// point, exponent) the way C's atof does, but never hexadecimal, "inf" or
// "nan"; text without a number reads as 0.
[[nodiscard]] float ReadDecimal(std::string_view text);

// The shortest text that ReadDecimal reads back as the same float, for
// commands that the program writes itself.
[[nodiscard]] std::string CommandNumber(float value);

// A float truncated toward zero, saturated at the ends of the int range.
[[nodiscard]] int TruncateToInt(float value);

// Decodes context.job.commandText into the job. `lineNumber` appears only in
// messages: 0 on the dialog path, the command's ordinal in a macro run. Returns
// kDecodeReady, kDecodeError (dialog shown, stopRequested set) or
// kDecodeNothingToDo.
[[nodiscard]] int Decode(Context& context, int lineNumber);

}  // namespace kvw
