#pragma once
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

class btCollisionObject;
class btOptimizedBvh;
class btStridingMeshInterface;
struct btTriangleInfoMap;

// The collision shape of a static triangle mesh (the ground, the scenery): the physics library's
// own mesh shape over a tree equal to the one the library builds, node for node and bit for bit,
// so the cars drive on it exactly as before, but built in a fraction of the time. The library's
// build works out every triangle's centre and bounds afresh on each level of the tree, and finds
// the mesh's bounds with six passes over it; on a ground of 200 000 triangles that was over half of
// a mission's load. A mesh our build does not cover (coordinates that are not finite or beyond any
// world, vertices that are not floats) gets the library's own build.
class CMeshShape : public btBvhTriangleMeshShape {
public:
    // The mesh is not owned and must outlive the shape.
    explicit CMeshShape(btStridingMeshInterface* mesh);
    ~CMeshShape() override;

    CMeshShape(const CMeshShape&) = delete;
    CMeshShape& operator=(const CMeshShape&) = delete;

    // A box sliding fast over the ground meets the seams between its triangles: the library pushes
    // it out off a seam's edge, not along the surface, and a car bottoming out at speed is flung
    // metres up (over the trackside fence). Once the shape knows which of its edges are seams, its
    // body's contacts are turned to the surface they lie on.
    void smoothSeams(btCollisionObject* body);
    // A wall (the trackside fence) that never pushes what meets its sides upwards: a car that
    // strikes an edge or a corner of it is pushed level, away from it, not lifted onto it. (Only
    // its top, which has no side to push away from, holds up what lies on it.)
    void neverLift(btCollisionObject* body);
    bool neverLifts() const { return level; }

private:
    btOptimizedBvh* tree;     // ours, when our build made it
    btTriangleInfoMap* seams; // once smoothSeams has learnt them
    bool level;               // a wall that never lifts
};
