/*
 * Reads numeric card values by fetching a card's raw value text with ffgkey and parsing it with
 * std::from_chars. ValueText trims the field, ReadIntegerCard tries an exact integer and then a
 * whole-number real, ReadIntCard narrows that result to int, and ReadRealCard accepts FITS's D
 * exponent. Each returns a CFITSIO status.
 */
#include "filesys/fits_keywords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace kvw {

namespace {

// The value field of the card, trimmed, or a CFITSIO status.
int ValueText(fitsfile* fptr, const char* keyword, std::string& text) {
    std::array<char, FLEN_VALUE> value{};
    int status = 0;
    if (ffgkey(fptr, keyword, value.data(), nullptr, &status) > 0) return status;
    std::string_view view(value.data());
    const auto first = view.find_first_not_of(' ');
    // An all-blank value field counts as undefined. A quoted string or a logical keeps its quotes
    // or letter in the text and later fails both parses.
    if (first == std::string_view::npos) return VALUE_UNDEFINED;
    view = view.substr(first, view.find_last_not_of(' ') - first + 1);
    text.assign(view);
    return 0;
}

// from_chars takes no leading '+', which FITS values may have.
std::string_view WithoutPlus(std::string_view text) {
    // A '+' is dropped only when something other than '-' follows: "+5" becomes "5", while "+" and
    // "+-5" stay as they are and fail to parse.
    return text.size() > 1 && text.front() == '+' && text.substr(1).front() != '-' ? text.substr(1) : text;
}

bool ParseInteger(std::string_view text, long long& value, bool& overflow) {
    text = WithoutPlus(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow is reported on its own, so "99999999999999999999" yields NUM_OVERFLOW instead of
    // being retried as a real.
    overflow = error == std::errc::result_out_of_range;
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseReal(std::string text, double& value) {
    // FITS writes double-precision exponents with a D.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == 'D' || c == 'd'; }, 'E');
    const std::string_view view = WithoutPlus(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // from_chars reports out-of-range text such as "1E400" as an error, and isfinite rejects "inf"
    // and "nan", so only finite reals pass.
    return error == std::errc() && end == view.data() + view.size() && std::isfinite(value);
}

}  // namespace

int ReadIntegerCard(fitsfile* fptr, const char* keyword, long long& value) {
    std::string text;
    if (const int status = ValueText(fptr, keyword, text); status != 0) return status;
    bool overflow = false;
    if (ParseInteger(text, value, overflow)) return 0;
    if (overflow) return NUM_OVERFLOW;
    // A real that is a whole number ("2.", "1.5E2") counts, as in CFITSIO.
    double real = 0.0;
    if (!ParseReal(text, real) || real != std::trunc(real)) return BAD_INTKEY;
    // Magnitudes from 2^63 up are reported as overflow rather than cast to long long; "1.5E2"
    // passes the checks above and becomes 150.
    if (std::fabs(real) >= 0x1p63) return NUM_OVERFLOW;
    value = static_cast<long long>(real);
    return 0;
}

int ReadIntCard(fitsfile* fptr, const char* keyword, int& value) {
    long long wide = 0;
    if (const int status = ReadIntegerCard(fptr, keyword, wide); status != 0) return status;
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return NUM_OVERFLOW;
    value = static_cast<int>(wide);
    return 0;
}

int ReadRealCard(fitsfile* fptr, const char* keyword, double& value) {
    std::string text;
    if (const int status = ValueText(fptr, keyword, text); status != 0) return status;
    return ParseReal(std::move(text), value) ? 0 : BAD_DOUBLEKEY;
}

}  // namespace kvw
