#include "tools/missiongen/CMissionBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/contentkit/CB3DWriter.h"
#include "tools/contentkit/CContentFile.h"
#include "tools/contentkit/CMeshBuilder.h"
#include "tools/contentkit/CMissionWriter.h"
#include "tools/missiongen/CCarFactory.h"
#include "tools/missiongen/CGroundTextures.h"
#include "tools/missiongen/CItemArt.h"

namespace missiongen {

using contentkit::SMission;
using contentkit::SObjectRecord;
using contentkit::SVec2;
using contentkit::SVec3;

namespace {

// A piece of the world that stands where its mesh puts it and is solid as its mesh.
SObjectRecord solidMesh(const char* name, const std::string& mesh)
{
    SObjectRecord o;
    o.kind = contentkit::EObjectKind::StaticObject;
    o.name = name;
    o.parentName = "NULL";
    o.displayName = name;
    o.mesh = mesh;
    o.position = SVec3{0.0f, 0.0f, 0.0f};
    o.rotation = SVec3{0.0f, 0.0f, 0.0f};
    o.scale = SVec3{1.0f, 1.0f, 1.0f};
    o.transparent = 0;
    o.physic = contentkit::SPhysicRecord{"MESH", mesh, {1.0f, 1.0f, 1.0f}, 0.0f};
    return o;
}

const float kRadToDeg = 57.2957795f;

// The pick-ups, in the order they come round the lap: the tyre pulls harder, the rocket runs
// faster, and the question-mark crate is a trap that holds the car back. Their values are shares
// of the player's car, so an item helps without deciding the race.
struct SItemKind {
    EItem item;
    const char* type;
    float share;     // of the engine force for "Boost", of the top speed in km/h for "Speed"
    int effectTime;  // ms
    int respawnTime; // ms
};
const SItemKind kItemKinds[3] = {
    {EItem::Tyre, "Boost", 0.35f, 8000, 30000},
    {EItem::Rocket, "Speed", 0.12f, 8000, 30000},
    {EItem::Who, "Speed", -0.3f, 6000, 30000},
};

// The computer cars' lanes, as lateral offsets left of the centre line.
const float kLanes[3] = {-2.5f, 2.5f, 0.0f};
// A car takes an item whose middle comes this near its own.
const float kItemReach = 3.0f;

char digit(int n) { return char('0' + n); }

} // namespace

CMissionBuilder::CMissionBuilder(const STrackDesign& trackDesign) :
    design(trackDesign), landscape(design.landscape, design.seed, design.terrainSize, design.relief),
    path(design.controlPoints), profile(path, landscape, design.maxGrade),
    field(path, profile, 0.5f * design.width + landscape.style().shoulder + landscape.style().bank + 2.0f),
    terrain(landscape, field, design.terrainSize, design.width), splat(terrain, field, landscape.style(), design.seed)
{
    // Checkpoint 0 is the line; 1 and 2 stand on the straightest ground near a third and two
    // thirds of the lap, where a car crosses them square.
    checkpoints = {0.0f};
    for (int k = 1; k <= 2; ++k) {
        const float centre = path.length() * float(k) / 3.0f;
        float best = centre, straightest = 0.0f;
        for (float s = centre - path.length() / 12.0f; s <= centre + path.length() / 12.0f; s += 5.0f) {
            const float r = std::min({path.radius(s - 10.0f), path.radius(s), path.radius(s + 10.0f)});
            if (r > straightest) {
                straightest = r;
                best = s;
            }
        }
        checkpoints.push_back(path.wrap(best));
    }
    scenery = CSceneryPlacer(design, landscape, path, field, terrain).place({checkpoints[1], checkpoints[2]});
}

std::string CMissionBuilder::missionFolder() const { return std::string("missions/m0") + digit(design.number) + "/"; }

std::string CMissionBuilder::dataFolder() const { return std::string("data/tracks/m0") + digit(design.number) + "/"; }

SVec3 CMissionBuilder::onGround(float s, float lateral, float lift) const
{
    const SVec2 c = path.point(s), l = path.left(s);
    const float x = c.x + lateral * l.x, z = c.y + lateral * l.y;
    return {x, terrain.height(x, z) + lift, z};
}

std::vector<SVec3> CMissionBuilder::navigation() const
{
    const int n = std::max(3, int(std::lround(path.length() / kNavigationStep)));
    std::vector<SVec3> points;
    for (int k = 0; k < n; ++k)
        points.push_back(onGround(path.length() * float(k) / float(n), 0.0f, 0.5f));
    return points;
}

std::vector<std::vector<SVec3>> CMissionBuilder::aiPaths() const
{
    std::vector<std::vector<SVec3>> paths;
    const int n = std::max(3, int(std::lround(path.length() / kAIStep)));
    int lane = 0;
    for (const SCarEntry& car : design.cars) {
        if (car.player)
            continue;
        // Point 0 lies past the line, ahead of every car on the grid: a computer car steers
        // for it first.
        std::vector<SVec3> points;
        for (int k = 0; k < n; ++k)
            points.push_back(onGround(12.0f + path.length() * float(k) / float(n), kLanes[lane % 3], 0.5f));
        paths.push_back(points);
        ++lane;
    }
    return paths;
}

contentkit::SMesh CMissionBuilder::checkpointMesh(float s) const
{
    // A slab across the track and well beyond its shoulders, from under the ground to high
    // over the tallest car; a car crosses it whichever line it takes.
    const float across = terrain.core() + 4.0f, depth = 3.0f;
    const SVec2 c = path.point(s), d = path.direction(s), l = path.left(s);
    float lowest = 1e9f, highest = -1e9f;
    for (float t = -across; t <= across; t += 1.0f) {
        for (float along : {-0.5f * depth, 0.0f, 0.5f * depth}) {
            const float x = c.x + t * l.x + along * d.x, z = c.y + t * l.y + along * d.y;
            lowest = std::min(lowest, terrain.height(x, z));
            highest = std::max(highest, terrain.height(x, z));
        }
    }
    const float base = lowest - 2.0f;
    contentkit::SMesh mesh;
    mesh.surfaces.push_back(contentkit::CMeshBuilder::gate({c.x, base, c.y}, 2.0f * across, highest + 8.0f - base,
                                                           depth, std::atan2(d.x, d.y) * kRadToDeg));
    return mesh;
}

std::vector<std::vector<SVec2>> CMissionBuilder::fenceLines() const
{
    // Each side's line a fixed distance out from the centre line, kept only where no stretch of
    // track comes nearer than that: on the inside of a bend tighter than the distance, the
    // offset line folds back on itself, and there it is cut off and the two ends joined by a
    // straight chord. Where another stretch runs close by, the fence stops. Then a moving average
    // rounds every corner, so a car that runs wide slides along and off it.
    const float offset = wallLine(), step = 2.0f;
    const int n = std::max(8, int(std::lround(path.length() / step)));
    std::vector<std::vector<SVec2>> lines;
    for (float side : {1.0f, -1.0f}) {
        std::vector<SVec2> points(static_cast<size_t>(n));
        std::vector<bool> keep(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const float s = path.length() * float(k) / float(n);
            const SVec2 c = path.point(s), l = path.left(s);
            points[size_t(k)] = {c.x + side * offset * l.x, c.y + side * offset * l.y};
            const STrackNear near = field.nearest(points[size_t(k)].x, points[size_t(k)].y);
            keep[size_t(k)] = !near.found || near.distance > offset - 0.3f;
        }
        // A gap short enough to be a fold is bridged when the chord keeps clear of the track.
        auto clear = [&](SVec2 a, SVec2 b) {
            for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
                const STrackNear near = field.nearest(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
                if (near.found && near.distance < terrain.core() + 2.0f)
                    return false;
            }
            return true;
        };
        int first = 0;
        while (first < n && !keep[size_t(first)])
            ++first;
        if (first == n)
            continue;
        // Once round from a kept point, a line broken where a gap cannot be bridged.
        std::vector<std::vector<SVec2>> own{{points[size_t(first)]}};
        int last = first;
        for (int i = 1; i <= n; ++i) {
            const int k = (first + i) % n;
            if (!keep[size_t(k)])
                continue;
            const int gap = (k - last + n) % n - 1;
            if (gap > 0 && (float(gap) * step > 40.0f || !clear(points[size_t(last)], points[size_t(k)])))
                own.emplace_back();
            own.back().push_back(points[size_t(k)]);
            last = k;
        }
        // The last line ends on the first point again: round the whole lap it closes the loop,
        // otherwise it runs on into the first line.
        if (own.size() > 1 && own.back().size() > 1) {
            std::vector<SVec2> joined = own.back();
            joined.insert(joined.end(), own.front().begin() + 1, own.front().end());
            own.front() = joined;
            own.pop_back();
        } else if (own.size() > 1) {
            own.pop_back();
        }
        for (const std::vector<SVec2>& line : own)
            if (line.size() >= 3)
                lines.push_back(line);
    }
    for (std::vector<SVec2>& line : lines) {
        // Rounded: three passes of a three-point average, the ends held (a closed line's two
        // ends are one point, so it stays closed).
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<SVec2> smooth = line;
            for (size_t k = 1; k + 1 < line.size(); ++k)
                smooth[k] = {(line[k - 1].x + 2.0f * line[k].x + line[k + 1].x) / 4.0f,
                             (line[k - 1].y + 2.0f * line[k].y + line[k + 1].y) / 4.0f};
            line = smooth;
        }
    }
    return lines;
}

