/*
 * Keeps the input formats' parameters as FITS keyword cards, driven by one table that pairs each
 * keyword with a float or int member of SlotRecord, a unit factor and a mask of the formats that
 * store it. WriteParameterCards writes the rows whose mask holds the given format, plus OBJECT for
 * native formats. ReadParameterCards tries every row, then OBJECT, then a comment rebuilt from
 * quoted COMMENT records. Both need the slot's open CFITSIO handle.
 */
#include "filesys/fits_parameter_cards.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "filesys/fits_access.h"
#include "filesys/fits_file.h"
#include "filesys/fits_keywords.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// One bit per StoredParameters value, at that value's ordinal, so a row's mask can name several
// formats and CardsOf can test for one.
enum Sets : unsigned {
    kNI = 1u << static_cast<unsigned>(StoredParameters::kNativeImage),
    kNC = 1u << static_cast<unsigned>(StoredParameters::kNativeCube),
    kOI = 1u << static_cast<unsigned>(StoredParameters::kOldImage),
    kOC = 1u << static_cast<unsigned>(StoredParameters::kOldCube),
};

// RESTWAV is in metres; the cubes keep their wavelengths in Angstrom.
constexpr double kMetresPerAngstrom = 1e-10;

// One card: a float or an int field of the slot, the factor from the field's
// unit to the card's, and the formats that store the field.
struct ParameterCard {
    const char* keyword;
    const char* comment;
    float SlotRecord::*real;
    int SlotRecord::*integer;
    double factor;
    unsigned sets;
};

// Each row sets exactly one of the float and int members. The factor multiplies on writing and
// divides on reading: a rest wavelength of 6562.8 Angstrom is written as 6.5628e-7 m.
constexpr std::array<ParameterCard, 18> kCards = {{
    {"KVSCALE", "[arcsec/pixel] scale", &SlotRecord::scale, nullptr, 1.0, kNI | kNC},
    {"KVIX0", "window corner X", nullptr, &SlotRecord::ix0, 1.0, kNI | kNC | kOI},
    {"KVIY0", "window corner Y", nullptr, &SlotRecord::iy0, 1.0, kNI | kNC | kOI},
    {"KVZOOM", "zoom", &SlotRecord::zoom, nullptr, 1.0, kNI | kNC | kOI},
    {"KVMODVIS", "display mode", nullptr, &SlotRecord::modevis, 1.0, kNI | kOI},
    {"KVTHRHLD", "display threshold", &SlotRecord::thrhld, nullptr, 1.0, kNI | kOI},
    {"KVSTEP", "display step", &SlotRecord::step, nullptr, 1.0, kNI | kOI},
    {"KVNBISO", "number of isophotes", nullptr, &SlotRecord::nbiso, 1.0, kNI},
    {"KVPAL", "palette", nullptr, &SlotRecord::pal, 1.0, kNI | kOI},
    {"RESTWAV", "[m] rest wavelength of the line", &SlotRecord::xl1, nullptr, kMetresPerAngstrom, kNC | kOC},
    {"KVXIL", "[Angstrom] interfringe", &SlotRecord::xil, nullptr, 1.0, kNC},
    {"KVVR0", "[km/s] mean radial velocity of the object", &SlotRecord::vr0, nullptr, 1.0, kNC},
    {"KVCORRV", "[km/s] heliocentric correction", &SlotRecord::corrv, nullptr, 1.0, kNC | kOC},
    {"KVP0", "interference order at KVXLP0", &SlotRecord::p0, nullptr, 1.0, kNC},
    {"KVXLP0", "[Angstrom] reference wavelength of KVP0", &SlotRecord::xlp0, nullptr, 1.0, kNC},
    {"KVXL0", "[Angstrom] observed wavelength", &SlotRecord::xl0, nullptr, 1.0, kNC},
    {"KVVR1", "[km/s] velocity of channel 1 minus KVVR0", &SlotRecord::vr1, nullptr, 1.0, kNC},
    {"KVXIK", "[km/s] interfringe", &SlotRecord::xik, nullptr, 1.0, kNC},
}};

constexpr std::size_t kCommentPiece = 32;

std::vector<ParameterCard> CardsOf(StoredParameters which) {
    const unsigned bit = 1u << static_cast<unsigned>(which);
    std::vector<ParameterCard> cards;
    for (const auto& card : kCards) {
        if ((card.sets & bit) != 0) cards.push_back(card);
    }
    return cards;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The text of a FITS string value starting at its opening quote: up to the
// closing quote, a doubled quote standing for one.
std::string Unquoted(const std::string& value) {
    // Index 0 is the opening quote and is skipped; "'It''s'" gives "It's", and text without a
    // closing quote is taken to its end.
    std::string text;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] != '\'') {
            text += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '\'') {
            text += '\'';
            ++i;
        } else {
            break;
        }
    }
    return text;
}

