/*
 * Checks that the directory of the last chosen file is saved to a file under the user's
 * configuration folder and read back by a fresh context, and where that file is placed for each
 * mix of XDG_CONFIG_HOME and HOME. Each test sets these variables through ScopedEnvironment, which
 * puts back the old value, or its absence, when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "command/remembered_directory.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        // An unset variable leaves old_ empty, so the destructor unsets it again rather than
        // setting it to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnvironment() { Set(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// dir is declared before configHome because configHome's initialiser uses dir's path; members are
// destroyed in reverse order, so the variable is put back first.
class RememberedDirectoryTest : public testing::Test {
protected:
    [[nodiscard]] std::string DirectoryFile() const { return dir.Path("config/kvwft/kvw_dd2D.tmp"); }

    // What a program started afresh finds.
    [[nodiscard]] std::string RestoredInNewRun() {
        // A separate frontend and context, so the only thing shared with the fixture's context is
        // the file on disk.
        test::RecordingFrontend otherFrontend;
        Context restarted(otherFrontend);
        RestoreDirectory(restarted);
        return restarted.lastDirectory;
    }

    test::TempDir dir;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", dir.Path("config")};
    test::RecordingFrontend frontend;
    Context context{frontend};
};

TEST_F(RememberedDirectoryTest, SurvivesARestart) {
    RememberDirectory(context, "/data/cubes/m33.kv3");
    EXPECT_EQ(context.lastDirectory, "/data/cubes");
    // The directory is the path without its last component, stored as one line ending in a
    // newline.
    EXPECT_EQ(test::ReadText(DirectoryFile()), "/data/cubes\n");
    EXPECT_EQ(RestoredInNewRun(), "/data/cubes");
}

TEST_F(RememberedDirectoryTest, CancelledDialogForgetsTheDirectory) {
    RememberDirectory(context, "/data/cubes/m33.kv3");
    // An empty name, as from a cancelled dialog, clears the directory in memory and what a new run
    // restores.
    RememberDirectory(context, "");
    EXPECT_EQ(context.lastDirectory, "");
    EXPECT_EQ(RestoredInNewRun(), "");
}

TEST_F(RememberedDirectoryTest, DirectoryWithASpaceComesBackCut) {
    RememberDirectory(context, "/home/obs/MY DATA/m33.kv3");
    EXPECT_EQ(context.lastDirectory, "/home/obs/MY DATA");
    // Restoring keeps only the text up to the first space, so a directory with a space comes back
    // cut short.
    EXPECT_EQ(RestoredInNewRun(), "/home/obs/MY");
}

TEST_F(RememberedDirectoryTest, MissingFileChangesNothing) {
    context.lastDirectory = "/before";
    RestoreDirectory(context);
    EXPECT_EQ(context.lastDirectory, "/before");
}

TEST_F(RememberedDirectoryTest, UnwritableLocationChangesNothing) {
    RememberDirectory(context, "/data/cubes/m33.kv3");
    // A plain file where the configuration folder should be: nothing can be
    // created under it, whatever the user's rights.
    test::WriteBytes(dir.Path("blocked"), std::string("x"));
    // This variable is put back at the end of the test body, before the fixture's own one, so the
    // two restores nest.
    ScopedEnvironment blocked("XDG_CONFIG_HOME", dir.Path("blocked"));
    RememberDirectory(context, "/elsewhere/m31.kv3");
    // A failed save leaves the directory in memory unchanged too, and the plain file is not
    // written over.
    EXPECT_EQ(context.lastDirectory, "/data/cubes");
    EXPECT_EQ(test::ReadText(dir.Path("blocked")), "x");
}

struct LocationCase {
    const char* name;
    std::optional<std::string> configHome;
    std::optional<std::string> home;
    const char* path;
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

// XDG_CONFIG_HOME is used only when set, non-empty and absolute; otherwise HOME plus .config is
// used, and with neither the path is empty.
const LocationCase kLocations[] = {
    {"ConfigHome", "/cfg", "/home/u", "/cfg/kvwft/kvw_dd2D.tmp"},
    {"HomeWithoutConfigHome", std::nullopt, "/home/u", "/home/u/.config/kvwft/kvw_dd2D.tmp"},
    {"EmptyConfigHome", "", "/home/u", "/home/u/.config/kvwft/kvw_dd2D.tmp"},
    {"RelativeConfigHomeIgnored", "cfg", "/home/u", "/home/u/.config/kvwft/kvw_dd2D.tmp"},
    {"Nowhere", std::nullopt, std::nullopt, ""},
};

class DirectoryFileLocationTest : public testing::TestWithParam<LocationCase> {};

TEST_P(DirectoryFileLocationTest, FollowsTheEnvironment) {
    const LocationCase& c = GetParam();
    ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(DirectoryFilePath(), c.path);
}

INSTANTIATE_TEST_SUITE_P(Environments, DirectoryFileLocationTest, testing::ValuesIn(kLocations),
                         [](const testing::TestParamInfo<LocationCase>& p) { return std::string(p.param.name); });

// With no location at all, remembering does not even update the directory in memory, and restoring
// changes nothing.
TEST(RememberedDirectoryNowhereTest, NoLocationChangesNothing) {
    ScopedEnvironment configHome("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    test::RecordingFrontend frontend;
    Context context(frontend);
    context.lastDirectory = "/before";
    RememberDirectory(context, "/data/cubes/m33.kv3");
    RestoreDirectory(context);
    EXPECT_EQ(context.lastDirectory, "/before");
}

}  // namespace
}  // namespace kvw
