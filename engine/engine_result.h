#pragma once

namespace kvw {

// What an engine routine reports. People learn of a failure through the
// dialogs; the command line turns the result into its exit status, and the
// macro runner and the tests read it.
enum class EngineResult : int {
    kCompleted = 0,  // all files closed
    kFailed = 1,     // a failure was shown in the library error dialog
    kAborted = 2,    // the user stopped the run; the output was deleted
};

}  // namespace kvw
