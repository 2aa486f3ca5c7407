#pragma once
// The part of the shadow map a frame needs: the blurs are the dearest passes of a frame on a
// software renderer, and most of the map is either empty or never read. Areas are in the light
// camera's normalised device coordinates (-1 to 1 across the map; y up, as the map's rows).
#include <cfloat>
#include <irrlicht.h>
#include <vector>

struct SLightArea {
    irr::f32 x0 = 1.0f, y0 = 1.0f, x1 = -1.0f, y1 = -1.0f; // empty until a point is added

    static SLightArea whole() { return {-1.0f, -1.0f, 1.0f, 1.0f}; }
    bool empty() const { return x0 > x1 || y0 > y1; }
    void add(irr::f32 x, irr::f32 y);
    SLightArea cut(const SLightArea& other) const;
};

// Where `points` land on the map seen through `lightViewProjection` (the whole map when one
// lies at or behind the light's eye).
SLightArea areaOfPoints(const irr::core::matrix4& lightViewProjection, const irr::core::vector3df* points,
                        int count);
SLightArea areaOfBox(const irr::core::matrix4& lightViewProjection, const irr::core::aabbox3df& box);

// Where the ground that `camera` can see, no further than `reach` from it, lands on the map: the
// convex outline of the camera's view clipped to the heights between `low` and `high`, where all
// of the ground lies (the map's whole square when part of it lies at or behind the light's eye;
// no point when nothing of it lies between those heights).
std::vector<irr::core::vector2df> outlineOfGroundSeen(const irr::core::matrix4& lightViewProjection,
                                                     irr::scene::ICameraSceneNode* camera, irr::f32 low,
                                                     irr::f32 high, irr::f32 reach = FLT_MAX);
// The rectangle round an outline.
SLightArea areaOf(const std::vector<irr::core::vector2df>& outline);

// The texels of a map `side` texels square that `area` touches, widened by `margin` texels each
// way and kept on the map; x and y run along the map's rows and columns from its first texel.
irr::core::recti texelsOf(const SLightArea& area, irr::u32 side, irr::s32 margin);

// The texels of a map `side` texels square that lie within `outlineMargin` texels of `outline`, within
// `casterMargin` texels of one of `casters` and inside `limit`, as bands of `bandRows` rows: in each
// band, one rectangle from the first such texel to the last (a band without any has none); bands
// of the same width one after the other make one rectangle.
std::vector<irr::core::recti> bandsOf(const std::vector<irr::core::vector2df>& outline, irr::s32 outlineMargin,
                                      const std::vector<SLightArea>& casters, irr::s32 casterMargin,
                                      const SLightArea& limit, irr::u32 side, irr::s32 bandRows);
