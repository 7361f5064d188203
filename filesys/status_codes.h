#pragma once

#include <string>

// Every library operation returns 0 or one of these codes; ErrorMessage gives the
// one fixed text of each. The numbers are part of the file-format contract with
// older tools and scripts, so they never change meaning.
namespace kvw {

inline constexpr int kOk = 0;

inline constexpr int kAssign2DBadSlot = 20;
inline constexpr int kAssign2DNoComment = 21;
inline constexpr int kAssign2DNoName = 22;
inline constexpr int kAssign2DSourceNotOpen = 25;
inline constexpr int kAssign3DBadSlot = 30;
inline constexpr int kAssign3DNoComment = 31;
inline constexpr int kAssign3DNoName = 32;
inline constexpr int kAssign3DSourceNotOpen = 35;  // has no text of its own

inline constexpr int kOpenBadSlot = 40;
inline constexpr int kOpenCannotOpen = 41;
inline constexpr int kOpenNoLength = 42;
inline constexpr int kOpenCannotClose = 43;
inline constexpr int kOpenCannotReopen = 44;
inline constexpr int kOpenWrongType = 45;
inline constexpr int kOpenNoZynHeader = 46;
inline constexpr int kOpenDimensionsDisagree = 47;
inline constexpr int kOpenDataShort = 48;  // the file ends before the data its header describes

inline constexpr int kCreateBadSlot = 50;
inline constexpr int kCreateCannotDelete = 51;
inline constexpr int kCreateCannotCreate = 52;
inline constexpr int kCreateOldByChannels = 53;

inline constexpr int kCloseBadSlot = 60;
inline constexpr int kCloseCannotDelete = 61;

inline constexpr int kWrite2DBadSlot = 80;
inline constexpr int kWrite2DCannotSeek = 81;
inline constexpr int kWrite2DCannotWrite = 82;
inline constexpr int kRead2DBadSlot = 90;
inline constexpr int kRead2DCannotSeek = 91;
inline constexpr int kRead2DCannotRead = 92;
inline constexpr int kRewindCannotSeek = 99;
inline constexpr int kRead3DBadSlot = 100;
inline constexpr int kRead3DCannotSeek = 101;
inline constexpr int kRead3DCannotRead = 102;
inline constexpr int kRead3DNotBySpectra = 103;
inline constexpr int kWrite3DBadSlot = 110;
inline constexpr int kWrite3DCannotSeek = 111;
inline constexpr int kWrite3DCannotWrite = 112;
inline constexpr int kWrite3DNotBySpectra = 113;

inline constexpr int kReadParamsCannotSeek = 151;
inline constexpr int kReadParamsCannotRead = 152;
inline constexpr int kReadParamsIncoherent = 153;
inline constexpr int kReadCommentCannotSeek = 161;
inline constexpr int kReadCommentCannotRead = 162;
inline constexpr int kOldParamsCannotClose = 170;
inline constexpr int kOld2DLineCorruptedBase = 170;  // plus the line number 1..4
inline constexpr int kOld3DLineCorruptedBase = 174;  // plus the line number 1..5
inline constexpr int kFitsBadBitpix = 181;
inline constexpr int kFitsNot2DOr3D = 182;
inline constexpr int kWriteParamsCannotSeek = 191;
inline constexpr int kWriteParamsCannotWrite = 192;
inline constexpr int kWriteCommentCannotSeek = 201;
inline constexpr int kWriteCommentCannotWrite = 202;
inline constexpr int kOld2DCannotWriteLineBase = 210;  // plus the line number 1..4
inline constexpr int kOld3DCannotWriteLineBase = 214;  // plus the line number 1..5
inline constexpr int kOldParamsCannotCreate = 232;
inline constexpr int kOldParamsCannotOpen = 233;
inline constexpr int kOldParamsNoExtension = 234;

inline constexpr int kGet2DSlotBusy = 241;
inline constexpr int kGet2DNotImage = 242;
inline constexpr int kGet3DSlotBusy = 251;
inline constexpr int kGet3DNotCube = 252;
inline constexpr int kReadParamsBadSlot = 260;
inline constexpr int kWriteParamsBadSlot = 270;
inline constexpr int kModifyFitsBadSlot = 280;
inline constexpr int kModifyParamsBadSlot = 290;
inline constexpr int kFileTypeSlotBusy = 291;
inline constexpr int kFileTypeNoLength = 292;
inline constexpr int kFileTypeUnknown = 293;

inline constexpr int kNoMemory = 500;
inline constexpr int kTempCannotCreate = 501;
inline constexpr int kTempCannotWrite = 502;
inline constexpr int kTempCannotRead = 503;
inline constexpr int kZynCannotWrite = 504;
inline constexpr int kMacroCannotOpen = 510;

// FITS failures are reported as this base plus the CFITSIO status.
inline constexpr int kFitsStatusBase = 1000;
inline constexpr int kFitsOverflow = 1412;

// The text of a status code: its fixed text, the line number filled in for the
// old parameter-file codes 171 to 179, the CFITSIO status for codes above 1000,
// or "KVE error %d" for any other code. Never fails.
[[nodiscard]] std::string ErrorMessage(int code);

}  // namespace kvw