contentkit::SMesh CMissionBuilder::fenceMesh() const
{
    // A thick wall along both sides, well out beyond the shoulders, higher than any car's body
    // reaches and leaning out over the ground on each side: a car that runs wide is pushed down
    // and turned along it, none climbs it or is lifted over its top (a low or rounded fence, like
    // a bank of ground, is climbed by the wheels and ramps a fast car over), so none cuts across
    // an infield or drives out of the world. It is one closed run a line: the face towards the
    // track, the top and the face away from it. The two faces' corners stand half a step apart
    // along the line, so that nothing passes between two pieces of one face without meeting the
    // middle of a piece of the other.
    using contentkit::CMeshBuilder;
    const float half = 0.5f * kFenceThickness;
    // The faces, one quad from the foot to the knee and one on to the top at each step along a
    // face, in the first surface; the top and the ends in the second.
    contentkit::SSurface wall, top;
    wall.name = "fence";
    top.name = "fence_top";
    wall.textures = top.textures = {CSceneryArt::texturePath(EScenery::Barrier)};
    for (const std::vector<SVec2>& line : fenceLines()) {
        const bool closed =
            std::hypot(line.front().x - line.back().x, line.front().y - line.back().y) < 1e-3f;
        // The line's points, and the points halfway between them, each with the wall's
        // across direction there.
        struct SStation {
            SVec2 centre, across;
            float along;
        };
        std::vector<SStation> stations;
        float run = 0.0f;
        const size_t count = line.size();
        auto acrossAt = [&](size_t k) {
            const SVec2 a = line[k > 0 ? k - 1 : (closed ? count - 2 : 0)];
            const SVec2 b = line[k + 1 < count ? k + 1 : (closed ? 1 : count - 1)];
            const float dx = b.x - a.x, dz = b.y - a.y, length = std::max(std::hypot(dx, dz), 1e-4f);
            return SVec2{-dz / length, dx / length};
        };
        for (size_t k = 0; k < count; ++k) {
            if (k > 0)
                run += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
            stations.push_back({line[k], acrossAt(k), run});
        }
        // Ground heights over the wall's whole footprint near a station: its top is well over the
        // highest of them, its foot under the lowest.
        auto span = [&](const SStation& st, float& low, float& high) {
            low = 1e9f;
            high = -1e9f;
            for (float t : {-half - 1.0f, -half, 0.0f, half, half + 1.0f}) {
                const float g = terrain.height(st.centre.x + t * st.across.x, st.centre.y + t * st.across.y);
                low = std::min(low, g);
                high = std::max(high, g);
            }
        };
        // Face a (one side) at the line's points, face b (the other) halfway between them,
        // both ending where the line ends.
        // A closed line's face b wraps round: its first and last corner are the one halfway
        // before the line's first point.
        auto halfway = [&](const SStation& p, const SStation& q, float along) {
            SVec2 across{p.across.x + q.across.x, p.across.y + q.across.y};
            const float length = std::max(std::hypot(across.x, across.y), 1e-4f);
            return SStation{{0.5f * (p.centre.x + q.centre.x), 0.5f * (p.centre.y + q.centre.y)},
                            {across.x / length, across.y / length},
                            along};
        };
        std::vector<SStation> faceA = stations, faceB;
        const float before = closed ? stations[count - 2].along - stations.back().along : 0.0f;
        faceB.push_back(closed ? halfway(stations[count - 2], stations.front(), 0.5f * before) : stations.front());
        for (size_t k = 0; k + 1 < count; ++k)
            faceB.push_back(halfway(stations[k], stations[k + 1], 0.5f * (stations[k].along + stations[k + 1].along)));
        // Round a closed line the last piece of face b runs on over its first again.
        SStation after = closed ? faceB[1] : stations.back();
        if (closed)
            after.along += stations.back().along;
        faceB.push_back(after);
        // Each face stands sheer from under the ground to a knee just over it, then leans out
        // over the ground beside it up to the top: a car that meets it is pushed down and away,
        // never tipped up onto its wheels' side, whose rays would then stand on the wall.
        struct SPost {
            SVec3 foot, knee, top;
            float u;
        };
        auto posts = [&](const std::vector<SStation>& face, float sideOf) {
            std::vector<SPost> out;
            for (const SStation& st : face) {
                float low, high;
                span(st, low, high);
                const float x = st.centre.x + sideOf * half * st.across.x;
                const float z = st.centre.y + sideOf * half * st.across.y;
                const float reach = half + kFenceOverhang;
                const float xo = st.centre.x + sideOf * reach * st.across.x;
                const float zo = st.centre.y + sideOf * reach * st.across.y;
                out.push_back({{x, low - kFenceFoot, z}, {x, high + kFenceKnee, z}, {xo, high + kFenceHeight, zo},
                               0.5f * st.along});
            }
            return out;
        };
        const std::vector<SPost> a = posts(faceA, 1.0f), b = posts(faceB, -1.0f);
        auto quad = [&](contentkit::SSurface& into, const SVec3& p0, const SVec3& p1, const SVec3& p2,
                        const SVec3& p3, const SVec3& normal, float u0, float u1, float v0, float v1) {
            const uint32_t i0 = CMeshBuilder::vertex(into, p0, normal, {u0, v1});
            const uint32_t i1 = CMeshBuilder::vertex(into, p1, normal, {u1, v1});
            const uint32_t i2 = CMeshBuilder::vertex(into, p2, normal, {u1, v0});
            const uint32_t i3 = CMeshBuilder::vertex(into, p3, normal, {u0, v0});
            CMeshBuilder::addTriangle(into, i0, i1, i2, normal);
            CMeshBuilder::addTriangle(into, i0, i2, i3, normal);
        };
        // The faces: two strips of quads each, facing out from the wall's middle.
        const float lean = std::atan2(kFenceOverhang, kFenceHeight - kFenceKnee);
        auto face = [&](const std::vector<SPost>& f, const std::vector<SStation>& st, float sideOf) {
            for (size_t k = 0; k + 1 < f.size(); ++k) {
                const SVec3 out{sideOf * st[k].across.x, 0.0f, sideOf * st[k].across.y};
                const SVec3 under{out.x * std::cos(lean), -std::sin(lean), out.z * std::cos(lean)};
                const float v = (f[k].knee.y - f[k].foot.y) / 2.0f;
                quad(wall, f[k].foot, f[k + 1].foot, f[k + 1].knee, f[k].knee, out, f[k].u, f[k + 1].u, 0.0f, v);
                quad(wall, f[k].knee, f[k + 1].knee, f[k + 1].top, f[k].top, under, f[k].u, f[k + 1].u, 0.0f, 1.5f);
            }
        };
        face(a, faceA, 1.0f);
        face(b, faceB, -1.0f);
        // The top: a zigzag between the two faces' upper edges.
        const SVec3 up{0.0f, 1.0f, 0.0f};
        std::vector<SVec3> zigzag;
        for (size_t k = 0; k < a.size(); ++k) {
            zigzag.push_back(b[k].top);
            zigzag.push_back(a[k].top);
        }
        zigzag.push_back(b.back().top);
        for (size_t k = 0; k + 2 < zigzag.size(); ++k) {
            const uint32_t p0 = CMeshBuilder::vertex(top, zigzag[k], up, {zigzag[k].x * 0.5f, zigzag[k].z * 0.5f});
            const uint32_t p1 =
                CMeshBuilder::vertex(top, zigzag[k + 1], up, {zigzag[k + 1].x * 0.5f, zigzag[k + 1].z * 0.5f});
            const uint32_t p2 =
                CMeshBuilder::vertex(top, zigzag[k + 2], up, {zigzag[k + 2].x * 0.5f, zigzag[k + 2].z * 0.5f});
            CMeshBuilder::addTriangle(top, p0, p1, p2, up);
        }
        // An open run's two ends are closed too.
        if (!closed) {
            for (bool start : {true, false}) {
                const SPost& pa = start ? a.front() : a.back();
                const SPost& pb = start ? b.front() : b.back();
                const SStation& st = start ? stations.front() : stations.back();
                const SStation& next = start ? stations[1] : stations[count - 2];
                const SVec3 normal{st.centre.x - next.centre.x, 0.0f, st.centre.y - next.centre.y};
                quad(top, pa.foot, pb.foot, pb.knee, pa.knee, normal, 0.0f, 1.0f, 0.0f, 1.0f);
                quad(top, pa.knee, pb.knee, pb.top, pa.top, normal, 0.0f, 1.0f, 0.0f, 1.0f);
            }
        }
    }
    contentkit::SMesh mesh;
    mesh.surfaces.push_back(wall);
    mesh.surfaces.push_back(top);
    return mesh;
}

