#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

namespace kvw {
namespace {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

CliResult RunKvwft(std::vector<const char*> args) {
    args.insert(args.begin(), "kvwft");
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(static_cast<int>(args.size()), args.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(CliTest, RunDecodesOneCommand) {
    const CliResult r = RunKvwft({"run", "DIZODIRU 3D3D tin=3 tout=22 fin=in.fit fout=out.kv3 a=2 ;"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("kind: 3D3D (3D -> 3D files)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tin: 3 (FITS any BITPIX by spectra)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fout: out.kv3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("a: 2\n"), std::string::npos) << r.out;
}

TEST(CliTest, ExitStatuses) {
    struct Case {
        std::vector<const char*> args;
        int status;
        const char* err;  // nullptr: not compared
    };
    const Case cases[] = {
        {{"run", "DIZODIRU 2D2D tin=12 tout=0 fin=a fout=b ;"}, 1, "Macro line 0 : error : string #2 : tin\n"},
        {{"run", "DIZODIRU 2D2D tin=3 tout=0 fin=a ;"}, 1, "DIZODIRU parameters missing\n"},
        {{"run", "__PARAMS dd=/tmp ;"}, 0, ""},
        {{"run", "// comment ;"}, 0, ""},
        {{"run"}, 2, nullptr},
        {{"frobnicate"}, 2, nullptr},
        {{}, 2, nullptr},
        {{"--help"}, 0, nullptr},
        {{"--version"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        const CliResult r = RunKvwft(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
        if (c.err != nullptr) {
            EXPECT_EQ(r.err, c.err) << shown;
        }
    }
}

}  // namespace
}  // namespace kvw
