#include "filesys/fits_header_transfer.h"

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>
#include <wcslib/wcsutil.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "filesys/fits_access.h"
#include "filesys/fits_file.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

constexpr std::size_t kRecordBytes = 80;

// Cards that describe the array, that CFITSIO or this program write for every
// file, or that name a file's place in a slice set: never carried.
bool IsOwnOrStructural(const std::string& keyword) {
    static const std::set<std::string> kNames = {
        "SIMPLE",   "BITPIX",  "NAXIS",   "EXTEND",  "XTENSION", "PCOUNT", "GCOUNT", "BSCALE",
        "BZERO",    "BLANK",   "DATAMIN", "DATAMAX", "CHECKSUM", "DATASUM", "COMMENT", "TIME_FIL",
        "KORVA",    "KVORDER", "CURCHAN", "END"};
    if (kNames.contains(keyword)) return true;
    return keyword.size() > 5 && keyword.compare(0, 5, "NAXIS") == 0 &&
           std::all_of(keyword.begin() + 5, keyword.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string KeywordOf(const std::string& record) {
    std::array<char, FLEN_KEYWORD> name{};
    int length = 0;
    int status = 0;
    std::string card = record;
    if (ffgknm(card.data(), name.data(), &length, &status) > 0) {
        ffcmsg();
        return {};
    }
    return name.data();
}

// A description's letter as keywords end with it: none for the primary.
std::string AltOf(const wcsprm& wcs) {
    return wcs.alt[0] == ' ' || wcs.alt[0] == '\0' ? "" : std::string(1, wcs.alt[0]);
}

std::vector<std::string> SplitRecords(const char* text, std::size_t count) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i < count; ++i) {
        std::string record(text + i * kRecordBytes, kRecordBytes);
        if (record.compare(0, 8, "END     ") == 0) break;
        records.push_back(std::move(record));
    }
    return records;
}

// The integer value of `keyword` among the records, or `fallback`.
int IntegerCard(const std::vector<std::string>& records, const char* keyword, int fallback) {
    for (const auto& record : records) {
        if (KeywordOf(record) != keyword) continue;
        std::string card = record;
        std::array<char, FLEN_VALUE> value{};
        std::array<char, FLEN_COMMENT> comment{};
        int status = 0;
        if (ffpsvc(card.data(), value.data(), comment.data(), &status) > 0) {
            ffcmsg();
            return fallback;
        }
        char* end = nullptr;
        const long result = std::strtol(value.data(), &end, 10);
        return end != value.data() ? static_cast<int>(result) : fallback;
    }
    return fallback;
}

// wcspih's array of descriptions, freed by wcslib.
class WcsSet {
public:
    // Parses `text` (modified: with removeParsed, the WCS records are taken out
    // of it). Returns the number of records left.
    std::size_t Parse(std::string& text, std::size_t count, bool removeParsed) {
        text.push_back('\0');  // wcspih ends a shortened header with a NUL
        int rejected = 0;
        // -11: take the parsed records out but leave the dates and the
        // observatory's position where they stand, as ordinary cards.
        const int ctrl = removeParsed ? -11 : 0;
        if (wcspih(text.data(), static_cast<int>(count), WCSHDR_all, ctrl, &rejected, &count_, &wcs_) != 0) {
            count_ = 0;
            wcs_ = nullptr;
        }
        const std::size_t left = ::strnlen(text.data(), count * kRecordBytes) / kRecordBytes;
        return std::min(left, count);
    }
    ~WcsSet() {
        if (wcs_ != nullptr) (void)wcsvfree(&count_, &wcs_);
    }
    int Count() const { return count_; }
    wcsprm& At(int i) { return wcs_[i]; }
    // The primary description, or null.
    wcsprm* Primary() {
        for (int i = 0; i < count_; ++i) {
            if (wcs_[i].alt[0] == ' ' || wcs_[i].alt[0] == '\0') return &wcs_[i];
        }
        return nullptr;
    }

private:
    int count_ = 0;
    wcsprm* wcs_ = nullptr;
};

class WcsCopy {
public:
    WcsCopy() { wcs_.flag = -1; }
    WcsCopy(const WcsCopy&) = delete;
    WcsCopy& operator=(const WcsCopy&) = delete;
    ~WcsCopy() { (void)wcsfree(&wcs_); }
    wcsprm& Get() { return wcs_; }

private:
    wcsprm wcs_{};
};