SObjectRecord CMissionBuilder::fence() const
{
    SObjectRecord o = solidMesh("Fence", dataFolder() + "fence.b3d");
    o.textures = {CSceneryArt::texturePath(EScenery::Barrier)};
    return o;
}

std::vector<SObjectRecord> CMissionBuilder::items() const
{
    const SCarEntry* player = &design.cars.front();
    for (const SCarEntry& car : design.cars)
        if (car.player)
            player = &car;
    // The good ones lie out towards the edges, one side then the other, where a driver who wants
    // them takes a line for them: out of a computer car's reach (3 m round its body) on its outer
    // lanes with a margin for its swing, on the shoulder of a narrow track; the traps lie on the
    // middle lane.
    const float outerLane = std::max(std::fabs(kLanes[0]), std::fabs(kLanes[1]));
    const float edge = std::max(0.5f * design.width - 1.2f, outerLane + kItemReach + 1.5f);
    std::vector<SObjectRecord> out;
    const int count = design.items;
    for (int k = 0; k < count; ++k) {
        float s = path.length() * (float(k) + 0.5f) / float(count);
        // Not on a checkpoint nor on the start straight.
        for (int tries = 0; tries < 20; ++tries) {
            bool near = std::fabs(path.delta(0.0f, s)) < CTrackProfile::kLevelStart + 10.0f;
            for (float c : checkpoints)
                near = near || std::fabs(path.delta(c, s)) < 20.0f;
            if (!near)
                break;
            s += 10.0f;
        }
        const SItemKind& kind = kItemKinds[k % 3];
        const bool trap = kind.share < 0.0f;
        SObjectRecord o;
        o.kind = contentkit::EObjectKind::Item;
        char name[16];
        std::snprintf(name, sizeof name, "Item%02d", k + 1);
        o.name = name;
        o.parentName = "";
        o.mesh = CItemArt::meshPath(kind.item);
        // A metre over the ground: a car's body passing under it is within reach.
        // One side then the other; in a bend its outside, which the lanes' straight pieces
        // between their points cut away from.
        float side = ((k / 3) % 2 == 0 ? 1.0f : -1.0f) * (k % 3 == 0 ? 1.0f : -1.0f);
        const SVec2 before = path.direction(s - 15.0f), after = path.direction(s + 15.0f);
        const float turn = before.x * after.y - before.y * after.x; // > 0: turning left
        if (std::fabs(turn) > 0.05f)
            side = turn > 0.0f ? -1.0f : 1.0f;
        o.position = onGround(s, trap ? 0.0f : side * edge, 1.0f);
        o.scale = SVec3{1.0f, 1.0f, 1.0f};
        o.boost = std::round(kind.share * (kind.item == EItem::Tyre ? player->maxEngineForce : player->maxVelocity));
        o.effectTime = kind.effectTime;
        o.respawnTime = kind.respawnTime;
        o.itemType = kind.type;
        out.push_back(o);
    }
    return out;
}

