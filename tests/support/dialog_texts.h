#pragma once

#include <sstream>
#include <string>

namespace kvw::test {

// The dialogs' texts of a `kvwft` run's stderr: the command line's line of
// context under a library error ("KVE...") and its conversion report
// ("kvwft: ...") are left out; tests/cli_test.cpp checks those.
inline std::string DialogTexts(const std::string& err) {
    std::istringstream lines(err);
    std::string text;
    std::string line;
    bool underLibraryError = false;
    while (std::getline(lines, line)) {
        const bool context = underLibraryError || line.rfind("kvwft: ", 0) == 0;
        underLibraryError = line.rfind("KVE", 0) == 0;
        if (!context) text += line + "\n";
    }
    return text;
}

}  // namespace kvw::test
