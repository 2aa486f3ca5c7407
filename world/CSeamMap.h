#pragma once
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <LinearMath/btVector3.h>
#include <vector>

class btBvhTriangleMeshShape;
struct btTriangleInfoMap;

// Learns which edges of a static triangle mesh are seams between two of its triangles, and the
// angle the two make there, into the map the physics library turns seam contacts with (what the
// library's btGenerateInternalEdgeInfo fills, entry for entry). We do not use the library's own
// generator: it asks the mesh's tree for every triangle's neighbours by box and compares all their
// corners, about half a second for a mission's ground. Here the corners are welded by position
// once, the triangles around each corner are listed, and only the triangles that share two corners
// with a triangle are compared with it, in the order the library's tree would hand them over.
// The comparing, most of the time, runs on a few threads; the map is filled in the library's order
// all the same, so that it holds the library's entries in the library's order, bit for bit.
class CSeamMap {
public:
    // Fills seams and hands it to the shape, as the library's generator does (nothing when the
    // shape already has a map). A mesh it does not cover (vertices that are not floats, indices
    // past the vertices, coordinates that are not plain numbers) gets the library's generator.
    static void learn(btBvhTriangleMeshShape* shape, btTriangleInfoMap* seams);

private:
    struct STriangle {
        btVector3 corner[3];
        btVector3 normal; // as the library works it out for the triangle's own seams
        int part;
        int index;
        int corners[3]; // welded corners: equal for corners that may lie within the threshold
        bool degenerate;
    };
    struct SCorners {
        int at[3];
    };
    struct SPoint {
        btVector3 at;
        int next;   // in the same cell
        int parent; // in the union of welded corners
    };

    explicit CSeamMap(btTriangleInfoMap* seams) : seams(seams) {}
    bool gather(const btBvhTriangleMeshShape* shape);
    void shapeTriangles();
    bool weld();
    void rankByTree(btBvhTriangleMeshShape* shape);
    void compare();
    void compareSlice(size_t begin, size_t end, const std::vector<int>& start, const std::vector<int>& around,
                      const std::vector<SCorners>& corners, std::vector<btTriangleInfo>& learnt,
                      std::vector<unsigned char>& seam) const;
    bool compareWith(const STriangle& a, const STriangle& b, btTriangleInfo& learnt) const;
    int root(int point);

    btTriangleInfoMap* seams;
    std::vector<STriangle> triangles;
    std::vector<int> firstOfPart; // by part: the number of its first triangle
    std::vector<SPoint> points;
    std::vector<int> rank;        // by triangle: where the library's tree hands it over
};
