// Header scanning and the slot reader on arbitrary bytes. The scanner is also
// checked against the C library's sscanf on the same terminated text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "filesys/data_file_table.h"
#include "filesys/status_codes.h"
#include "filesys/zyn_format.h"
#include "fuzz/zyn_fuzz_support.h"

using kvw::fuzz::Check;

namespace {

// Compares bit patterns, so NaN matches NaN and 0.0 differs from -0.0, unlike ==.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CompareWithSscanf(const kvw::ZynHeader& h, std::string_view header) {
    const std::string terminated(header);  // c_str() ends the text at 256 bytes
    // A header starting with new must parse as kind 12 exactly when sscanf fills all four fields
    // (a three-letter word, then three five-wide integers), with the same dimensions and no
    // comment.
    if (header.substr(0, 3) == "new") {
        Check(h.lead == kvw::ZynLead::kNew);
        char word[4] = {};
        int lx = 0, ly = 0, lz = 0;
        const int fields = std::sscanf(terminated.c_str(), "%3s%5d%5d%5d", word, &lx, &ly, &lz);
        Check(h.kind == (fields == 4 ? 12 : 0));
        if (fields == 4) Check(h.lx == lx && h.ly == ly && h.lz == lz);
        Check(h.comment.empty());
    } else if (!header.empty() && header[0] == ' ') {
        Check(h.lead == kvw::ZynLead::kOld);
        int lx = 0, lz = 0, i4 = 0;
        float f3 = 0.0f, xl1 = 0.0f;
        const int fields = std::sscanf(terminated.c_str(), "%4d%4d%8f%4d%10f", &lx, &lz, &f3, &i4, &xl1);
        Check(h.kind == (fields == 5 ? 11 : 0));
        if (fields == 5) Check(h.lx == lx && h.ly == lx && h.lz == lz && SameBits(h.xl1, xl1));
        Check(h.comment.size() <= 157);
    } else {
        Check(h.lead == kvw::ZynLead::kOther && h.kind == 0 && h.comment.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kvw::ZynHeader header = kvw::ParseZynHeader(text);
    // sscanf sees only the first kZynHeaderBytes of the input.
    CompareWithSscanf(header, text.substr(0, kvw::kZynHeaderBytes));

    // Whatever the writer agrees to write reads back with the same dimensions.
    if (header.kind == 12) {
        // The writer's comment is the input after its first 18 bytes, or empty for shorter input;
        // the writer may refuse, and only a header it writes is parsed back.
        const auto written = kvw::MakeZynNewHeader(header.lx, header.ly, header.lz, std::string(text.substr(std::min<std::size_t>(18, text.size()))));
        if (written) {
            const kvw::ZynHeader back = kvw::ParseZynHeader(std::string_view(written->data(), written->size()));
            Check(back.kind == 12 && back.lx == header.lx && back.ly == header.ly && back.lz == header.lz);
        }
    }

    // The slot reader, as OpenFile runs it for either expected kind.
    const kvw::FileDescriptor file = kvw::fuzz::MemoryFile(data, size);
    for (const int kind : {11, 12}) {
        kvw::DataFileTable table;
        kvw::InitTable(table);
        kvw::FileSlot& slot = table.Slot(0);
        slot.kind = kind;
        slot.file.Reset(::dup(file.Get()));
        const int status = kvw::ReadZynHeader(table, 0);
        // Input of at least 256 bytes whose parsed kind matches and whose dimensions are usable
        // must open.
        if (size >= 256 && header.kind == kind && header.HasUsableDimensions()) Check(status == kvw::kOk);
        // Any status outside these four aborts: success needs 256 bytes and a by-channels cube,
        // kFileTypeNoLength only a short file, and a refusal leaves nbdim at 0.
        switch (status) {
        case kvw::kOk:
            Check(size >= 256 && slot.nbdim == 3 && slot.byChannels == 1);
            Check(slot.lx > 0 && slot.ly > 0 && slot.lz > 0);
            Check(kind == header.kind);
            break;
        case kvw::kFileTypeNoLength:
            Check(size < 256);
            break;
        case kvw::kOpenWrongType:
        case kvw::kOpenNoZynHeader:
            Check(slot.nbdim == 0);
            break;
        default:
            Check(false);
        }
    }
    return 0;
}
