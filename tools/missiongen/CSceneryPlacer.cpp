/*
 * Turns a track into scenery: place() puts a flag pair on each given checkpoint and scatters trees
 * and rocks from the design's seed, records() turns those placements into static objects with mesh
 * collision, and startGate() builds the gate at the line. Every position comes from the path's
 * centre line, is checked against the track field for distance to the track and set on the
 * terrain's height. The same design and inputs give the same scenery each run.
 */
#include "tools/missiongen/CSceneryPlacer.h"

#include <cmath>
#include <cstdio>

#include "tools/audiogen/CRandom.h"
#include "tools/missiongen/CTrackProfile.h"

namespace missiongen {

using contentkit::SObjectRecord;
using contentkit::SVec2;
using contentkit::SVec3;

namespace {

const float kRadToDeg = 57.2957795f;

// Only reached with a real tree, since place() skips the call for ETree::None; that case falls
// through to RockA.
EScenery treeOf(ETree tree)
{
    switch (tree) {
    case ETree::Cactus: return EScenery::Cactus;
    case ETree::Pine: return EScenery::Pine;
    case ETree::SnowPine: return EScenery::SnowPine;
    case ETree::Broadleaf: return EScenery::Broadleaf;
    case ETree::Acacia: return EScenery::Acacia;
    case ETree::None: break;
    }
    return EScenery::RockA;
}

// The label is both the name prefix and the display name; every kind not listed, such as Pine, is
// "Tree".
const char* labelOf(EScenery kind)
{
    switch (kind) {
    case EScenery::RockA:
    case EScenery::RockB:
    case EScenery::RockC: return "Rock";
    case EScenery::Barrier: return "Barrier";
    case EScenery::Flag: return "Flag";
    case EScenery::Cactus: return "Cactus";
    default: break;
    }
    return "Tree";
}

} // namespace

CSceneryPlacer::CSceneryPlacer(const STrackDesign& trackDesign, const CLandscape& land, const CTrackPath& trackPath,
                               const CTrackField& trackField, const CTerrain& ground) :
    design(trackDesign),
    landscape(land), path(trackPath), field(trackField), terrain(ground)
{
}

// Example: a direction (0, -1) gives atan2(1, 0) = 90, and a yaw of 90 turns +x to (0, -1), along
// the track.
float CSceneryPlacer::alongTrack(float s) const
{
    const SVec2 d = path.direction(s);
    // A yaw of a turns +x to (cos a, -sin a).
    return std::atan2(-d.y, d.x) * kRadToDeg;
}

// Distance is measured on the ground plane only; an empty list is always clear.
bool CSceneryPlacer::clear(const std::vector<SPlacement>& placed, float x, float z, float gap) const
{
    for (const SPlacement& p : placed)
        if (std::hypot(p.position.x - x, p.position.z - z) < gap)
            return false;
    return true;
}

// Each call seeds its own stream from the seed and the salt, so the kinds do not disturb one
// another's layout. At most 30 tries per wanted object are made, so fewer than `count` may be
// placed; a count of zero places nothing.
void CSceneryPlacer::scatter(std::vector<SPlacement>& out, EScenery kind, int count, float nearest, uint32_t salt) const
{
    CRandom random(uint64_t(design.seed) * 7919u + salt);
    // Kept 60 m in from each edge of the terrain square.
    const float limit = 0.5f * terrain.size() - 60.0f;
    const bool rock = CSceneryArt::isRock(kind);
    int placed = 0;
    for (int attempt = 0; attempt < count * 30 && placed < count; ++attempt) {
        float x, z;
        if (random.chance(0.6)) {
            // Most beside the track, where the player sees them go by.
            const float s = float(random.uniform()) * path.length();
            const float side = random.chance(0.5) ? 1.0f : -1.0f;
            const float away = nearest + float(random.uniform()) * 35.0f;
            const SVec2 c = path.point(s), l = path.left(s);
            x = c.x + side * away * l.x;
            z = c.y + side * away * l.y;
        } else {
            x = float(random.uniform() * 2.0 - 1.0) * limit;
            z = float(random.uniform() * 2.0 - 1.0) * limit;
        }
        const float yaw = float(random.uniform()) * 360.0f;
        const float scale = rock ? 0.6f + 1.0f * float(random.uniform()) : 0.8f + 0.5f * float(random.uniform());
        if (std::fabs(x) > limit || std::fabs(z) > limit)
            continue;
        const STrackNear near = field.nearest(x, z);
        // The check is against every stretch of track, not only the one the point was offset from.
        if (near.found && near.distance < nearest)
            continue;
        // A normal's y under 0.8 is ground steeper than about 37 degrees.
        if (terrain.normal(x, z).y < 0.8f)
            continue;
        // Keep the grid and the gate open.
        const SVec2 start = path.point(0.0f);
        if (std::hypot(x - start.x, z - start.y) < terrain.core() + 25.0f)
            continue;
        // Spacing counts everything already in `out`, the flags and earlier kinds too.
        if (!clear(out, x, z, rock ? 4.0f : 5.5f))
            continue;
        // Sunk 0.15 m so no gap shows under the base on uneven ground.
        out.push_back({kind, {x, terrain.height(x, z) - 0.15f, z}, yaw, scale});
        ++placed;
    }
}

std::vector<SPlacement> CSceneryPlacer::place(const std::vector<float>& checkpoints) const
{
    std::vector<SPlacement> out;
    // Just outside the shoulder on each side of the track.
    const float flagOffset = terrain.halfWidth() + landscape.style().shoulder + 1.0f;
    for (float s : checkpoints) {
        for (float side : {-1.0f, 1.0f}) {
            const SVec2 c = path.point(s), l = path.left(s);
            const float x = c.x + side * flagOffset * l.x, z = c.y + side * flagOffset * l.y;
            // The left flag is turned half round from the right one, so the pair mirror each
            // other.
            out.push_back(
                {EScenery::Flag, {x, terrain.height(x, z), z}, alongTrack(s) + (side > 0.0f ? 180.0f : 0.0f), 1.0f});
        }
    }
    const SLandscapeStyle& look = landscape.style();
    // Out beyond the fence and its lean.
    const float nearest = terrain.core() + 10.0f;
    if (look.tree != ETree::None)
        scatter(out, treeOf(look.tree), look.trees, nearest + 1.0f, 1);
    const EScenery rocks[3] = {EScenery::RockA, EScenery::RockB, EScenery::RockC};
    for (int k = 0; k < 3; ++k)
        scatter(out, rocks[k], (look.rocks + 2 - k) / 3, nearest, uint32_t(2 + k));
    return out;
}

std::vector<SObjectRecord> CSceneryPlacer::records(const std::vector<SPlacement>& placements,
                                                   const std::string& rockTexture)
{
    std::vector<SObjectRecord> out;
    int number = 0;
    for (const SPlacement& p : placements) {
        char name[32];
        // The number counts the whole list, so a kind's numbers follow on from the kinds placed
        // before it.
        std::snprintf(name, sizeof name, "%s%03d", labelOf(p.kind), ++number);
        SObjectRecord o;
        o.kind = contentkit::EObjectKind::StaticObject;
        o.name = name;
        o.parentName = "NULL";
        o.displayName = labelOf(p.kind);
        o.mesh = CSceneryArt::meshPath(p.kind);
        o.position = p.position;
        o.rotation = SVec3{0.0f, p.yaw, 0.0f};
        o.scale = SVec3{p.scale, p.scale, p.scale};
        o.transparent = 0;
        // All three rock kinds share the texture the caller passes in.
        o.textures = {CSceneryArt::isRock(p.kind) ? rockTexture : CSceneryArt::texturePath(p.kind)};
        // The collision mesh is scaled like the visible one, so the solid shape matches what is
        // seen.
        o.physic =
            contentkit::SPhysicRecord{"MESH", CSceneryArt::collisionPath(p.kind), {p.scale, p.scale, p.scale}, 0.0f};
        out.push_back(o);
    }
    return out;
}

SObjectRecord CSceneryPlacer::startGate(const std::string& meshPath) const
{
    const SVec2 c = path.point(0.0f), d = path.direction(0.0f);
    SObjectRecord o;
    o.kind = contentkit::EObjectKind::StaticObject;
    o.name = "StartGate";
    o.parentName = "NULL";
    o.displayName = "Start";
    o.mesh = meshPath;
    o.position = SVec3{c.x, terrain.height(c.x, c.y), c.y};
    // The gate spans its own X axis: turn its +z along the track.
    o.rotation = SVec3{0.0f, std::atan2(d.x, d.y) * kRadToDeg, 0.0f};
    o.scale = SVec3{1.0f, 1.0f, 1.0f};
    o.transparent = 0;
    o.textures = {CSceneryArt::startGateTexturePath()};
    o.physic = contentkit::SPhysicRecord{"MESH", meshPath, {1.0f, 1.0f, 1.0f}, 0.0f};
    return o;
}

} // namespace missiongen