// The comment of a file this program wrote: its COMMENT cards that hold a
// quoted piece, each piece but the last one written whole (32 characters).
bool ReadCommentPieces(fitsfile* fptr, std::string& comment) {
    int keys = 0;
    int status = 0;
    if (ffghsp(fptr, &keys, nullptr, &status) > 0) return false;
    std::vector<std::string> pieces;
    for (int k = 1; k <= keys; ++k) {
        std::array<char, FLEN_CARD> card{};
        if (ffgrec(fptr, k, card.data(), &status) > 0) break;
        const std::string record = card.data();
        // Only records that begin with exactly "COMMENT = '" are pieces; index 10 of such a record
        // is the quote that Unquoted expects.
        if (record.compare(0, 11, "COMMENT = '") != 0) continue;
        pieces.push_back(Trimmed(Unquoted(record.substr(10))));
    }
    // Clears CFITSIO's error message stack, which a failing ffgrec may have filled.
    ffcmsg();
    if (status > 0 || pieces.empty()) return false;
    // last ends up as the index of the last non-empty piece, so trailing blank pieces add nothing;
    // when every piece is blank the comment comes back empty and the result is still true.
    std::size_t last = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].empty()) last = i;
    }
    comment.clear();
    for (std::size_t i = 0; i <= last; ++i) {
        std::string piece = pieces[i];
        // Trimmed stripped every piece's trailing spaces; padding all but the last back to 32
        // restores them, so "ab" then "cd" gives "ab", 30 spaces, "cd". A longer piece is cut to
        // 32.
        if (i < last) piece.resize(kCommentPiece, ' ');
        comment += piece;
    }
    return true;
}

}  // namespace

int WriteParameterCards(FileSlot& output, const SlotRecord& source, StoredParameters which) {
    fitsfile* fptr = output.fits != nullptr ? output.fits->fptr : nullptr;
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    int status = 0;
    const bool native = which == StoredParameters::kNativeImage || which == StoredParameters::kNativeCube;
    const std::string id = Trimmed(std::string(source.id.begin(), source.id.end()));
    // OBJECT is written only for native formats and only when the id is not all blanks.
    if (native && !id.empty()) {
        std::string value = id;
        ffpkys(fptr, "OBJECT", value.data(), "identification", &status);
    }
    // CFITSIO calls do nothing once status is set, so the first failing card stops the rest and
    // its status is what FitsResult receives.
    for (const auto& card : CardsOf(which)) {
        if (card.real != nullptr) {
            const double value = static_cast<double>(source.*card.real) * card.factor;
            // 9 significant digits give back the very float, 17 the very double
            // of a converted unit.
            ffpkyd(fptr, card.keyword, value, card.factor == 1.0 ? -9 : -17, card.comment, &status);
        } else {
            ffpkyj(fptr, card.keyword, source.*card.integer, card.comment, &status);
        }
    }
    return FitsResult(status);
}

void ReadParameterCards(FileSlot& slot) {
    fitsfile* fptr = slot.fits != nullptr ? slot.fits->fptr : nullptr;
    if (fptr == nullptr) return;
    // Every row is tried, whatever format wrote the file; a card that is missing or does not parse
    // leaves its field as it was.
    for (const auto& card : kCards) {
        if (card.real != nullptr) {
            double value = 0.0;
            // Dividing undoes the write's factor: RESTWAV 6.5628e-7 becomes 6562.8 Angstrom before
            // narrowing to float.
            if (ReadRealCard(fptr, card.keyword, value) == 0) slot.*card.real = static_cast<float>(value / card.factor);
        } else {
            int value = 0;
            if (ReadIntCard(fptr, card.keyword, value) == 0) slot.*card.integer = value;
        }
    }
    std::array<char, FLEN_VALUE> object{};
    int status = 0;
    if (ffgkys(fptr, "OBJECT", object.data(), nullptr, &status) == 0) {
        // The id is blank-filled first, then takes OBJECT's text cut to the id's length.
        slot.id.fill(' ');
        const std::string text = object.data();
        std::copy_n(text.begin(), std::min(text.size(), slot.id.size()), slot.id.begin());
    }
    std::string comment;
    if (ReadCommentPieces(fptr, comment)) slot.comment = comment;
    // Clears the messages that lookups of absent keywords above leave on CFITSIO's error stack.
    ffcmsg();
}

}  // namespace kvw
