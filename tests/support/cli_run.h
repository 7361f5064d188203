#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

namespace kvw::test {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// The `kvwft` command run in-process with `args` after the program name.
inline CliResult RunKvwft(std::vector<std::string> args) {
    args.insert(args.begin(), "kvwft");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

}  // namespace kvw::test
