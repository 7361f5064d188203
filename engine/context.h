#pragma once

#include <string>
#include <string_view>

#include "engine/conversion_job.h"
#include "engine/frontend.h"
#include "engine/progress.h"
#include "engine/slice_list.h"
#include "filesys/data_file_table.h"

namespace kvw {

// The one object a front end creates and passes to the core: the library's
// table, the job, the slice set of slice conversions, the remembered directory
// of the file dialogs and the front end that shows things. There are no globals.
struct Context {
    explicit Context(Frontend& fe) : frontend(fe) { InitTable(table); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    DataFileTable table;
    ConversionJob job;
    ProgressMemory progress;
    SliceList slices;
    std::string lastDirectory;  // where the file dialogs open; empty until one is known
    Frontend& frontend;
};

// Shows a non-zero library status in the library error dialog and marks the
// job's errorShown; does nothing for status 0.
void ReportLibraryError(Context& context, int status);
// The same, followed by the context line of the status for `file` (the file
// concerned, the system's reason, CFITSIO's text).
void ReportLibraryError(Context& context, int status, std::string_view file);

// Shows the command error dialog with `message` (also kept in the job's
// messageText) and marks errorShown.
void ReportCommandError(Context& context, std::string_view message);
// The same, followed by `detail` as the message's context line.
void ReportCommandError(Context& context, std::string_view message, std::string_view detail);

// Shows the slice error dialog and marks errorShown.
void ReportSliceError(Context& context, std::string_view message);

}  // namespace kvw
