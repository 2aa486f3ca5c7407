// The held-car watch judges a car on its progress along the path over the last 6 s of the time it
// tried to race: a crawl along the fence that now and then passes a navigation point is no
// progress, the slowest racing pace is, a car waiting is never judged, and a long frame counts
// only the world time it ran.
#include <gtest/gtest.h>

#include "race/CHeldCarWatch.h"

namespace {

struct SWatchCase {
    const char* what;
    float frameSeconds; // world time of each frame the car tried to race in
    float speed;        // metres along the path a second
    float lapLength;    // 0 for a leg
    float start;        // where along the path it starts
    float heldAfter;    // seconds of trying after which it cannot go on; 0: never within 30 s
};

const SWatchCase kWatch[] = {
    {"standing still", 1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 6.0f},
    {"crawling along the fence at 3 m/s", 1.0f / 60.0f, 3.0f, 0.0f, 0.0f, 6.0f},
    {"the slowest racing pace, 30 km/h", 1.0f / 60.0f, 30.0f / 3.6f, 0.0f, 0.0f, 0.0f},
    {"a third of it", 1.0f / 60.0f, 10.0f / 3.6f, 0.0f, 0.0f, 6.0f},
    {"racing over the line into the next lap", 1.0f / 60.0f, 10.0f, 500.0f, 400.0f, 0.0f},
    {"driving the wrong way", 1.0f / 60.0f, -10.0f, 500.0f, 100.0f, 6.0f},
    {"stuck at 3 frames a second", 1.0f / 3.0f, 0.0f, 0.0f, 0.0f, 6.0f},
    {"stuck in frames of 30 steps (a frame of a second or more)", 0.5f, 0.0f, 0.0f, 0.0f, 6.0f},
};

TEST(HeldCarWatch, JudgesProgressAlongThePathOverSixSecondsOfTrying)
{
    for (const SWatchCase& c : kWatch) {
        CHeldCarWatch watch;
        watch.reset(2);
        float tried = 0.0f, progress = c.start, heldAt = 0.0f;
        watch.cannotGoOn(1, 0.0f, progress, c.lapLength);
        while (tried < 30.0f && heldAt == 0.0f) {
            tried += c.frameSeconds;
            progress += c.speed * c.frameSeconds;
            if (c.lapLength > 0.0f && progress >= c.lapLength)
                progress -= c.lapLength;
            if (c.lapLength > 0.0f && progress < 0.0f)
                progress += c.lapLength;
            if (watch.cannotGoOn(1, c.frameSeconds, progress, c.lapLength))
                heldAt = tried;
        }
        if (c.heldAfter == 0.0f)
            EXPECT_EQ(heldAt, 0.0f) << c.what;
        else
            EXPECT_NEAR(heldAt, c.heldAfter, c.frameSeconds + 1e-3f) << c.what;
    }
}

TEST(HeldCarWatch, WaitingIsNeverJudgedAndARestartOpensAFreshWindow)
{
    CHeldCarWatch watch;
    watch.reset(1);
    // A player who waits a minute without a drive key.
    for (int f = 0; f < 60 * 60; ++f)
        ASSERT_FALSE(watch.cannotGoOn(0, 0.0f, 0.0f, 0.0f));
    // Five seconds of trying without gain, then a put-back: the next five are a new window.
    for (int f = 0; f < 5 * 60; ++f)
        ASSERT_FALSE(watch.cannotGoOn(0, 1.0f / 60.0f, 0.0f, 0.0f));
    watch.restart(0);
    for (int f = 0; f < 5 * 60; ++f)
        ASSERT_FALSE(watch.cannotGoOn(0, 1.0f / 60.0f, 0.0f, 0.0f)) << f;
    // A car the race did not count at its start is watched from its first look on.
    EXPECT_FALSE(watch.cannotGoOn(3, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(watch.cannotGoOn(3, 5.5f, 0.0f, 0.0f));
    EXPECT_TRUE(watch.cannotGoOn(3, 0.5f, 0.0f, 0.0f));
}

} // namespace
