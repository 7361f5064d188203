/*
 * Identifies a data file and turns what identification found into display text: type name,
 * dimensions and, for cubes, storage order and what decided it. The format's stored parameters are
 * then queried into a cube or image record and copied out as name/value pairs, guided by
 * per-format tables of member pointers. Native files are also opened in the detection slot to read
 * their identification and, for cubes, xik. Separately, it derives interferometer values and reads
 * a FITS file's raw header cards.
 */
#include "command/file_information.h"

#include <cstdio>
#include <span>
#include <string>

#include "filesys/data_access.h"
#include "filesys/file_descriptor.h"
#include "filesys/file_io.h"
#include "filesys/format_catalogue.h"
#include "filesys/input_file.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// ShortenName keeps names up to this length whole; longer ones become "..." plus the last 47
// characters, so the result is still 50 characters.
constexpr std::size_t kShownNameChars = 50;
// A FITS header is made of fixed 80-byte cards.
constexpr std::size_t kFitsCardBytes = 80;

// A parameter that the information page lists: its name and the record's
// member that holds it.
template <typename Record>
struct Listed {
    // The overload is chosen by the member's type, so exactly one of integer and real is set and
    // the other stays null; ListParameters tests integer to tell which one to read.
    constexpr Listed(const char* shown, int Record::*member) : name(shown), integer(member) {}
    constexpr Listed(const char* shown, float Record::*member) : name(shown), real(member) {}
    const char* name;
    int Record::*integer = nullptr;
    float Record::*real = nullptr;
};

using Image = ImageParameters;
using Cube = CubeParameters;

// What each format stores, in the order of its file; FITS stores only what
// identification already shows.
constexpr Listed<Image> kNativeImage[] = {{"scale", &Image::scale}, {"ix0", &Image::ix0},
                                          {"iy0", &Image::iy0},     {"zoom", &Image::zoom},
                                          {"modevis", &Image::modevis}, {"thrhld", &Image::thrhld},
                                          {"step", &Image::step},   {"nbiso", &Image::nbiso},
                                          {"pal", &Image::pal}};
// Same parameters as a native image minus scale and nbiso, in this format's own file order.
constexpr Listed<Image> kOldImage[] = {{"thrhld", &Image::thrhld}, {"step", &Image::step}, {"pal", &Image::pal},
                                       {"modevis", &Image::modevis}, {"zoom", &Image::zoom}, {"ix0", &Image::ix0},
                                       {"iy0", &Image::iy0}};
constexpr Listed<Cube> kNativeCube[] = {{"scale", &Cube::scale}, {"ix0", &Cube::ix0},   {"iy0", &Cube::iy0},
                                        {"zoom", &Cube::zoom},   {"xl1", &Cube::xl1},   {"xil", &Cube::xil},
                                        {"vr0", &Cube::vr0},     {"corrv", &Cube::corrv}, {"p0", &Cube::p0},
                                        {"xlp0", &Cube::xlp0},   {"xl0", &Cube::xl0},   {"vr1", &Cube::vr1}};
constexpr Listed<Cube> kOldCube[] = {{"xl1", &Cube::xl1}, {"corrv", &Cube::corrv}};
constexpr Listed<Cube> kZynCube[] = {{"xl1", &Cube::xl1}};

// The pointer argument only selects the overload by record type; its value is never read. A kind
// matching neither test, such as FITS, gives an empty span, so no parameters are listed.
std::span<const Listed<Image>> ListedOf(int kind, const Image*) {
    if (IsKind(kind, FileKind::kNative)) return kNativeImage;
    if (IsKind(kind, FileKind::kOldInt16)) return kOldImage;
    return {};
}

std::span<const Listed<Cube>> ListedOf(int kind, const Cube*) {
    if (IsKind(kind, FileKind::kNative)) return kNativeCube;
    if (IsKind(kind, FileKind::kOldInt16)) return kOldCube;
    if (IsKind(kind, FileKind::kZynOld)) return kZynCube;
    return {};
}

// Queries the file's parameters as the record's kind of file and lists those
// its format stores.
template <typename Record, typename Query>
int ListParameters(DataFileTable& table, FileInformation& info, Query query) {
    // The query is given a copy of the name, so whatever it does with that argument leaves
    // info.name as identification set it.
    Record p;
    std::string comment;
    std::string name = info.name;
    const int status = query(table, info.type.kind, p, comment, name);
    if (status != kOk) return status;
    for (const Listed<Record>& listed : ListedOf(info.type.kind, &p)) {
        const bool integer = listed.integer != nullptr;
        // Both kinds of member are widened to double; isInteger records which kind it was, so the
        // value can be shown without decimals.
        const double value = integer ? static_cast<double>(p.*listed.integer) : static_cast<double>(p.*listed.real);
        info.parameters.push_back({listed.name, integer, value});
    }
    return kOk;
}

