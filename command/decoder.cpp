/*
 * Decodes one macro line into a ConversionJob. The command word and the conversion kind are the
 * first two whitespace-separated words; keyword=value parameters are tokens split on spaces and
 * commas. Decode resets a few job fields, readies the progress window, and handles // and __PARAMS
 * lines. Every error is reported through Fail, which also sets the stop request. Numbers are read
 * like atof, and integer keywords saturate instead of overflowing.
 */
#include "command/decoder.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

namespace kvw {
namespace {

// Tokens are counted from the command word, so parameters start at 2, and the
// language has always read no more than 18 of them.
constexpr int kFirstParameterToken = 2;
constexpr int kTokenLimit = 20;
constexpr std::size_t kLongestKeyword = 16;

bool IsWordSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The first two whitespace-delimited words, as a scanf("%s %s") would read them.
std::array<std::string_view, 2> LeadingWords(std::string_view text) {
    // Each word skips leading whitespace, then takes non-whitespace; a missing word is an empty
    // view, e.g. "DIZODIRU" alone gives {"DIZODIRU", ""}.
    std::array<std::string_view, 2> words;
    std::size_t i = 0;
    for (auto& word : words) {
        while (i < text.size() && IsWordSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsWordSpace(text[i])) ++i;
        word = text.substr(start, i - start);
    }
    return words;
}

std::string LineError(int lineNumber, int stringNumber) {
    return "Macro line " + std::to_string(lineNumber) + " : error : string #" + std::to_string(stringNumber);
}

std::string KeyError(int lineNumber, int stringNumber, std::string_view key) {
    return LineError(lineNumber, stringNumber) + " : " + std::string(key);
}

struct KindInfo {
    std::string_view word;
    std::string_view label;
};

// Decode casts the matching index to ConversionKind, so this order is tied to that enum's values.
constexpr std::array<KindInfo, 4> kKinds = {{
    {"3D3D", "3D -> 3D files"},
    {"2D2D", "2D -> 2D files"},
    {"3Ds", "3D -> 2D slides files"},
    {"s3D", "2D slices -> 3D files"},
}};

void PrepareProgressWindow(Frontend& fe) {
    fe.SetProgressBar(1, 0);
    fe.SetProgressBar(2, 0);
    fe.SetProgressText(ProgressField::kDonePercent, "0%");
    fe.SetProgressText(ProgressField::kTimeEstimated, "00:00:00");
    fe.SetProgressText(ProgressField::kTimeElapsed, "00:00:00");
    fe.SetProgressText(ProgressField::kTimeRemaining, "00:00:00");
    fe.SetStatusColour(StatusColour::kYellow);
    fe.ShowProgressWindow();
    fe.SetProgressText(ProgressField::kStatus, "Decoding the macro...");
    fe.RepaintProgress();
}

// The valid values of a keyword, or the list of keywords for an unknown one.
std::string KeywordRule(const std::string& key, std::string_view kindWord, int maxTin) {
    if (EqualsIgnoreCase(key, "tin")) return "tin must be 0.." + std::to_string(maxTin) + " for " + std::string(kindWord);
    if (EqualsIgnoreCase(key, "tout")) return "tout must be 0.." + std::to_string(kMaxOutputCode);
    if (EqualsIgnoreCase(key, "fin") || EqualsIgnoreCase(key, "fout")) return key + " needs a file name";
    return "unknown keyword " + key + "; the keywords are tin tout fin fout lx ly nc first cfht a b";
}

// Every decoding error returns through here, setting the stop request alongside the report.
int Fail(Context& context, const std::string& message, std::string_view detail = {}) {
    ReportCommandError(context, message, detail);
    context.job.stopRequested = 1;
    return kDecodeError;
}

}  // namespace

// Returns the n-th token, counted from 0, with spaces and commas as separators. A token counts
// only when a separator or ";" follows it, so a last token with nothing after it is never found:
// "a,b c" gives "a", then "b", and no token 2. A ";" where a token would start ends the scan,
// leaving the rest of the line unread; a ";" right after a token is consumed as its separator.
int NextToken(int n, std::string_view text, std::string& token) {
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',') {
            ++i;
            continue;
        }
        if (c == ';') break;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != ';') ++i;
        if (i == text.size()) break;  // unterminated: never a token
        if (count == n) {
            token.assign(text.substr(start, i - start));
            return kTokenFound;
        }
        ++count;
        ++i;  // a ";" that ends a token does not end the scan
    }
    token.clear();
    return kNoSuchToken;
}