// World coordinates of one pixel (1-based pixel coordinates); empty on failure.
std::vector<double> WorldOf(wcsprm& wcs, std::vector<double> pixel) {
    const auto n = static_cast<std::size_t>(wcs.naxis);
    pixel.resize(n, 1.0);
    std::vector<double> image(n), world(n);
    double phi = 0.0, theta = 0.0;
    int stat = 0;
    if (wcsp2s(&wcs, 1, wcs.naxis, pixel.data(), image.data(), &phi, &theta, world.data(), &stat) != 0) return {};
    return world;
}

// Reverses pixel axis `i` of an n-axis description: the reference pixel moves
// to N + 1 - CRPIX and the matrix column of the axis changes sign, in CD form
// when the header has a CD matrix, otherwise as CDELT (with the PC matrix's row
// and column of the axis off its diagonal, so that its diagonal stays as it was).
void ReverseAxis(wcsprm& wcs, int i, int length) {
    const int n = wcs.naxis;
    wcs.crpix[i] = length + 1 - wcs.crpix[i];
    if ((wcs.altlin & 2) != 0) {
        for (int r = 0; r < n; ++r) wcs.cd[r * n + i] = -wcs.cd[r * n + i];
        return;
    }
    wcs.cdelt[i] = -wcs.cdelt[i];
    for (int k = 0; k < n; ++k) {
        if (k == i) continue;
        wcs.pc[k * n + i] = -wcs.pc[k * n + i];
        wcs.pc[i * n + k] = -wcs.pc[i * n + k];
    }
}

// Keywords wcslib writes with the values it derives when a header leaves them
// out. They are the same for the input and the output (neither a permutation
// nor a reversed axis changes them), so an output has them only when its input
// had them, or, for WCSAXES, when its array has fewer axes than its description.
bool LeftOutAsDerived(const std::string& keyword, const wcsprm& wcs, int outputNaxis,
                      const std::set<std::string>& inputKeywords) {
    const std::string alt = AltOf(wcs);
    auto had = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* name) { return inputKeywords.contains(name + alt); });
    };
    auto is = [&](const char* name) { return keyword == name || keyword == name + alt; };
    if (is("WCSAXES")) return wcs.naxis == outputNaxis && !had({"WCSAXES"});
    if (is("LONPOLE")) return !had({"LONPOLE"});
    if (is("LATPOLE")) return !had({"LATPOLE"});
    if (is("RADESYS")) return !had({"RADESYS", "RADECSYS"});
    if (is("MJDREF")) return !had({"MJDREF", "MJDREFI", "MJDREFF"}) && !inputKeywords.contains("MJDREF");
    return false;
}

bool IndexedKeyword(const std::string& keyword, const char* stem) {
    const std::size_t n = std::strlen(stem);
    return keyword.size() > n && keyword.compare(0, n, stem) == 0 && keyword[n] >= '0' && keyword[n] <= '9';
}

// A card as CFITSIO makes it from a value's text; empty when it refuses.
std::string ValueRecord(const std::string& keyword, std::string value, const char* comment) {
    std::array<char, FLEN_CARD> card{};
    int status = 0;
    if (ffmkky(keyword.c_str(), value.data(), comment, card.data(), &status) > 0) {
        ffcmsg();
        return {};
    }
    std::string record = card.data();
    record.resize(kRecordBytes, ' ');
    return record;
}

std::string NumericRecord(const std::string& keyword, double value, const char* comment) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.15G", value);
    return ValueRecord(keyword, text.data(), comment);
}