// Native cubes also store the interfringe in km/s, which the queries do not
// return; read it from the file itself.
int ReadNativeExtras(DataFileTable& table, FileInformation& info) {
    const FileTypeInfo& t = info.type;
    // The detection slot is assigned with the geometry identification found, so that the open
    // below can read the file's own header.
    int status = t.nbdim == 3 ? Assign3D(table, kDetectionSlot, t.byChannels, t.lx, t.ly, t.lz, "", info.name)
                              : Assign2D(table, kDetectionSlot, t.lx, t.ly, "", info.name);
    if (status != kOk) return status;
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    // Only a successful open fills the slot's id and xik; after a failure nothing is copied into
    // info.
    status = OpenFile(table, kDetectionSlot, 0, lx, ly, lz, handle, comment);
    const FileSlot& s = table.Slot(kDetectionSlot);
    if (status == kOk) {
        info.identification.assign(s.id.begin(), s.id.end());
        if (t.nbdim == 3) info.parameters.push_back({"xik", false, static_cast<double>(s.xik)});
    }
    // The slot is closed even when the open failed. The open's failure is returned first;
    // otherwise the close's status is returned.
    const int closed = CloseFile(table, kDetectionSlot, false);
    return status != kOk ? status : closed;
}

}  // namespace

// kNone falls out of the switch and gives an empty string, which leaves orderFrom empty.
std::string OrderingEvidenceText(OrderingEvidence evidence) {
    switch (evidence) {
        case OrderingEvidence::kKeyword: return "KVORDER keyword";
        case OrderingEvidence::kSpectralAxis: return "WCS spectral axis (CTYPE)";
        case OrderingEvidence::kAxisLengths: return "axis lengths";
        case OrderingEvidence::kNone: break;
    }
    return {};
}

std::string TypeName(int kind, int swapped) {
    // The swapped flag only changes the name of native files; every other kind takes its catalogue
    // name.
    if (IsKind(kind, FileKind::kNative) && swapped == 1) return "KORVAw Unix (swapped)";
    return std::string(FileKindName(kind));
}

std::string ShortenName(const std::string& name) {
    if (name.size() <= kShownNameChars) return name;
    // With a 60-character name, substr starts at 60 - 47 = 13, and "..." plus those 47 characters
    // gives 50.
    return "..." + name.substr(name.size() - (kShownNameChars - 3));
}

int InspectFile(DataFileTable& table, const std::string& name, FileInformation& info) {
    // The record is cleared first, so a failed identification leaves only name and status set.
    info = FileInformation{};
    info.name = name;
    info.status = GetFileType(table, name, info.type);
    if (info.status != kOk) return info.status;
    const FileTypeInfo& t = info.type;
    info.typeName = TypeName(t.kind, t.swapped);
    char text[96];
    if (t.nbdim == 3) {
        std::snprintf(text, sizeof text, "X: %d   Y: %d   Z: %d", t.lx, t.ly, t.lz);
        info.orderName = t.byChannels != 0 ? "by channels" : "by spectra";
        info.orderFrom = OrderingEvidenceText(t.orderingEvidence);
    } else {
        std::snprintf(text, sizeof text, "X: %d   Y: %d", t.lx, t.ly);
    }
    info.dimensionsText = text;

    // Three-dimensional files are queried as cubes and everything else as images; the extras are
    // read only after the parameters are listed successfully.
    info.status = t.nbdim == 3 ? ListParameters<Cube>(table, info, Get3DParameters)
                                : ListParameters<Image>(table, info, Get2DParameters);
    if (info.status == kOk && IsKind(t.kind, FileKind::kNative)) info.status = ReadNativeExtras(table, info);
    return info.status;
}

InterferometerValues InterferometerDerived(float p0, float xlp0, float xl1) {
    constexpr float kInterfringeConstant = 299705.0f;
    // With p0 = 1000, xlp0 = 6000 and xl1 = 5000, p = 1200, giving xil = 5000 / 1200 ≈ 4.167 and
    // xik = 299705 / 1200 ≈ 249.75.
    const float p = xl1 != 0.0f ? p0 * xlp0 / xl1 : p0;
    // An order of 0 would divide by zero below, so xil falls back to xl1 and xik to 0.
    if (p == 0.0f) return {xl1, 0.0f};
    return {xl1 / p, kInterfringeConstant / p};
}

int ReadFitsHeaderCards(const std::string& name, std::vector<std::string>& cards) {
    cards.clear();
    const FileDescriptor file = OpenExistingFile(name, FileAccess::kReadOnly);
    if (!file.IsOpen()) return kOpenCannotOpen;
    char card[kFitsCardBytes];
    // The loop stops when a whole card can no longer be read, so a short tail or a file without
    // END ends the list at the last whole card.
    while (ReadExact(file.Get(), card, sizeof card)) {
        cards.emplace_back(card, sizeof card);
        // Only the first three characters are compared, and the END card itself is kept in the
        // list.
        if (cards.back().compare(0, 3, "END") == 0) break;
    }
    return kOk;
}

}  // namespace kvw
