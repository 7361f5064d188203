#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "filesys/status_codes.h"

namespace kvw {
namespace {

// The reference table: every code with a text of its own.
std::map<int, std::string> ReferenceTexts() {
    std::ifstream in(KVWFT_TEST_DATA "/error_messages.ref");
    std::map<int, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        texts[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return texts;
}

// Each code gives its text from the reference table, and every other code the
// generic text, so that neither a changed text nor a stray new one goes unseen.
TEST(ErrorMessageTest, GivesTheFixedTextsAndTheGenericOneElsewhere) {
    const std::map<int, std::string> texts = ReferenceTexts();
    ASSERT_GT(texts.size(), 80U);  // the file was found and read
    for (int code = -10; code <= 2100; ++code) {
        std::string expected = "KVE error " + std::to_string(code);
        if (const auto it = texts.find(code); it != texts.end()) {
            expected = it->second;
        } else if (code > 1000) {
            expected = "KVE1000 CFITSIO error " + std::to_string(code - 1000);
        }
        EXPECT_EQ(ErrorMessage(code), expected) << code;
    }
}

}  // namespace
}  // namespace kvw