std::string StringRecord(const std::string& keyword, const std::string& value, const char* comment) {
    std::string quoted = "'";
    for (const char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return ValueRecord(keyword, quoted + "'", comment);
}

std::string Trimmed(const char* text) {
    std::string value = text;
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

// A slice's channel axis, when it leaves the slice's description, is kept in
// these cards (with the description's letter after them for an alternate):
// the axis as the slice would describe it as its third, so that the cube
// rebuilt from the slices describes it again. KVCVAL is the channel's own
// value, for the reader; the cube does not need it.
struct ChannelCard {
    const char* keyword;
    const char* axisStem;  // the cube's card it stands for
};
constexpr std::array<ChannelCard, 6> kChannelCards = {{{"KVCTYPE", "CTYPE"},
                                                       {"KVCUNIT", "CUNIT"},
                                                       {"KVCNAME", "CNAME"},
                                                       {"KVCRPIX", "CRPIX"},
                                                       {"KVCRVAL", "CRVAL"},
                                                       {"KVCDELT", "CDELT"}}};
constexpr const char* kChannelValue = "KVCVAL";
// The rebuilt cube's channel axis: after the slice's two.
constexpr const char* kChannelAxis = "3";

// The cards that keep channel axis `c` of the set-up description `wcs`; empty
// when the axis has parameters (PVi_m, PSi_m) that these cards cannot hold.
std::vector<std::string> ChannelRecords(wcsprm& wcs, int c) {
    for (int k = 0; k < wcs.npv; ++k) {
        if (wcs.pv[k].i == c + 1) return {};
    }
    for (int k = 0; k < wcs.nps; ++k) {
        if (wcs.ps[k].i == c + 1) return {};
    }
    const std::string alt = AltOf(wcs);
    const int n = wcs.naxis;
    std::vector<std::string> records = {
        StringRecord(std::string("KVCTYPE") + alt, Trimmed(wcs.ctype[c]), "Type of the channel axis")};
    if (const std::string unit = Trimmed(wcs.cunit[c]); !unit.empty()) {
        records.push_back(StringRecord(std::string("KVCUNIT") + alt, unit, "Unit of the channel axis"));
    }
    if (const std::string name = Trimmed(wcs.cname[c]); !name.empty()) {
        records.push_back(StringRecord(std::string("KVCNAME") + alt, name, "Name of the channel axis"));
    }
    records.push_back(NumericRecord(std::string("KVCRPIX") + alt, wcs.crpix[c], "Reference pixel of the channel axis"));
    records.push_back(
        NumericRecord(std::string("KVCRVAL") + alt, wcs.crval[c], "Value at the channel reference pixel"));
    // Set up, the matrix is PC in every form (CD copied in, CROTA turned into
    // it): the channel's step is its CDELT times its diagonal element.
    records.push_back(NumericRecord(std::string("KVCDELT") + alt, wcs.cdelt[c] * wcs.pc[c * n + c],
                                    "Channel axis increment per pixel"));
    std::vector<double> pixel(wcs.crpix, wcs.crpix + n);
    pixel[static_cast<std::size_t>(c)] = 1.0;
    if (const std::vector<double> world = WorldOf(wcs, pixel); !world.empty()) {
        records.push_back(NumericRecord(std::string(kChannelValue) + alt, world[static_cast<std::size_t>(c)],
                                        "World coordinate of this channel"));
    }
    std::erase_if(records, [](const std::string& record) { return record.empty(); });
    return records;
}

// wcslib writes a CD matrix as PC with unit CDELT, and CROTA as a PC matrix; a
// header that came with a CD matrix or CROTA (and no PC) keeps that form.
void RestoreMatrixForm(const wcsprm& wcs, std::vector<std::string>& records) {
    const bool cd = (wcs.altlin & 2) != 0;
    const bool crota = (wcs.altlin & 4) != 0;
    if ((wcs.altlin & 1) != 0 || (!cd && !crota)) return;
    std::erase_if(records, [cd](const std::string& record) {
        const std::string keyword = KeywordOf(record);
        return IndexedKeyword(keyword, "PC") || (cd && IndexedKeyword(keyword, "CDELT"));
    });
    const std::string alt = AltOf(wcs);
    const int n = wcs.naxis;
    std::vector<std::string> added;
    for (int i = 0; i < n; ++i) {
        if (!cd) {
            if (wcs.crota[i] != 0.0) {
                added.push_back(NumericRecord("CROTA" + std::to_string(i + 1) + alt, wcs.crota[i], "[deg] Rotation angle"));
            }
            continue;
        }
        for (int j = 0; j < n; ++j) {
            if (wcs.cd[i * n + j] == 0.0) continue;
            added.push_back(NumericRecord("CD" + std::to_string(i + 1) + "_" + std::to_string(j + 1) + alt,
                                          wcs.cd[i * n + j], "Coordinate transformation matrix element"));
        }
    }
    std::erase_if(added, [](const std::string& record) { return record.empty(); });
    records.insert(records.end(), added.begin(), added.end());
}

// The description `wcs` (the output array's axes first) without the axes the
// array does not have (a slice's channel, a Stokes axis the reader squeezed),
// in `reduced`; astropy, among others, warns about a description with more
// axes than its array. A slice's channel axis is kept in `channel` as cards of
// their own. When the matrix ties an extra axis to the array's axes, or the
// channel axis has parameters those cards cannot hold, the description stays
// whole (wcssub refuses a split that is not separable): it is still valid, a
// degenerate axis being allowed beyond NAXIS.
wcsprm& WithoutExtraAxes(wcsprm& wcs, const FitsAxisMap& map, WcsCopy& reduced, std::vector<std::string>& channel) {
    if (wcs.naxis <= map.outputNaxis || wcsset(&wcs) != 0) return wcs;
    const bool slice = static_cast<int>(map.axes.size()) > map.outputNaxis;
    if (slice) {
        channel = ChannelRecords(wcs, map.outputNaxis);
        if (channel.empty()) return wcs;
    }
    std::vector<int> kept(static_cast<std::size_t>(map.outputNaxis));
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = static_cast<int>(i) + 1;
    int count = map.outputNaxis;
    if (wcssub(1, &wcs, &count, kept.data(), &reduced.Get()) != 0) {
        channel.clear();
        return wcs;
    }
    return reduced.Get();
}

// One description mapped onto the output's axes, as header records; empty with
// `error` set when wcslib refuses it.
std::vector<std::string> MappedRecords(wcsprm& source, const FitsAxisMap& map, const std::set<std::string>& inputKeywords,
                                       std::string& error) {
    std::vector<int> axes;
    for (const auto& axis : map.axes) axes.push_back(axis.inputAxis < source.naxis ? axis.inputAxis + 1 : 0);
    for (int k = 1; k <= source.naxis; ++k) {
        if (std::find(axes.begin(), axes.end(), k) == axes.end()) axes.push_back(k);
    }
    WcsCopy mapped;
    int count = static_cast<int>(axes.size());
    if (const int status = wcssub(1, &source, &count, axes.data(), &mapped.Get()); status != 0) {
        error = wcs_errmsg[status];
        return {};
    }
    wcsprm& wcs = mapped.Get();
    for (std::size_t i = 0; i < map.axes.size() && static_cast<int>(i) < wcs.naxis; ++i) {
        const FitsAxisSource& axis = map.axes[i];
        wcs.crpix[i] -= axis.shift;
        if (axis.reversed) ReverseAxis(wcs, static_cast<int>(i), axis.inputLength);
    }
    WcsCopy reduced;
    std::vector<std::string> channel;
    wcsprm& written = WithoutExtraAxes(wcs, map, reduced, channel);
    int keys = 0;
    char* text = nullptr;
    // 15 significant digits: a value typed with up to 15 comes back as written.
    const int status = wcshdo(WCSHDO_safe | WCSHDO_P15, &written, &keys, &text);
    std::vector<std::string> records;
    if (status == 0 && text != nullptr) {
        for (auto& record : SplitRecords(text, static_cast<std::size_t>(keys))) {
            if (!LeftOutAsDerived(KeywordOf(record), written, map.outputNaxis, inputKeywords)) {
                records.push_back(std::move(record));
            }
        }
        RestoreMatrixForm(written, records);
        records.insert(records.end(), channel.begin(), channel.end());
    } else {
        error = wcs_errmsg[status];
    }
    if (text != nullptr) wcsdealloc(text);
    return records;
}

// A slice's records with its channel cards turned back into the third axis of
// their descriptions (CD3_3 for a description in CD form, CDELT3 otherwise),
// and without the WCSAXES that counted two axes.
std::string WithChannelAxis(const std::string& sliceRecords) {
    const std::vector<std::string> records = SplitRecords(sliceRecords.data(), sliceRecords.size() / kRecordBytes);
    std::set<std::string> withChannel;  // the descriptions' letters
    std::set<std::string> inCdForm;
    for (const auto& record : records) {
        const std::string keyword = KeywordOf(record);
        const std::size_t stem = std::strlen(kChannelCards[0].keyword);
        if (keyword.compare(0, stem, kChannelCards[0].keyword) == 0) withChannel.insert(keyword.substr(stem));
        if (IndexedKeyword(keyword, "CD")) {
            const bool primary = std::isdigit(static_cast<unsigned char>(keyword.back())) != 0;
            inCdForm.insert(primary ? "" : keyword.substr(keyword.size() - 1));
        }
    }
    if (withChannel.empty()) return sliceRecords;
    std::string result;
    for (const auto& record : records) {
        const std::string keyword = KeywordOf(record);
        std::string renamed;
        for (const ChannelCard& card : kChannelCards) {
            const std::size_t stem = std::strlen(card.keyword);
            if (keyword.size() > stem + 1 || keyword.compare(0, stem, card.keyword) != 0) continue;
            const std::string alt = keyword.substr(stem);
            const bool cd = std::string(card.axisStem) == "CDELT" && inCdForm.contains(alt);
            renamed = cd ? std::string("CD") + kChannelAxis + "_" + kChannelAxis : card.axisStem + std::string(kChannelAxis);
            renamed += alt;
        }
        const bool count = keyword.compare(0, 7, "WCSAXES") == 0 && withChannel.contains(keyword.substr(7));
        if (count || keyword.compare(0, std::strlen(kChannelValue), kChannelValue) == 0) continue;
        if (renamed.empty()) {
            result += record;
        } else {
            renamed.resize(8, ' ');
            result += renamed + record.substr(8);
        }
    }
    return result;
}

// Whether the header describes any axis: without, wcslib would make up a
// description of defaults (from a lone RESTWAV, say) that the input never had.
bool DescribesAxes(const std::set<std::string>& inputKeywords) {
    return std::any_of(inputKeywords.begin(), inputKeywords.end(), [](const std::string& keyword) {
        for (const char* stem : {"CTYPE", "CRPIX", "CRVAL", "CDELT", "CUNIT", "CROTA", "PC", "CD"}) {
            if (IndexedKeyword(keyword, stem)) return true;
        }
        return false;
    });
}

// The map speaks of the array's axes as the reader takes them. A header of more
// than three axes reaches the reader only with its length-1 axes left out (a
// Stokes axis, or a degenerate third axis before the channels), so the map's
// axis k is then the k-th axis longer than one.
FitsAxisMap OnDescribedAxes(FitsAxisMap map, const std::vector<std::string>& input, int inputNaxis) {
    if (inputNaxis <= 3) return map;
    std::vector<int> dataAxes;
    for (int i = 1; i <= inputNaxis; ++i) {
        if (IntegerCard(input, ("NAXIS" + std::to_string(i)).c_str(), 1) > 1) dataAxes.push_back(i - 1);
    }
    for (auto& axis : map.axes) {
        if (axis.inputAxis < static_cast<int>(dataAxes.size())) {
            axis.inputAxis = dataAxes[static_cast<std::size_t>(axis.inputAxis)];
        }
    }
    return map;
}

bool IsIdentity(const FitsAxisMap& map, int inputNaxis) {
    if (map.outputNaxis != inputNaxis) return false;
    for (std::size_t i = 0; i < map.axes.size(); ++i) {
        const FitsAxisSource& axis = map.axes[i];
        if (axis.inputAxis != static_cast<int>(i) || axis.reversed || axis.shift != 0) return false;
    }
    return true;
}

// A card CFITSIO refuses (a character FITS does not allow, say) is left out:
// it must not cost the output the cards after it.
void PutRecord(fitsfile* fptr, const std::string& record) {
    int status = 0;
    if (ffprec(fptr, record.c_str(), &status) > 0) ffcmsg();
}

bool Close(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

}  // namespace

int ReadFitsHeaderRecords(const FileSlot& slot, std::string& records) {
    records.clear();
    fitsfile* fptr = slot.fits != nullptr ? slot.fits->fptr : nullptr;
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    int status = 0;
    char* text = nullptr;
    int keys = 0;
    if (ffhdr2str(fptr, 0, nullptr, 0, &text, &keys, &status) > 0) return FitsResult(status);
    for (const auto& record : SplitRecords(text, static_cast<std::size_t>(keys))) records += record;
    int freed = 0;
    fffree(text, &freed);
    return kOk;
}

int ReadFitsHeaderRecords(const std::string& path, std::string& records) {
    records.clear();
    fitsfile* fptr = nullptr;
    int status = 0;
    if (ffdkopn(&fptr, path.c_str(), READONLY, &status) > 0) return FitsResult(status);
    FileSlot slot;
    slot.fits.reset(new FitsFile(fptr));
    const int result = ReadFitsHeaderRecords(slot, records);
    const int closed = FitsClose(slot);
    return result != kOk ? result : closed;
}

int CarryFitsHeader(FileSlot& output, const std::string& inputRecords, const FitsAxisMap& arrayMap,
                    const std::string& history) {
    fitsfile* fptr = output.fits != nullptr ? output.fits->fptr : nullptr;
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    std::size_t count = inputRecords.size() / kRecordBytes;
    const std::vector<std::string> input = SplitRecords(inputRecords.data(), count);
    const int inputNaxis = IntegerCard(input, "NAXIS", 0);
    // A cube from slices: their channel axis back in the descriptions.
    std::string text = arrayMap.outputNaxis > inputNaxis ? WithChannelAxis(inputRecords) : inputRecords;
    count = text.size() / kRecordBytes;
    std::set<std::string> inputKeywords;
    for (const auto& record : SplitRecords(text.data(), count)) inputKeywords.insert(KeywordOf(record));
    const FitsAxisMap map = OnDescribedAxes(arrayMap, input, inputNaxis);

    std::vector<std::string> described;
    std::string refused;
    WcsSet set;
    if (!IsIdentity(map, inputNaxis) && DescribesAxes(inputKeywords)) {
        const std::size_t left = set.Parse(text, count, true);
        // wcspih describes axes of a header without any WCS card too, with
        // defaults that are no business of the output.
        const int descriptions = left < count ? set.Count() : 0;
        count = left;
        for (int i = 0; i < descriptions && refused.empty(); ++i) {
            std::vector<std::string> records = MappedRecords(set.At(i), map, inputKeywords, refused);
            described.insert(described.end(), records.begin(), records.end());
        }
        if (!refused.empty()) described.clear();
    }

    int status = 0;
    std::set<std::string> carried;
    for (const auto& record : SplitRecords(text.data(), count)) {
        const std::string keyword = KeywordOf(record);
        if (IsOwnOrStructural(keyword)) continue;
        carried.insert(keyword);
        PutRecord(fptr, record);
    }
    // What wcslib writes beside the description proper (dates left in place
    // above, for one) stays where the input had it.
    for (const auto& record : described) {
        const std::string keyword = KeywordOf(record);
        if (keyword.empty() || carried.contains(keyword) || IsOwnOrStructural(keyword)) continue;
        carried.insert(keyword);
        PutRecord(fptr, record);
    }
    if (!refused.empty()) {
        std::string note = "World coordinates not carried: " + refused;
        ffphis(fptr, note.c_str(), &status);
    }
    if (!history.empty()) ffphis(fptr, history.c_str(), &status);
    return FitsResult(status);
}

bool SlicesEvenlySpaced(const std::vector<std::string>& sliceRecords) {
    if (sliceRecords.empty()) return true;
    std::string firstText = WithChannelAxis(sliceRecords.front());
    WcsSet first;
    (void)first.Parse(firstText, firstText.size() / kRecordBytes, false);
    wcsprm* reference = first.Primary();
    if (reference == nullptr || reference->naxis < 3) return true;
    for (std::size_t k = 1; k < sliceRecords.size(); ++k) {
        std::string text = WithChannelAxis(sliceRecords[k]);
        WcsSet slice;
        (void)slice.Parse(text, text.size() / kRecordBytes, false);
        wcsprm* own = slice.Primary();
        if (own == nullptr || own->naxis != reference->naxis) return false;
        const std::vector<double> expected = WorldOf(*reference, {1.0, 1.0, 1.0 + static_cast<double>(k)});
        const std::vector<double> found = WorldOf(*own, {1.0, 1.0, 1.0});
        if (expected.empty() || found.size() != expected.size()) return false;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (!Close(found[i], expected[i])) return false;
        }
    }
    return true;
}

std::vector<WcsAxisSummary> SummariseWcs(const std::string& records) {
    std::string text = records;
    WcsSet set;
    const std::size_t count = text.size() / kRecordBytes;
    const bool anyCard = set.Parse(text, count, true) < count;
    const wcsprm* wcs = set.Primary();
    std::vector<WcsAxisSummary> axes;
    if (wcs == nullptr || !anyCard) return axes;
    const int n = wcs->naxis;
    for (int i = 0; i < n; ++i) {
        WcsAxisSummary axis;
        axis.type = wcs->ctype[i];
        axis.unit = wcs->cunit[i];
        while (!axis.type.empty() && axis.type.back() == ' ') axis.type.pop_back();
        while (!axis.unit.empty() && axis.unit.back() == ' ') axis.unit.pop_back();
        axis.referenceValue = wcs->crval[i];
        axis.referencePixel = wcs->crpix[i];
        axis.increment = (wcs->altlin & 2) != 0 ? wcs->cd[i * n + i] : wcs->cdelt[i];
        axes.push_back(axis);
    }
    return axes;
}

}  // namespace kvw