std::vector<SObjectRecord> CMissionBuilder::vehicles() const
{
    // Two by two behind the line, the computer cars in front and the player at the back; a
    // rally car alone in the middle.
    struct SSlot {
        float s, lateral;
    };
    const SSlot grid[4] = {{-8.0f, 3.0f}, {-8.0f, -3.0f}, {-16.0f, 3.0f}, {-16.0f, -3.0f}};
    std::vector<SObjectRecord> out;
    size_t slot = 0;
    std::vector<const SCarEntry*> order;
    for (const SCarEntry& car : design.cars)
        if (!car.player)
            order.push_back(&car);
    for (const SCarEntry& car : design.cars)
        if (car.player)
            order.push_back(&car);
    for (const SCarEntry* car : order) {
        const SSlot place = design.rally ? SSlot{-9.0f, 0.0f} : grid[slot++ % 4];
        // Wheels just touching the ground at the suspension's rest length.
        const contentkit::SCarLayout layout = CCarFactory::layout(car->style);
        const float lift = layout.wheelRadius - (layout.connectionHeight - layout.suspensionRestLength) + 0.05f;
        const SVec2 d = path.direction(place.s);
        out.push_back(
            CCarFactory::vehicle(*car, onGround(place.s, place.lateral, lift), std::atan2(d.x, d.y) * kRadToDeg));
    }
    return out;
}

