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
    // The coders report before every word or block, millions of times a
    // second for the encoder: the window and the event loop see one call in
    // kCallsPerUpdate, which is still many times in each tenth of a second.
    // Stop requests already made are seen at every call.
    void ShowEstimate(std::int64_t done, std::int64_t total, int bar) override {
        if (estimates_++ % kCallsPerUpdate != 0) return;
        frame_.ShowEstimate(static_cast<double>(done), static_cast<double>(total), bar);
    }
    void ShowFinal() override { frame_.ShowFinal(); }
    void Repaint() override { frame_.frontend().RepaintProgress(); }
    [[nodiscard]] bool ProcessEventsAndCheckStop() override {
        if (pumps_++ % kCallsPerUpdate != 0) return frame_.StopRequested();
        return frame_.PumpAndCheckStop();
    }
    void FilledMissingValues(std::int64_t count) override { frame_.job().zynMissingValues = count; }

private:
    static constexpr std::uint64_t kCallsPerUpdate = 256;
    ConversionFrame& frame_;
    std::uint64_t estimates_ = 0;
    std::uint64_t pumps_ = 0;
};

}  // namespace kvw
