#pragma once
#include <irrlicht.h>

class CGameData;
class CTrackCorridor;
class CVehicleEntity;
struct SGameSettings;

// The lap and navigation rules the race applies to every car each frame.

// The car touches checkpoint `checkpoint` (0 the line, then 1 and 2 in driving order). A lap
// counts when the car reaches the line from checkpoint 2 with both checkpoints of the lap passed
// forwards; driving backwards over a checkpoint makes it pending again. Touching the same
// checkpoint over several frames changes nothing more.
void passCheckpoint(CVehicleEntity* car, int checkpoint);

// Nearest navigation point to `position` and the distance to the point after it. A car nearest
// to the first point that has not yet crossed the line counts as at the end of its lap, and one
// just over the line (lap counted, checkpoint 1 still ahead), or back over it the wrong way, as at
// its start.
void updateNavigationProgress(CVehicleEntity* car, const irr::core::vector3df& position,
                              CGameData* gameData);

// Moves the car's last navigation point reached (CVehicleEntity::getPointReached) on to the
// last point it has passed, judged from the point nearest to it in the ground plane: only
// forwards along the path, to the next point however far, or further by at most a short run of
// the path (a car that flies over the fence, or cuts across an infield, reaches nothing past the
// gap), and only while the car is near the track, within the `corridor` (when given) beside the
// nearest point: a car beyond the fence reaches nothing, whatever it sees from there. A car with
// no point yet takes the one it stands past. The path is a loop unless the mission has 0 laps.
// True when the point moved on.
bool updatePointReached(CVehicleEntity* car, const irr::core::vector3df& position, CGameData* gameData,
                        const CTrackCorridor* corridor = nullptr);

// Where a car goes back onto the track at navigation point `index`, facing along the path
// (degrees about +y, 0 along +z). False without that point.
bool trackPlaceAt(irr::s32 index, CGameData* gameData, irr::core::vector3df& place,
                  irr::f32& headingDegrees);

// The player has won the loaded mission: winning mission N (1 to 7) opens mission N + 1, and the
// settings are saved to "settings.xml" with the progress, whether it changed or not.
void awardWin(SGameSettings* settings, CGameData* gameData);