std::vector<std::string> CMissionBuilder::groundTextures() const
{
    const SLandscapeStyle& look = landscape.style();
    return {dataFolder() + "splat.dds", CGroundTextures::path(look.ground), CGroundTextures::path(look.slope),
            CGroundTextures::path(look.track)};
}

SObjectRecord CMissionBuilder::ground() const
{
    SObjectRecord o = solidMesh("Ground", dataFolder() + "ground.b3d");
    o.mapping = "Triplanar";
    o.textures = groundTextures();
    return o;
}

SMission CMissionBuilder::mission() const
{
    SMission m;
    m.shadowType = design.shadowType;
    m.raceType = design.rally ? "Rally" : "Lap";
    m.laps = design.laps;
    m.rallyTimes = design.rallyTimes;
    m.navigation = missionFolder() + "navigation.xml";
    for (int id = 0; id < 3; ++id)
        m.checkpoints.push_back({id, dataFolder() + "checkpoint" + digit(id) + ".b3d"});
    m.objects.push_back(ground());
    CSceneryPlacer placer(design, landscape, path, field, terrain);
    m.objects.push_back(placer.startGate(dataFolder() + "start_gate.b3d"));
    m.objects.push_back(fence());
    for (const SObjectRecord& o : CSceneryPlacer::records(scenery, CGroundTextures::path(landscape.style().rock)))
        m.objects.push_back(o);
    for (const SObjectRecord& o : items())
        m.objects.push_back(o);
    for (const SObjectRecord& o : vehicles())
        m.objects.push_back(o);
    return m;
}

