#include "ui/text_parsing.h"

#include <charconv>
#include <cmath>

namespace kvw::ui {
namespace {

std::string_view AfterBlanksAndPlus(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    text.remove_prefix(i);
    // "%d" and "%f" take a leading "+"; from_chars does not.
    if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
    return text;
}

}  // namespace

std::optional<int> ParseInteger(std::string_view text) {
    text = AfterBlanksAndPlus(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = AfterBlanksAndPlus(text);
    // from_chars would take "inf" and "nan"; a number starts with a digit or a point.
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return std::nullopt;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    (void)end;
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace kvw::ui
