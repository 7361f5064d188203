#pragma once

#include <string>
#include <vector>

#include "filesys/data_file_table.h"
#include "filesys/detection.h"

// What the file information dialog and `kvwft info` show about a data file:
// its identification, then every parameter its format stores.
namespace kvw {

struct FileParameter {
    std::string name;   // the parameter's mnemonic, such as "scale" or "xl1"
    bool isInteger = false;
    double value = 0.0;
};

struct FileInformation {
    std::string name;
    int status = 0;  // of the identification; nothing below is set when it is not 0
    FileTypeInfo type;
    std::string typeName;        // "KORVAw PC", "KORVAw Unix (swapped)", "FITS 16 (integer)" ...
    std::string dimensionsText;  // "X: %d   Y: %d" or "X: %d   Y: %d   Z: %d"
    std::string orderName;       // "by spectra" / "by channels"; empty for images
    std::string orderFrom;       // what decided a FITS cube's ordering; empty otherwise
    std::string identification;  // native files only
    std::vector<FileParameter> parameters;
};

// What decided a FITS cube's ordering, as the information shows it: "KVORDER
// keyword", "WCS spectral axis (CTYPE)", "axis lengths"; empty for kNone.
[[nodiscard]] std::string OrderingEvidenceText(OrderingEvidence evidence);

// The type name the information dialog shows for an identified file.
[[nodiscard]] std::string TypeName(int kind, int swapped);

// A file name as the dialogs show it: whole up to 50 characters, otherwise
// "..." and its last 47 characters.
[[nodiscard]] std::string ShortenName(const std::string& name);

// Identifies the file and reads the parameters its format stores. Returns the
// status of the first failing library call (also kept in `status`).
[[nodiscard]] int InspectFile(DataFileTable& table, const std::string& name, FileInformation& information);

// The two values a native cube's parameter editor derives from the
// interferometer's order p0 at wavelength xlp0 and the first channel's
// wavelength xl1: the interfringe in angstroms (xil) and in km/s (xik).
struct InterferometerValues {
    float xil = 0.0f;
    float xik = 0.0f;
};

// The order at xl1 is p0 * xlp0 / xl1 (p0 itself when xl1 is 0); an order of
// 0 gives xik 0 and xil = xl1. Single precision, with the constant 299705 the
// files have always been written with (not the exact speed of light).
[[nodiscard]] InterferometerValues InterferometerDerived(float p0, float xlp0, float xl1);

// The primary header of a FITS file as its raw 80-character cards, up to and
// including END (or the last whole card of a file without one). Opened
// read-only; returns 0 or 41 when the file cannot be opened.
[[nodiscard]] int ReadFitsHeaderCards(const std::string& name, std::vector<std::string>& cards);

}  // namespace kvw
