// The lap rule over the three checkpoints, the navigation progress that orders the cars, and
// the last point reached that a car is put back to.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/CGameData.h"
#include "core/RaceOrder.h"
#include "race/CWaypoint.h"
#include "race/RaceRules.h"
#include "world/CVehicleEntity.h"

using namespace irr;

namespace {

struct SCheckpointCase {
    const char* what;
    const char* touches; // checkpoint ids in the order the car meets them, from the start
    int lap;
    bool pending1, pending2;
};

// A car leaves the grid with last checkpoint 2, nothing pending and lap -1, just behind the line.
const SCheckpointCase kCheckpoints[] = {
    {"first crossing of the line counts lap 0", "0", 0, true, true},
    {"standing on the line counts once", "0 0 0 0", 0, true, true},
    {"passing 1 forwards clears its flag", "0 1", 0, false, true},
    {"passing 2 forwards clears its flag", "0 1 2", 0, false, false},
    {"a whole lap forwards counts", "0 1 2 0", 1, true, true},
    {"two whole laps count", "0 1 2 0 1 2 0", 2, true, true},
    {"touching 2 over several frames changes nothing more", "0 1 2 2 2 0", 1, true, true},
    {"back over the line and forwards again counts nothing", "0 1 2 0 2 0", 1, true, true},
    {"back from 2 to 1 makes 1 pending again", "0 1 2 1", 0, true, false},
    {"1 must be passed forwards again before the line", "0 1 2 1 2 0", 0, true, false},
    {"a lap driven backwards counts nothing", "0 2 1 0", 0, true, true},
    {"cutting from the line to 2 counts nothing", "0 2 0", 0, true, true},
    {"going backwards first from the grid makes 1 pending", "1", -1, true, false},
    {"a backwards start blocks the first crossing", "1 0", -1, true, false},
};

TEST(RaceRules, CheckpointTableCountsOnlyLapsDrivenForwards)
{
    for (const SCheckpointCase& c : kCheckpoints) {
        CVehicleEntity car(0, "Car");
        std::istringstream touches(c.touches);
        int checkpoint = 0;
        int last = 2;
        while (touches >> checkpoint) {
            passCheckpoint(&car, checkpoint);
            last = checkpoint;
        }
        EXPECT_EQ(car.getLap(), c.lap) << c.what;
        EXPECT_EQ(car.isCheckpoint1Pending(), c.pending1) << c.what;
        EXPECT_EQ(car.isCheckpoint2Pending(), c.pending2) << c.what;
        EXPECT_EQ(car.getLastCheckpoint(), last) << c.what;
    }
}

struct SNavigationCase {
    const char* what;
    core::vector3df position;
    bool pending1, pending2;
    int index;
    float distance;
};

// A square of side 10 driven 0 -> 1 -> 2 -> 3 -> 0.
const core::vector3df kSquare[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

float distanceTo(const core::vector3df& position, int point)
{
    return position.getDistanceFrom(kSquare[point]);
}

TEST(RaceRules, NavigationFindsTheNearestPointAndTheWayToTheNext)
{
    const core::vector3df near0(1, 0, -1), near1(9, 0, 1), near3(1, 0, 9);
    const SNavigationCase cases[] = {
        {"mid-lap, next point ahead", near1, false, true, 1, distanceTo(near1, 2)},
        {"at the last point the next is point 0", near3, true, false, 3, distanceTo(near3, 0)},
        {"near point 0 before the line: still the end of the lap", near0, false, false, 3,
         distanceTo(near0, 0)},
        {"near point 0 after the line: the lap's start", near0, true, true, 0, distanceTo(near0, 1)},
        {"near point 0 with one checkpoint left", near0, true, false, 0, distanceTo(near0, 1)},
        {"near the last point just after the line: the lap's start", near3, true, true, 0,
         distanceTo(near3, 1)},
    };
    CGameData data(nullptr);
    for (const core::vector3df& point : kSquare)
        data.addNavigationPoint(new CWaypoint(point.X, point.Y, point.Z));
    for (const SNavigationCase& c : cases) {
        CVehicleEntity car(0, "Car");
        car.setCheckpoint1Pending(c.pending1);
        car.setCheckpoint2Pending(c.pending2);
        updateNavigationProgress(&car, c.position, &data);
        EXPECT_EQ(car.getNavigationIndex(), c.index) << c.what;
        EXPECT_FLOAT_EQ(car.getNavigationDistance(), c.distance) << c.what;
    }
    data.clearNavigation();
}

// A ring of 20 points: a car that has just begun a lap and reverses back over the line stands at
// the line, behind a car driving on just ahead of it, not at the end of the lap.
TEST(RaceRules, BackOverTheLineTheWrongWayIsNotTheEndOfTheLap)
{
    CGameData data(nullptr);
    const int n = 20;
    auto ring = [n](float k) {
        const float a = 2.0f * core::PI * k / float(n);
        return core::vector3df(50.0f * std::sin(a), 0.0f, 50.0f * std::cos(a));
    };
    for (int k = 0; k < n; ++k)
        data.addNavigationPoint(new CWaypoint(ring(float(k)).X, 0.0f, ring(float(k)).Z));
    CVehicleEntity reversing(0, "Player"), ahead(1, "Rival");
    for (CVehicleEntity* car : {&reversing, &ahead}) {
        car->setLap(1);
        car->setCheckpoint1Pending(true);
        car->setCheckpoint2Pending(true);
    }
    updateNavigationProgress(&ahead, ring(1.2f), &data);
    for (float back : {-0.3f, -1.0f, -3.0f, -6.0f}) {
        updateNavigationProgress(&reversing, ring(back), &data);
        EXPECT_EQ(reversing.getNavigationIndex(), 0) << back << " points back over the line";
        EXPECT_FALSE(compareRaceOrder(&reversing, &ahead)) << back << " points back: listed ahead";
    }
    // Driving forwards round the first half of the lap is measured as ever.
    for (int k = 1; k <= n / 2; ++k) {
        updateNavigationProgress(&reversing, ring(float(k) + 0.1f), &data);
        EXPECT_EQ(reversing.getNavigationIndex(), k);
    }
    data.clearNavigation();
}

TEST(RaceRules, NavigationWithOnePointOrNoneStaysInsideThePath)
{
    CGameData data(nullptr);
    CVehicleEntity car(0, "Car");
    car.setNavigationIndex(7);
    car.setNavigationDistance(3.0f);
    updateNavigationProgress(&car, core::vector3df(5, 0, 5), &data);
    EXPECT_EQ(car.getNavigationIndex(), 7) << "no path: nothing changes";
    EXPECT_EQ(car.getNavigationDistance(), 3.0f);

    data.addNavigationPoint(new CWaypoint(0, 0, 0));
    const core::vector3df at(3, 0, 4);
    struct { bool pending1, pending2; float distance; } cases[] = {
        {false, false, 5.0f}, // before the line: the distance to point 0
        {true, false, 0.0f},
        {true, true, 0.0f}, // just over the line: there is no point after the only one
    };
    for (const auto& c : cases) {
        car.setCheckpoint1Pending(c.pending1);
        car.setCheckpoint2Pending(c.pending2);
        updateNavigationProgress(&car, at, &data);
        EXPECT_EQ(car.getNavigationIndex(), 0);
        EXPECT_FLOAT_EQ(car.getNavigationDistance(), c.distance) << c.pending1 << c.pending2;
    }
    data.clearNavigation();
}

// A square lap of side 100, a point every 10 m, driven from (0, 0, 0) along +x and round
// anticlockwise seen from above: points 0 to 9 along +x, 10 to 19 along +z, 20 to 29 back along
// -x, 30 to 39 back along -z.
core::vector3df lapPoint(int k)
{
    const float s = static_cast<float>(k % 10) * 10.0f;
    switch (k / 10) {
    case 0: return {s, 0, 0};
    case 1: return {100, 0, s};
    case 2: return {100 - s, 0, 100};
    default: return {0, 0, 100 - s};
    }
}

struct SReachCase {
    const char* what;
    int laps;    // 0: the path is a leg from point 0 to 39
    int reached; // before the first position
    std::vector<core::vector3df> positions;
    int expected;
};

TEST(RaceRules, PointReachedMovesOnlyForwardsAlongTheTrack)
{
    const SReachCase cases[] = {
        {"the first position takes the point the car is level with or past", 3, -1, {{12, 0, 1}}, 1},
        {"short of the nearest point: the one before it", 3, -1, {{18, 0, -1}}, 1},
        {"short of point 0 on a lap: the last point", 3, -1, {{-2, 0, 1}}, 39},
        {"short of point 0 on a leg: nothing yet", 0, -1, {{-2, 0, 1}}, -1},
        {"driving on, point by point", 3, 1, {{22, 0, 0}, {32, 0, 2}, {42, 0, -3}, {52, 0, 0}}, 5},
        {"up to 60 m on in one frame", 3, 1, {{71, 0, 0}}, 7},
        {"a jump across the infield reaches nothing", 3, 5, {{52, 0, 99}}, 5},
        {"a jump further along the lap reaches nothing", 3, 2, {{99, 0, 41}}, 2},
        {"nor does driving on from where it landed", 3, 2, {{99, 0, 41}, {99, 0, 51}, {99, 0, 61}}, 2},
        {"backwards keeps the point", 3, 5, {{32, 0, 0}, {12, 0, 0}}, 5},
        {"out beyond the fence reaches nothing", 3, 5, {{62, 0, -30}, {72, 0, -30}}, 5},
        {"beside the track counts", 3, 5, {{62, 0, -15}}, 6},
        {"over the line into the next lap", 3, 37, {{0, 0, 18}, {0, 0, 8}, {2, 0, 1}}, 0},
        {"a leg's end is not its start", 0, 38, {{0, 0, 8}, {2, 0, 1}}, 39},
    };
    for (const SReachCase& c : cases) {
        CGameData data(nullptr);
        data.setLaps(c.laps);
        for (int k = 0; k < 40; ++k)
            data.addNavigationPoint(new CWaypoint(lapPoint(k).X, lapPoint(k).Y, lapPoint(k).Z));
        CVehicleEntity car(0, "Car");
        car.setPointReached(c.reached);
        for (const core::vector3df& at : c.positions)
            updatePointReached(&car, at, &data);
        EXPECT_EQ(car.getPointReached(), c.expected) << c.what;
        data.clearNavigation();
    }
}

// A mission may space its navigation points far apart: the next point counts however far it
// lies, the one after it only within the short run.
TEST(RaceRules, PointReachedTakesTheNextPointHoweverFar)
{
    CGameData data(nullptr);
    data.setLaps(3);
    // A square lap of side 240, a point every 120 m.
    const float corners[8][2] = {{0, 0}, {120, 0}, {240, 0}, {240, 120}, {240, 240}, {120, 240}, {0, 240}, {0, 120}};
    for (const auto& p : corners)
        data.addNavigationPoint(new CWaypoint(p[0], 0.0f, p[1]));
    CVehicleEntity car(0, "Car");
    car.setPointReached(0);
    const core::vector3df path[] = {{60, 0, 0}, {125, 0, 2}, {200, 0, -3}, {245, 0, 10}, {238, 0, 130}};
    const int expected[] = {0, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        updatePointReached(&car, path[i], &data);
        EXPECT_EQ(car.getPointReached(), expected[i]) << i;
    }
    // Two points on in one frame is more than the short run.
    updatePointReached(&car, core::vector3df(115, 0, 243), &data);
    EXPECT_EQ(car.getPointReached(), 3);
    data.clearNavigation();
}

TEST(RaceRules, TrackPlaceIsTheGivenPointFacingAlongThePath)
{
    CGameData data(nullptr);
    data.setLaps(3);
    for (int k = 0; k < 40; ++k)
        data.addNavigationPoint(new CWaypoint(lapPoint(k).X, 1.0f, lapPoint(k).Z));
    const struct { int index; float heading; } cases[] = {{3, 90.0f}, {12, 0.0f}, {25, -90.0f}, {39, 180.0f}};
    for (const auto& c : cases) {
        core::vector3df place;
        float heading = 0.0f;
        ASSERT_TRUE(trackPlaceAt(c.index, &data, place, heading)) << c.index;
        EXPECT_EQ(place, core::vector3df(lapPoint(c.index).X, 1.0f, lapPoint(c.index).Z)) << c.index;
        EXPECT_NEAR(std::fabs(heading), std::fabs(c.heading), 1e-3f) << c.index;
    }
    data.setLaps(0);
    core::vector3df place;
    float heading = 0.0f;
    ASSERT_TRUE(trackPlaceAt(39, &data, place, heading));
    EXPECT_NEAR(heading, 180.0f, 1e-3f) << "a leg's last point faces on from the one before";
    EXPECT_FALSE(trackPlaceAt(-1, &data, place, heading)) << "no point reached yet";
    EXPECT_FALSE(trackPlaceAt(40, &data, place, heading));
    data.clearNavigation();
}

} // namespace
