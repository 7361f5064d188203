#pragma once

#include <span>
#include <string_view>

#include "engine/conversion_job.h"
#include "filesys/format_catalogue.h"

// The conversion pages' list boxes: their fixed-width items and the format
// code each selected line stands for.
namespace kvw::ui {

struct TypeList {
    std::span<const std::string_view> items;
    std::span<const int> codes;  // empty: the code is the index
};

// The code of a selected line; -1 when nothing (or nothing valid) is selected.
[[nodiscard]] FormatCode CodeOf(const TypeList& list, int index);

// The lists of one conversion page.
struct ConversionPage {
    ConversionKind kind;
    std::string_view caption;          // the page's tab
    std::string_view kindWord;         // of the DIZODIRU command
    std::string_view inputListName;    // objectName of the list box
    std::string_view outputListName;
    std::string_view executeName;      // objectName of the Execute button
    TypeList input;
    TypeList output;
    std::span<const std::string_view> description;  // the "Function" box
    std::string_view inputBoxCaption;  // the file selection dialog's boxes
    std::string_view outputBoxCaption;
};

// Pages 3D --> 3D, 2D --> 2D, 3D --> 2D slices, 2D slices --> 3D, by kind.
[[nodiscard]] const ConversionPage& ConversionPageOf(ConversionKind kind);
inline constexpr int kConversionPageCount = 4;

// The red hint of every conversion page, one text per line.
[[nodiscard]] std::span<const std::string_view> ConversionHint();

// The file dialogs' filter entries ("description|patterns"), "" when the code
// has none. Cube entries serve the cube side of a conversion, image entries
// the image side; `output` picks the output wording where the two differ.
[[nodiscard]] std::string_view CubeFilterEntry(FormatCode code, bool output);
[[nodiscard]] std::string_view ImageFilterEntry(FormatCode code);

// The whole filter as the dialogs have always written it: the entry, then
// "|All files (*.*)|*.*".
[[nodiscard]] std::string FilterText(std::string_view entry);

}  // namespace kvw::ui