// Reads the longest leading decimal number like atof: an optional sign, digits with an optional
// fraction, and an exponent only when it has digits. Anything after it is ignored, and text
// without digits gives 0. For example, "12.5e3kg" gives 12500, "1e" gives 1 and "abc" gives 0.
float ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWordSpace(text[i])) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    bool digits = false;
    auto takeDigits = [&] {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    };
    takeDigits();
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        takeDigits();
    }
    if (!digits) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        const std::size_t firstDigit = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
        if (j > firstDigit) number += exponent;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Like atof: overflow gives infinity, underflow gives zero.
        const bool negative = number.front() == '-';
        const bool tiny = number.find("e-") != std::string::npos;
        if (tiny) return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Shortest text that reads back as the same float, e.g. 0.1f gives "0.1"; it is "0" only if the
// buffer were too small.
std::string CommandNumber(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "0";
}

// Saturates instead of overflowing. 2147483648.0f is the first float above INT_MAX, so 3e9 gives
// INT_MAX and NaN gives 0; in-range values truncate toward zero, e.g. -2.7 gives -2.
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Returns 1 with everything cleared when there is no "=", and 0 otherwise. Only the first "="
// splits, the key may be empty, and the value runs to the token's end, e.g. "nc=12.5" gives key nc
// and number 12.5.
int SplitKeyValue(std::string_view token, std::string& key, float& number, std::string& valueText) {
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos) {
        key.clear();
        valueText.clear();
        number = 0.0f;
        return 1;
    }
    key.assign(token.substr(0, equals));
    valueText.assign(token.substr(equals + 1));
    number = ReadDecimal(valueText);
    return 0;
}

