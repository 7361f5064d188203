#include "command/file_information.h"

#include <cstdio>

#include "filesys/data_access.h"
#include "filesys/file_descriptor.h"
#include "filesys/file_io.h"
#include "filesys/format_catalogue.h"
#include "filesys/input_file.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

constexpr std::size_t kShownNameChars = 50;
constexpr std::size_t kFitsCardBytes = 80;

void Add(std::vector<FileParameter>& list, const char* name, int value) { list.push_back({name, true, static_cast<double>(value)}); }
void Add(std::vector<FileParameter>& list, const char* name, float value) { list.push_back({name, false, static_cast<double>(value)}); }

int ReadImageParameters(DataFileTable& table, FileInformation& info) {
    ImageParameters p;
    std::string comment;
    std::string name = info.name;
    const int status = Get2DParameters(table, info.type.kind, p, comment, name);
    if (status != kOk) return status;
    auto& list = info.parameters;
    switch (info.type.kind) {
        case 0:
            Add(list, "scale", p.scale);
            Add(list, "ix0", p.ix0);
            Add(list, "iy0", p.iy0);
            Add(list, "zoom", p.zoom);
            Add(list, "modevis", p.modevis);
            Add(list, "thrhld", p.thrhld);
            Add(list, "step", p.step);
            Add(list, "nbiso", p.nbiso);
            Add(list, "pal", p.pal);
            break;
        case 1:
            Add(list, "thrhld", p.thrhld);
            Add(list, "step", p.step);
            Add(list, "pal", p.pal);
            Add(list, "modevis", p.modevis);
            Add(list, "zoom", p.zoom);
            Add(list, "ix0", p.ix0);
            Add(list, "iy0", p.iy0);
            break;
        default:
            break;  // FITS stores only what identification already shows
    }
    return kOk;
}

int ReadCubeParameters(DataFileTable& table, FileInformation& info) {
    CubeParameters p;
    std::string comment;
    std::string name = info.name;
    const int status = Get3DParameters(table, info.type.kind, p, comment, name);
    if (status != kOk) return status;
    auto& list = info.parameters;
    switch (info.type.kind) {
        case 0:
            Add(list, "scale", p.scale);
            Add(list, "ix0", p.ix0);
            Add(list, "iy0", p.iy0);
            Add(list, "zoom", p.zoom);
            Add(list, "xl1", p.xl1);
            Add(list, "xil", p.xil);
            Add(list, "vr0", p.vr0);
            Add(list, "corrv", p.corrv);
            Add(list, "p0", p.p0);
            Add(list, "xlp0", p.xlp0);
            Add(list, "xl0", p.xl0);
            Add(list, "vr1", p.vr1);
            break;
        case 1:
            Add(list, "xl1", p.xl1);
            Add(list, "corrv", p.corrv);
            break;
        case 11:
            Add(list, "xl1", p.xl1);
            break;
        default:
            break;
    }
    return kOk;
}

// Native cubes also store the interfringe in km/s, which the queries do not
// return; read it from the file itself.
int ReadNativeExtras(DataFileTable& table, FileInformation& info) {
    const FileTypeInfo& t = info.type;
    int status = t.nbdim == 3 ? Assign3D(table, kDetectionSlot, t.byChannels, t.lx, t.ly, t.lz, "", info.name)
                              : Assign2D(table, kDetectionSlot, t.lx, t.ly, "", info.name);
    if (status != kOk) return status;
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    status = OpenFile(table, kDetectionSlot, 0, lx, ly, lz, handle, comment);
    const FileSlot& s = table.Slot(kDetectionSlot);
    if (status == kOk) {
        info.identification.assign(s.id.begin(), s.id.end());
        if (t.nbdim == 3) Add(info.parameters, "xik", s.xik);
    }
    const int closed = CloseFile(table, kDetectionSlot, false);
    return status != kOk ? status : closed;
}

}  // namespace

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
    if (IsKind(kind, FileKind::kNative) && swapped == 1) return "KORVAw Unix (swapped)";
    return std::string(FileKindName(kind));
}

std::string ShortenName(const std::string& name) {
    if (name.size() <= kShownNameChars) return name;
    return "..." + name.substr(name.size() - (kShownNameChars - 3));
}

int InspectFile(DataFileTable& table, const std::string& name, FileInformation& info) {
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

    info.status = t.nbdim == 3 ? ReadCubeParameters(table, info) : ReadImageParameters(table, info);
    if (info.status == kOk && IsKind(t.kind, FileKind::kNative)) info.status = ReadNativeExtras(table, info);
    return info.status;
}

InterferometerValues InterferometerDerived(float p0, float xlp0, float xl1) {
    constexpr float kInterfringeConstant = 299705.0f;
    const float p = xl1 != 0.0f ? p0 * xlp0 / xl1 : p0;
    if (p == 0.0f) return {xl1, 0.0f};
    return {xl1 / p, kInterfringeConstant / p};
}

int ReadFitsHeaderCards(const std::string& name, std::vector<std::string>& cards) {
    cards.clear();
    const FileDescriptor file = OpenExistingFile(name, FileAccess::kReadOnly);
    if (!file.IsOpen()) return kOpenCannotOpen;
    char card[kFitsCardBytes];
    while (ReadExact(file.Get(), card, sizeof card)) {
        cards.emplace_back(card, sizeof card);
        if (cards.back().compare(0, 3, "END") == 0) break;
    }
    return kOk;
}

}  // namespace kvw
