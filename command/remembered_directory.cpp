#include "command/remembered_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "command/slice_set.h"

namespace kvw {
namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string DirectoryFilePath() {
    std::filesystem::path configHome = EnvironmentValue("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME would depend on the current directory, which
    // the file dialogs change; it is ignored, as the convention asks.
    if (configHome.empty() || !configHome.is_absolute()) {
        const std::string home = EnvironmentValue("HOME");
        if (home.empty()) return {};
        configHome = std::filesystem::path(home) / ".config";
    }
    return (configHome / "kvwft" / kDirectoryFileName).string();
}

void RestoreDirectory(Context& context) {
    const std::string path = DirectoryFilePath();
    if (path.empty()) return;
    std::ifstream in(path);
    std::string word;
    // A word read, as the directory file has always been read: a directory
    // with a space in its name comes back cut at the space.
    if (in >> word) context.lastDirectory = word;
}

void RememberDirectory(Context& context, const std::string& chosenFileName) {
    const std::string path = DirectoryFilePath();
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    const std::string directory = SplitPath(chosenFileName).directory;
    std::ofstream out(path, std::ios::trunc);
    if (!out) return;
    out << directory << '\n';
    out.close();
    if (!out) return;
    context.lastDirectory = directory;
}

}  // namespace kvw
