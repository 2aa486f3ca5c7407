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

void SLightArea::add(const SLightArea& other)
{
    if (other.empty())
        return;
    add(other.x0, other.y0);
    add(other.x1, other.y1);
}

SLightArea SLightArea::cut(const SLightArea& other) const
{
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

SLightArea areaOfPoints(const core::matrix4& lightViewProjection, const core::vector3df* points, int count)
{
    SLightArea area;
    for (int i = 0; i < count; ++i) {
        f32 clip[4];
        lightViewProjection.transformVect(clip, points[i]);
        // Near or behind the light's eye a point has no place on the map.
        if (!(clip[3] > 1e-3f))
            return SLightArea::whole();
        area.add(clip[0] / clip[3], clip[1] / clip[3]);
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
    for (const f32 bound : {low, high}) {
        const bool below = bound == low;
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

} // namespace

SLightArea areaOfGroundSeen(const core::matrix4& lightViewProjection, scene::ICameraSceneNode* camera,
                            f32 low, f32 high, f32 reach)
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
    return areaOfPoints(lightViewProjection, ends, count);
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
