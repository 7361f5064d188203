#include <gtest/gtest.h>

#include "engine/progress.h"
#include "support/recording_frontend.h"

namespace kvw {
namespace {

TEST(FormatHmsTest, TruncatedParts) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {{0.0f, "00:00:00"}, {59.99f, "00:00:59"}, {3661.5f, "01:01:01"},
                          {86399.0f, "23:59:59"}, {360000.0f, "100:00:00"}, {-61.0f, "00:-01:-01"}};
    for (const auto& c : cases) EXPECT_EQ(FormatHms(c.seconds), c.text) << c.seconds;
}

TEST(ShowProgressTest, UpdatesOnlyWhenTheSecondOrThePercentChanges) {
    test::RecordingFrontend fe;
    ProgressMemory memory;
    ShowProgress(fe, memory, 10.0f, 2.5f, 1, 0);
    EXPECT_EQ(fe.Text(ProgressField::kTimeEstimated), "00:00:10");
    EXPECT_EQ(fe.Text(ProgressField::kTimeElapsed), "00:00:02");
    EXPECT_EQ(fe.Text(ProgressField::kTimeRemaining), "00:00:07");
    EXPECT_EQ(fe.Text(ProgressField::kDonePercent), " 25%");
    EXPECT_EQ(fe.bars[1], 25);

    // Same elapsed second: nothing changes, whatever the estimate.
    ShowProgress(fe, memory, 5.0f, 2.9f, 1, 0);
    EXPECT_EQ(fe.Text(ProgressField::kTimeEstimated), "00:00:10");
    EXPECT_EQ(fe.bars[1], 25);

    // A new second with the same percentage rewrites the times only.
    ShowProgress(fe, memory, 12.0f, 3.0f, 2, 0);
    EXPECT_EQ(fe.Text(ProgressField::kTimeElapsed), "00:00:03");
    EXPECT_EQ(fe.bars.count(2), 0u);

    // The final call shows the elapsed time as the total and 100%.
    ShowProgress(fe, memory, 3.2f, 3.2f, 1, 1);
    EXPECT_EQ(fe.Text(ProgressField::kTimeRemaining), "00:00:00");
    EXPECT_EQ(fe.Text(ProgressField::kDonePercent), "100%");
    EXPECT_EQ(fe.bars[1], 100);
    EXPECT_EQ(memory.lastPercent, 100.0f);

    // A run too short for its clock: no estimate, the final call still gives 100.
    ProgressMemory fresh;
    ShowProgress(fe, fresh, 0.0f, 0.0f, 1, 1);
    EXPECT_EQ(fresh.lastPercent, 100.0f);
}

}  // namespace
}  // namespace kvw
