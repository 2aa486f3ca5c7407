#include "race/ShadowMapRegion.h"

#include <algorithm>
#include <cmath>

using namespace irr;

void SLightArea::add(f32 x, f32 y)
{
    if (empty()) {
        x0 = x1 = x;
        y0 = y1 = y;
        return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
}

SLightArea SLightArea::cut(const SLightArea& other) const
{
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

namespace {

// Where `point` lands on the map; false when it lies near or behind the light's eye, where it has
// no place on the map.
bool onMap(const core::matrix4& lightViewProjection, const core::vector3df& point, core::vector2df& at)
{
    f32 clip[4];
    lightViewProjection.transformVect(clip, point);
    if (!(clip[3] > 1e-3f))
        return false;
    at.set(clip[0] / clip[3], clip[1] / clip[3]);
    return true;
}

} // namespace

SLightArea areaOfPoints(const core::matrix4& lightViewProjection, const core::vector3df* points, int count)
{
    SLightArea area;
    for (int i = 0; i < count; ++i) {
        core::vector2df at;
        if (!onMap(lightViewProjection, points[i], at))
            return SLightArea::whole();
        area.add(at.X, at.Y);
    }
    return area;
}

SLightArea areaOfBox(const core::matrix4& lightViewProjection, const core::aabbox3df& box)
{
    core::vector3df corners[8];
    box.getEdges(corners);
    return areaOfPoints(lightViewProjection, corners, 8);
}

namespace {

// The part of the segment a-b between the heights low and high; false when there is none.
bool clipToHeights(core::vector3df& a, core::vector3df& b, f32 low, f32 high)
{
    f32 from = 0.0f, to = 1.0f;
    const f32 dy = b.Y - a.Y;
    for (const bool below : {true, false}) {
        const f32 bound = below ? low : high;
        if (dy == 0.0f) {
            if (below ? a.Y < low : a.Y > high)
                return false;
            continue;
        }
        const f32 t = (bound - a.Y) / dy;
        // Entering the slab through this bound, or leaving it.
        if ((dy > 0.0f) == below)
            from = std::max(from, t);
        else
            to = std::min(to, t);
    }
    if (from > to)
        return false;
    const core::vector3df d = b - a;
    b = a + d * to;
    a = a + d * from;
    return true;
}

// The corners of the smallest convex polygon holding `points`, in order round it.
std::vector<core::vector2df> convexHull(std::vector<core::vector2df> points)
{
    std::sort(points.begin(), points.end(), [](const core::vector2df& a, const core::vector2df& b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    if (points.size() < 3)
        return points;
    auto turn = [](const core::vector2df& o, const core::vector2df& a, const core::vector2df& b) {
        return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
    };
    std::vector<core::vector2df> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// How far the polygon `outline` (corners in order; one or two make a point or a segment) reaches
// along x between the heights y0 and y1; false when it lies wholly above or below them.
bool spanBetween(const std::vector<core::vector2df>& outline, f32 y0, f32 y1, f32& x0, f32& x1)
{
    bool any = false;
    auto add = [&](f32 x) {
        x0 = any ? std::min(x0, x) : x;
        x1 = any ? std::max(x1, x) : x;
        any = true;
    };
    for (size_t i = 0; i < outline.size(); ++i) {
        const core::vector2df& a = outline[i];
        const core::vector2df& b = outline[(i + 1) % outline.size()];
        if (a.Y >= y0 && a.Y <= y1)
            add(a.X);
        for (const f32 y : {y0, y1}) {
            if ((a.Y < y && b.Y > y) || (a.Y > y && b.Y < y))
                add(a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y));
        }
    }
    return any;
}

} // namespace

std::vector<core::vector2df> outlineOfGroundSeen(const core::matrix4& lightViewProjection,
                                                 scene::ICameraSceneNode* camera, f32 low, f32 high, f32 reach)
{
    // The camera's view as the camera itself builds it when it is drawn this frame.
    const core::vector3df eye = camera->getAbsolutePosition();
    core::vector3df forward = camera->getTarget() - eye;
    forward.normalize();
    core::vector3df up = camera->getUpVector();
    up.normalize();
    if (core::equals(std::fabs(forward.dotProduct(up)), 1.0f))
        up.X += 0.5f;
    core::vector3df right = up.crossProduct(forward);
    right.normalize();
    up = forward.crossProduct(right);
    const f32 tanHigh = std::tan(camera->getFOV() / 2.0f);
    const f32 tanWide = tanHigh * camera->getAspectRatio();

    // The eight corners of the view, near face first. Every point within `reach` of the eye lies
    // on the near side of a far face that far away.
    core::vector3df corners[8];
    const f32 distances[2] = {camera->getNearValue(), std::max(camera->getNearValue(), std::min(camera->getFarValue(), reach))};
    for (int face = 0; face < 2; ++face) {
        const f32 d = distances[face];
        for (int k = 0; k < 4; ++k) {
            const f32 sx = (k & 1) ? 1.0f : -1.0f;
            const f32 sy = (k & 2) ? 1.0f : -1.0f;
            corners[face * 4 + k] = eye + (forward + right * (sx * tanWide) + up * (sy * tanHigh)) * d;
        }
    }
    // Its twelve edges cut to the ground's heights: the clipped view's corners are their ends.
    static const int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                     {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    core::vector3df ends[24];
    int count = 0;
    for (const auto& edge : edges) {
        core::vector3df a = corners[edge[0]], b = corners[edge[1]];
        if (clipToHeights(a, b, low, high)) {
            ends[count++] = a;
            ends[count++] = b;
        }
    }
    std::vector<core::vector2df> points(count);
    for (int i = 0; i < count; ++i) {
        if (!onMap(lightViewProjection, ends[i], points[i]))
            return {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    }
    return convexHull(points);
}

SLightArea areaOf(const std::vector<core::vector2df>& outline)
{
    SLightArea area;
    for (const core::vector2df& p : outline)
        area.add(p.X, p.Y);
    return area;
}

core::recti texelsOf(const SLightArea& area, u32 side, s32 margin)
{
    if (area.empty())
        return core::recti(0, 0, 0, 0);
    const f32 scale = 0.5f * static_cast<f32>(side);
    const s32 last = static_cast<s32>(side);
    auto texel = [&](f32 ndc, bool upper) {
        const f32 at = std::max(-2.0f, std::min(2.0f, ndc)) * scale + scale;
        const s32 t = static_cast<s32>(upper ? std::ceil(at) + margin : std::floor(at) - margin);
        return std::max(0, std::min(last, t));
    };
    return core::recti(texel(area.x0, false), texel(area.y0, false), texel(area.x1, true), texel(area.y1, true));
}

std::vector<core::recti> bandsOf(const std::vector<core::vector2df>& outline, s32 outlineMargin,
                                 const std::vector<SLightArea>& casters, s32 casterMargin, const SLightArea& limit,
                                 u32 side, s32 bandRows)
{
    std::vector<core::recti> bands;
    const core::recti within = texelsOf(limit, side, outlineMargin);
    std::vector<core::recti> near;
    for (const SLightArea& caster : casters) {
        core::recti t = texelsOf(caster, side, casterMargin);
        t.clipAgainst(within);
        if (t.isValid() && t.getArea() > 0)
            near.push_back(t);
    }
    const s32 last = static_cast<s32>(side);
    const f32 texel = 2.0f / static_cast<f32>(side); // one texel in the map's -1 to 1
    for (s32 top = 0; top < last; top += bandRows) {
        const s32 bottom = std::min(last, top + bandRows);
        // How far the outline reaches across the band and `outlineMargin` rows either side of it,
        // widened by as many texels.
        f32 x0 = 0.0f, x1 = 0.0f;
        if (!spanBetween(outline, (top - outlineMargin) * texel - 1.0f, (bottom + outlineMargin) * texel - 1.0f,
                         x0, x1))
            continue;
        core::recti band = texelsOf({x0, (top * texel) - 1.0f, x1, (bottom * texel) - 1.0f}, side, outlineMargin);
        band.UpperLeftCorner.Y = top;
        band.LowerRightCorner.Y = bottom;
        band.clipAgainst(within);
        // From the first caster's texels to the last one's in the band.
        s32 from = last, to = 0;
        for (const core::recti& t : near) {
            if (t.LowerRightCorner.Y > band.UpperLeftCorner.Y && t.UpperLeftCorner.Y < band.LowerRightCorner.Y) {
                from = std::min(from, t.UpperLeftCorner.X);
                to = std::max(to, t.LowerRightCorner.X);
            }
        }
        band.UpperLeftCorner.X = std::max(band.UpperLeftCorner.X, from);
        band.LowerRightCorner.X = std::min(band.LowerRightCorner.X, to);
        if (!band.isValid() || band.getArea() == 0)
            continue;
        core::recti* previous = bands.empty() ? nullptr : &bands.back();
        if (previous && previous->LowerRightCorner.Y == band.UpperLeftCorner.Y &&
            previous->UpperLeftCorner.X == band.UpperLeftCorner.X &&
            previous->LowerRightCorner.X == band.LowerRightCorner.X)
            previous->LowerRightCorner.Y = band.LowerRightCorner.Y;
        else
            bands.push_back(band);
    }
    return bands;
}
