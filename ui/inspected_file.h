#pragma once

#include <string>

namespace kvw::ui {

// The file shown on the file parameters and dump pages, kept by the main window.
struct InspectedFile {
    std::string inspectedName;
    std::string inspectedComment;
    int inspectedKind = 0;
    int inspectedNbDim = 2;
    int inspectedByChannels = 0;
    int inspectedLx = 0;
    int inspectedLy = 0;
    int inspectedLz = 1;
    int inspectedStatus = 0;
    int inspectedSwapped = 0;
};

}  // namespace kvw::ui
