#include "race/CHeldCarWatch.h"

#include <cmath>

using namespace irr;

namespace {

const f32 kSampleSeconds = 0.5f;
const f32 kLeastGain = 20.0f;

} // namespace

void CHeldCarWatch::reset(int cars)
{
    windows.assign(static_cast<size_t>(cars > 0 ? cars : 0), SWindow());
}

void CHeldCarWatch::restart(int car)
{
    if (car >= 0 && car < static_cast<int>(windows.size()))
        windows[size_t(car)] = SWindow();
}

bool CHeldCarWatch::cannotGoOn(int car, f32 trying, f32 progress, f32 lapLength)
{
    if (car < 0)
        return false;
    // A car the race did not count at its start gets its window at its first look.
    if (car >= static_cast<int>(windows.size()))
        windows.resize(static_cast<size_t>(car) + 1);
    SWindow& w = windows[size_t(car)];
    if (w.count == 0) {
        // The first look: the window opens where the car stands.
        w.newest = 0;
        w.progress[0] = progress;
        w.count = 1;
    }
    // A long frame is at most 30 steps of the world: the watch counts those, never the clock.
    w.sinceSample += trying;
    while (w.sinceSample >= kSampleSeconds) {
        w.sinceSample -= kSampleSeconds;
        w.newest = (w.newest + 1) % kSamples;
        w.progress[w.newest] = progress;
        if (w.count < kSamples)
            ++w.count;
    }
    if (w.count < kSamples)
        return false;
    const int oldest = (w.newest + 1) % kSamples;
    f32 gain = w.progress[w.newest] - w.progress[oldest];
    // Over the line into the next lap the path starts again.
    if (lapLength > 0.0f) {
        gain = std::fmod(gain, lapLength);
        if (gain > 0.5f * lapLength)
            gain -= lapLength;
        if (gain < -0.5f * lapLength)
            gain += lapLength;
    }
    return gain < kLeastGain;
}
