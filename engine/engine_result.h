#pragma once

namespace kvw {

// What an engine routine reports. No caller branches on it: success and failure
// reach people and the macro runner through the dialogs; tests read it.
enum class EngineResult : int {
    kCompleted = 0,  // all files closed
    kFailed = 1,     // a failure was shown in the library error dialog
    kAborted = 2,    // the user stopped the run; the output was deleted
};

}  // namespace kvw