bool CMissionBuilder::write(const std::string& root) const
{
    using contentkit::CB3DWriter;
    using contentkit::CContentFile;
    using contentkit::CMissionWriter;
    const std::string data = root + "/" + dataFolder(), folder = root + "/" + missionFolder();
    bool ok = CB3DWriter::write(data + "ground.b3d", terrain.mesh({dataFolder() + "splat.dds"}));
    ok = CContentFile::writeDds(data + "splat.dds", splat.argb(), CSplatMap::kSize, CSplatMap::kSize, EDF_DXT1) && ok;
    for (int id = 0; id < 3; ++id)
        ok = CB3DWriter::write(data + "checkpoint" + digit(id) + ".b3d", checkpointMesh(checkpoints[size_t(id)])) && ok;
    ok = CB3DWriter::write(data + "start_gate.b3d", CSceneryArt::startGate(design.width)) && ok;
    ok = CB3DWriter::write(data + "fence.b3d", fenceMesh()) && ok;

    ok = CMissionWriter::writeMission(folder + "mission.xml", mission()) && ok;
    ok = CMissionWriter::writePath(folder + "navigation.xml", navigation()) && ok;
    std::vector<std::string> listed;
    const std::vector<std::vector<SVec3>> lanes = aiPaths();
    for (size_t i = 0; i < lanes.size(); ++i) {
        const std::string name = missionFolder() + "ai_" + digit(int(i) + 1) + ".xml";
        ok = CMissionWriter::writePath(root + "/" + name, lanes[i]) && ok;
        listed.push_back(name);
    }
    ok = CMissionWriter::writeWaypoints(folder + "waypoints.xml", listed) && ok;
    return ok;
}

} // namespace missiongen