int Decode(Context& context, int lineNumber) {
    ConversionJob& job = context.job;
    job.errorShown = false;
    PrepareProgressWindow(context.frontend);
    // cfht and first fall back to 0 and 1 on each line, while the other parameters keep what the
    // job held before.
    job.cfht = 0;
    job.first = 1;
    job.stopRequested = 0;

    const auto [commandWord, transtype] = LeadingWords(job.commandText);
    // Only an exact "//" word is a comment line; "//x" goes on to the command-word check and
    // fails.
    if (commandWord == "//") return kDecodeNothingToDo;

    std::string token;
    std::string key;
    std::string value;
    float number = 0.0f;

    if (EqualsIgnoreCase(commandWord, "__PARAMS")) {
        // The dd=DIRECTORY token is token 1, after __PARAMS itself, and a separator must follow it
        // for NextToken to find it.
        if (NextToken(1, job.commandText, token) != kTokenFound || SplitKeyValue(token, key, number, value) != 0 ||
            !EqualsIgnoreCase(key, "dd")) {
            return Fail(context, LineError(lineNumber, 0), "__PARAMS takes dd=DIRECTORY");
        }
        job.defaultDirectory = value;
        return kDecodeNothingToDo;
    }
    if (!EqualsIgnoreCase(commandWord, "DIZODIRU")) {
        return Fail(context, LineError(lineNumber, 1), "a command begins with DIZODIRU, __PARAMS or //");
    }

    std::optional<std::size_t> kindIndex;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (EqualsIgnoreCase(transtype, kKinds[k].word)) kindIndex = k;
    }
    if (!kindIndex) return Fail(context, LineError(lineNumber, 2), "the conversion kind is 3D3D, 2D2D, 3Ds or s3D");
    job.conversionKind = static_cast<ConversionKind>(*kindIndex);
    // 2D2D and s3D take tin up to kMax2DInputCode, the other two kinds up to kMax3DInputCode.
    const bool imageKinds =
        job.conversionKind == ConversionKind::k2D2D || job.conversionKind == ConversionKind::kSlices3D;
    const int maxTin = imageKinds ? kMax2DInputCode : kMax3DInputCode;

    bool haveTin = false;
    bool haveTout = false;
    bool haveFin = false;
    bool haveFout = false;
    // Tokens 2 through 19 are read, and the first missing one ends the loop; a repeated keyword
    // overwrites the earlier value.
    for (int i = kFirstParameterToken; i < kTokenLimit; ++i) {
        if (NextToken(i, job.commandText, token) != kTokenFound) break;
        if (SplitKeyValue(token, key, number, value) != 0) {
            return Fail(context, LineError(lineNumber, i), token + ": a parameter is keyword=value");
        }
        // Every integer keyword uses the truncated number, so tin=2.9 is 2; a and b keep the float
        // itself.
        const int whole = TruncateToInt(number);
        auto is = [&](std::string_view keyword) {
            return key.size() <= kLongestKeyword && EqualsIgnoreCase(key, keyword);
        };
        bool accepted = true;
        if (is("tin")) {
            accepted = whole >= 0 && whole <= maxTin;
            if (accepted) job.tin = whole, haveTin = true;
        } else if (is("tout")) {
            accepted = whole >= 0 && whole <= kMaxOutputCode;
            if (accepted) job.tout = whole, haveTout = true;
        } else if (is("fin")) {
            accepted = !value.empty();
            if (accepted) job.fin = value, haveFin = true;
        } else if (is("fout")) {
            accepted = !value.empty();
            if (accepted) job.fout = value, haveFout = true;
        } else if (is("nc")) {
            // nc, lx, ly, first and cfht are taken without a range check, so negative values pass.
            job.nc = whole;
        } else if (is("lx")) {
            job.lx = whole;
        } else if (is("ly")) {
            job.ly = whole;
        } else if (is("first")) {
            job.first = whole;
        } else if (is("cfht")) {
            job.cfht = whole;
        } else if (is("a")) {
            job.a = number;
        } else if (is("b")) {
            job.b = number;
        } else {
            accepted = false;
        }
        if (!accepted) {
            return Fail(context, KeyError(lineNumber, i, key), KeywordRule(key, kKinds[*kindIndex].word, maxTin));
        }
    }
    // The four required keys are checked after all tokens are read, and each missing one is named,
    // e.g. "missing: fin fout".
    if (!(haveTin && haveTout && haveFin && haveFout)) {
        std::string missing;
        for (const auto& [have, name] : {std::pair{haveTin, "tin"}, {haveTout, "tout"}, {haveFin, "fin"}, {haveFout, "fout"}}) {
            if (!have) missing += std::string(missing.empty() ? "" : " ") + name;
        }
        return Fail(context, "DIZODIRU parameters missing", "tin, tout, fin and fout are needed; missing: " + missing);
    }

    // Kind texts and progress fields are set only once the whole line has decoded, so a failed
    // line leaves them as they were.
    job.kindWord = kKinds[*kindIndex].word;
    job.kindLabel = kKinds[*kindIndex].label;
    Frontend& fe = context.frontend;
    fe.SetProgressText(ProgressField::kInputFile, job.fin);
    fe.SetProgressText(ProgressField::kOutputFile, job.fout);
    fe.SetProgressText(ProgressField::kTranslationType, job.kindLabel);
    fe.SetProgressText(ProgressField::kMacroCommand, job.commandText);
    return kDecodeReady;
}

}  // namespace kvw
