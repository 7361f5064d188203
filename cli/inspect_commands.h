#pragma once

#include <ostream>
#include <string>
#include <vector>

// The subcommands that look into one data file: info, header, minmax, dump.
// Each returns the process exit status.
namespace kvw {

struct FileInformation;

// What `kvwft info --json` prints for an inspected file: one JSON object and a
// line end.
[[nodiscard]] std::string InformationJson(const std::string& file, const FileInformation& info);

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err);
int RunHeader(const std::string& file, std::ostream& out, std::ostream& err);
// How a listing is written: as the dialogs show it, as one JSON object, or as
// comma-separated values with a heading line.
enum class ListingFormat { kText, kJson, kCsv };

int RunMinMax(const std::string& file, ListingFormat format, std::ostream& out, std::ostream& err);
// `coordinates`: the line of an image, or x and y of a cube, 1-based, as typed.
// `settings`: "I=VALUE" items, 1-based indexes into the listed values.
int RunDump(const std::string& file, const std::vector<std::string>& coordinates,
            const std::vector<std::string>& settings, ListingFormat format, std::ostream& out, std::ostream& err);

}  // namespace kvw
