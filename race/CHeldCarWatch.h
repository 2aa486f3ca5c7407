#pragma once
#include <irrlicht.h>
#include <vector>

// The race's watch over cars that cannot race on: a car wedged on a gate, nose-down in a bank,
// beyond the fence, or grinding along it. Each car's progress along the path is sampled every half
// second of the time it was trying to race (a computer car always, the player's only while a drive
// key is held); a car that gained less than 20 m over the last 6 s of it cannot go on. The slowest
// racing pace is 50 m in 6 s (the computer cars brake to 30 km/h in the tightest bends); a car
// scraping along the fence with no drive crawls a few metres, now and then passing a navigation
// point, and that is no progress. A computer car that backs out of trouble by itself and drives
// on within the 6 s keeps clear of it.
class CHeldCarWatch {
public:
    // Every car's watch starts afresh: a new race with `cars` cars.
    void reset(int cars);
    // After a put-back, or while a car is not racing, its watch starts afresh.
    void restart(int car);
    // Once a frame: `trying` seconds of world time passed in which the car tried to race, and it
    // stands `progress` metres along a path of `lapLength` (0 for a leg). True when it cannot go on.
    bool cannotGoOn(int car, irr::f32 trying, irr::f32 progress, irr::f32 lapLength);

private:
    static const int kSamples = 13; // 6 s at one every half second, both ends
    struct SWindow {
        irr::f32 progress[kSamples];
        int count = 0;
        int newest = -1;
        irr::f32 sinceSample = 0.0f;
    };
    std::vector<SWindow> windows;
};
