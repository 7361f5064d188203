#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/conversion_frame.h"
#include "filesys/zyn_format.h"

namespace kvw {

// Shows the Zyn coders' progress in the progress window and carries Abort to
// them, through the same frame as the other routines.
class ZynProgressAdapter final : public ZynProgress {
public:
    explicit ZynProgressAdapter(ConversionFrame& frame) : frame_(frame) {}

    void Start() override { frame_.RestartClock(); }
    void ClearDoneChannels() override { frame_.Text(ProgressField::kDoneChannels, ""); }
    void ShowDoneValues(std::int64_t value) override {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        frame_.Text(ProgressField::kDoneLines, text);
    }
    void ShowEstimate(std::int64_t done, std::int64_t total, int bar) override {
        frame_.ShowEstimate(static_cast<double>(done), static_cast<double>(total), bar);
    }
    void ShowFinal() override { frame_.ShowFinal(); }
    void Repaint() override { frame_.frontend().RepaintProgress(); }
    [[nodiscard]] bool ProcessEventsAndCheckStop() override { return frame_.PumpAndCheckStop(); }
    // The encoder codes millions of words a second; one report in 256 is
    // still many in each tenth of a second. The decoders report per block
    // of 16 KiB, less often than the other routines report lines.
    [[nodiscard]] std::int64_t WordsPerReport() const override { return 256; }
    void FilledMissingValues(std::int64_t count) override { frame_.job().zynMissingValues = count; }

private:
    ConversionFrame& frame_;
};

}  // namespace kvw
