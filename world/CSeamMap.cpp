#include "world/CSeamMap.h"

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <LinearMath/btQuaternion.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// Beyond this a corner's cell number would not fit; no world of ours comes near it.
const btScalar kFarthest = btScalar(1e6);

bool plainNumber(btScalar value)
{
    return std::isfinite(value) && std::fabs(value) < kFarthest;
}

bool samePlace(const btVector3& a, const btVector3& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

size_t bitsOf(const btVector3& at)
{
    size_t hash = 0;
    for (int axis = 0; axis < 3; ++axis) {
        btScalar value = at[axis];
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof value);
        hash = (hash ^ static_cast<size_t>(bits)) * 0x9E3779B97F4A7C15ull;
    }
    return hash >> 20;
}

btVector3 normalOf(const btVector3& v0, const btVector3& v1, const btVector3& v2)
{
    btVector3 normal = (v1 - v0).cross(v2 - v0);
    normal.normalize();
    return normal;
}

// The cells corners are welded in: a table with open addressing from a cell to the first point
// in it, kept at most half full. A ground has about one place for six corners, so it starts at a
// size for that: a table for every corner was tens of megabytes of missed caches.
class CCellTable {
public:
    explicit CCellTable(size_t corners) { resize(std::max<size_t>(16, corners / 3)); }

    // The head of the cell's points, or null.
    int* find(int x, int y, int z)
    {
        for (size_t slot = slotOf(x, y, z);; slot = (slot + 1) & mask) {
            SCell& cell = cells[slot];
            if (cell.head < 0)
                return nullptr;
            if (cell.x == x && cell.y == y && cell.z == z)
                return &cell.head;
        }
    }

    // The head of the cell's points, the cell added (with no point yet) when it is not there. The
    // caller puts a point in a new cell before asking again.
    int* findOrAdd(int x, int y, int z)
    {
        if (2 * (used + 1) > cells.size()) {
            std::vector<SCell> old;
            old.swap(cells);
            resize(2 * old.size());
            for (const SCell& cell : old) {
                if (cell.head >= 0)
                    *place(cell.x, cell.y, cell.z) = cell.head;
            }
        }
        return place(x, y, z);
    }

private:
    struct SCell {
        int x, y, z;
        int head; // -1 in an empty slot
    };

    void resize(size_t wanted)
    {
        size_t size = 16;
        while (size < wanted)
            size *= 2;
        cells.assign(size, SCell{0, 0, 0, -1});
        mask = size - 1;
        used = 0;
    }

    size_t slotOf(int x, int y, int z) const
    {
        return (static_cast<size_t>(x) * 73856093u ^ static_cast<size_t>(y) * 19349663u ^
                static_cast<size_t>(z) * 83492791u) & mask;
    }

    int* place(int x, int y, int z)
    {
        for (size_t slot = slotOf(x, y, z);; slot = (slot + 1) & mask) {
            SCell& cell = cells[slot];
            if (cell.head < 0) {
                cell = SCell{x, y, z, -1};
                ++used;
                return &cell.head;
            }
            if (cell.x == x && cell.y == y && cell.z == z)
                return &cell.head;
        }
    }

    std::vector<SCell> cells;
    size_t mask = 0;
    size_t used = 0;
};

// Runs work(begin, end) over [0, count) in slices, on this thread and up to three more, and then
// done(begin, end) on this thread for each slice in order, as soon as the slices before it are
// done too. The slices are claimed in turn, so a thread the busy machine holds back leaves its
// share to the others.
template <typename Work, typename Done>
void inSlices(size_t count, Work work, Done done)
{
    const size_t kSlice = 2048;
    const size_t slices = (count + kSlice - 1) / kSlice;
    std::unique_ptr<std::atomic<bool>[]> worked(new std::atomic<bool>[slices]);
    for (size_t slice = 0; slice < slices; ++slice)
        worked[slice].store(false, std::memory_order_relaxed);
    std::atomic<size_t> next{0};
    auto run = [&](size_t& finished) {
        for (size_t slice = next++; slice < slices; slice = next++) {
            work(slice * kSlice, std::min(count, (slice + 1) * kSlice));
            worked[slice].store(true, std::memory_order_release);
            // Only this thread's own run hands slices on.
            for (; finished < slices && worked[finished].load(std::memory_order_acquire); ++finished)
                done(finished * kSlice, std::min(count, (finished + 1) * kSlice));
        }
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min({slices, cores, size_t(4)}) - (slices > 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back([&run] {
                size_t never = SIZE_MAX;
                run(never);
            });
        } catch (const std::system_error&) {
            break; // fewer threads, the same slices
        }
    }
    size_t finished = 0;
    run(finished);
    // The slices still being worked on by the others.
    for (; finished < slices; ++finished) {
        while (!worked[finished].load(std::memory_order_acquire))
            std::this_thread::yield();
        done(finished * kSlice, std::min(count, (finished + 1) * kSlice));
    }
    for (std::thread& thread : threads)
        thread.join();
}

class CTreeOrder : public btNodeOverlapCallback {
public:
    CTreeOrder(const std::vector<int>& firstOfPart, std::vector<int>& rank) : firstOfPart(firstOfPart), rank(rank) {}
    void processNode(int part, int index) override { rank[firstOfPart[part] + index] = next++; }

private:
    const std::vector<int>& firstOfPart;
    std::vector<int>& rank;
    int next = 0;
};

} // namespace

void CSeamMap::learn(btBvhTriangleMeshShape* shape, btTriangleInfoMap* seams)
{
    if (shape->getTriangleInfoMap())
        return;
    CSeamMap map(seams);
    if (!map.gather(shape) || !shape->getOptimizedBvh()) {
        btGenerateInternalEdgeInfo(shape, seams);
        return;
    }
    // The triangles' normals and the tree's order on another thread while the corners are welded
    // here: the welding is the longest step that has to go one corner after another.
    auto shapeAndRank = [&] {
        map.shapeTriangles();
        map.rankByTree(shape);
    };
    std::thread helper;
    try {
        helper = std::thread(shapeAndRank);
    } catch (const std::system_error&) {
        shapeAndRank();
    }
    const bool welded = map.weld();
    if (helper.joinable())
        helper.join();
    if (!welded) {
        btGenerateInternalEdgeInfo(shape, seams);
        return;
    }
    shape->setTriangleInfoMap(seams);
    map.compare();
}

// Every triangle's corners as the library reads them: scaled floats.
bool CSeamMap::gather(const btBvhTriangleMeshShape* shape)
{
    const btStridingMeshInterface* mesh = shape->getMeshInterface();
    const btVector3 scaling = mesh->getScaling();
    bool usable = true;
    for (int part = 0; usable && part < mesh->getNumSubParts(); ++part) {
        const unsigned char* vertices = nullptr;
        const unsigned char* indices = nullptr;
        int vertexCount = 0, vertexStride = 0, indexStride = 0, triangleCount = 0;
        PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
        mesh->getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices,
                                               indexStride, triangleCount, indexType, part);
        const bool wide = indexType == PHY_INTEGER;
        usable = vertexType == PHY_FLOAT && (wide || indexType == PHY_SHORT);
        firstOfPart.push_back(static_cast<int>(triangles.size()));
        if (usable)
            triangles.reserve(triangles.size() + triangleCount);
        for (int t = 0; usable && t < triangleCount; ++t) {
            const unsigned char* entry = indices + static_cast<size_t>(t) * indexStride;
            STriangle triangle;
            triangle.part = part;
            triangle.index = t;
            for (int k = 0; usable && k < 3; ++k) {
                const unsigned int index = wide ? reinterpret_cast<const unsigned int*>(entry)[k]
                                                : reinterpret_cast<const unsigned short*>(entry)[k];
                usable = index < static_cast<unsigned int>(vertexCount);
                if (usable) {
                    const float* p = reinterpret_cast<const float*>(vertices + static_cast<size_t>(index) * vertexStride);
                    triangle.corner[k].setValue(p[0] * scaling.getX(), p[1] * scaling.getY(), p[2] * scaling.getZ());
                    usable = plainNumber(triangle.corner[k].x()) && plainNumber(triangle.corner[k].y()) &&
                             plainNumber(triangle.corner[k].z());
                }
            }
            if (usable)
                triangles.push_back(triangle);
        }
        mesh->unLockReadOnlyVertexBase(part);
    }
    return usable;
}

// Which triangles the library skips for want of area, and the normal it works out for each
// triangle's own seams. (Only these members: the corners are welded meanwhile.)
void CSeamMap::shapeTriangles()
{
    const btScalar threshold = seams->m_equalVertexThreshold;
    for (STriangle& triangle : triangles) {
        const btVector3* v = triangle.corner;
        triangle.degenerate = ((v[1] - v[0]).cross(v[2] - v[0])).length2() < threshold;
        triangle.normal = normalOf(v[0], v[1], v[2]);
    }
}

int CSeamMap::root(int point)
{
    while (points[point].parent != point) {
        points[point].parent = points[points[point].parent].parent;
        point = points[point].parent;
    }
    return point;
}

// Gives corners that may count as one to the library the same number: each place once, and places
// closer than twice its threshold joined, so that whatever the library counts as shared is shared
// here too (the exact test comes later, pair by pair).
bool CSeamMap::weld()
{
    const btScalar threshold = seams->m_equalVertexThreshold;
    if (!(threshold >= btScalar(0.)) || !std::isfinite(threshold))
        return false;
    const btScalar reach = btScalar(2.) * std::sqrt(threshold);
    const btScalar reachSquared = reach * reach;
    const btScalar cellSize = std::max(btScalar(1. / 128.), btScalar(4.) * reach);
    if (cellSize > btScalar(1.))
        return false;
    const double toCell = 1. / static_cast<double>(cellSize);
    // The cells' borders half a cell off round numbers: a ground's corners lie on a grid of them,
    // and each lay on the borders of four cells, all of them looked up.
    const double kCellShift = 0.5;
    CCellTable cells(3 * triangles.size());
    points.reserve(triangles.size());
    // The places met lately, by their bits: a ground's corners come six times over, mostly from
    // triangles close together in the mesh, and a hit here saves the cell and its table.
    const size_t kRecent = 8192;
    std::vector<int> recent(kRecent, -1);
    for (STriangle& triangle : triangles) {
        for (int k = 0; k < 3; ++k) {
            const btVector3& at = triangle.corner[k];
            const size_t bits = bitsOf(at);
            const int seen = recent[bits & (kRecent - 1)];
            if (seen >= 0 && samePlace(points[seen].at, at)) {
                triangle.corners[k] = seen;
                continue;
            }
            int cell[3], toward[3];
            for (int axis = 0; axis < 3; ++axis) {
                // In double: in floats a corner a kilometre out is placed in its cell only to
                // within a tenth of a millimetre, near the threshold itself.
                const double scaled = static_cast<double>(at[axis]) * toCell + kCellShift;
                const double low = std::floor(scaled);
                cell[axis] = static_cast<int>(low);
                const double inside = (scaled - low) * cellSize;
                toward[axis] = inside < reach ? -1 : (inside > cellSize - reach ? 1 : 0);
            }
            int* head = cells.findOrAdd(cell[0], cell[1], cell[2]);
            int found = -1;
            for (int p = *head; p >= 0 && found < 0; p = points[p].next) {
                if (samePlace(points[p].at, at))
                    found = p;
            }
            if (found < 0) {
                found = static_cast<int>(points.size());
                points.push_back(SPoint{at, *head, found});
                *head = found;
                // Every place near enough, in this cell and in those whose border lies within reach.
                for (int dx = 0; dx <= (toward[0] != 0); ++dx) {
                    for (int dy = 0; dy <= (toward[1] != 0); ++dy) {
                        for (int dz = 0; dz <= (toward[2] != 0); ++dz) {
                            const int* near = cells.find(cell[0] + dx * toward[0], cell[1] + dy * toward[1],
                                                         cell[2] + dz * toward[2]);
                            for (int p = near ? *near : -1; p >= 0; p = points[p].next) {
                                if (p != found && (points[p].at - at).length2() <= reachSquared)
                                    points[root(p)].parent = root(found);
                            }
                        }
                    }
                }
            }
            triangle.corners[k] = found;
            recent[bits & (kRecent - 1)] = found;
        }
    }
    for (STriangle& triangle : triangles) {
        for (int k = 0; k < 3; ++k)
            triangle.corners[k] = root(triangle.corners[k]);
    }
    return true;
}

// Where each triangle comes in the library's walk of the tree: when two triangles meet one edge
// of a third (a fold of three), the last of them in that order sets the edge's angle.
void CSeamMap::rankByTree(btBvhTriangleMeshShape* shape)
{
    rank.assign(triangles.size(), 0);
    CTreeOrder order(firstOfPart, rank);
    const btVector3 far(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    shape->getOptimizedBvh()->reportAabbOverlappingNodex(&order, -far, far);
}

// Every triangle against the triangles that share two welded corners with it, in the library's
// order, its seams stored once.
void CSeamMap::compare()
{
    // The triangles at each welded corner.
    std::vector<int> start(points.size() + 1, 0);
    for (const STriangle& triangle : triangles) {
        const int* c = triangle.corners;
        start[c[0] + 1]++;
        if (c[1] != c[0])
            start[c[1] + 1]++;
        if (c[2] != c[0] && c[2] != c[1])
            start[c[2] + 1]++;
    }
    for (size_t p = 0; p < points.size(); ++p)
        start[p + 1] += start[p];
    std::vector<int> around(start.back());
    std::vector<int> filled(start.begin(), start.end() - 1);
    for (size_t t = 0; t < triangles.size(); ++t) {
        const int* c = triangles[t].corners;
        around[filled[c[0]]++] = static_cast<int>(t);
        if (c[1] != c[0])
            around[filled[c[1]]++] = static_cast<int>(t);
        if (c[2] != c[0] && c[2] != c[1])
            around[filled[c[2]]++] = static_cast<int>(t);
    }

    // The corners of each triangle on their own, -1 for one the library skips: the search reads
    // them for every triangle around every corner, and the whole triangles missed the caches.
    std::vector<SCorners> corners(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k)
            corners[t].at[k] = triangles[t].degenerate ? -1 : triangles[t].corners[k];
    }
    // Each triangle's seams worked out on a few threads, and stored by this one in the triangles'
    // order, as the library stores them, while the others work on.
    std::vector<btTriangleInfo> learnt(triangles.size());
    std::vector<unsigned char> seam(triangles.size(), 0);
    inSlices(
        triangles.size(),
        [&](size_t begin, size_t end) { compareSlice(begin, end, start, around, corners, learnt, seam); },
        [&](size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t) {
                if (seam[t])
                    seams->insert((triangles[t].part << (31 - MAX_NUM_PARTS_IN_BITS)) | triangles[t].index, learnt[t]);
            }
        });
}

// Triangles begin to end against their neighbours: a neighbour shares two welded corners.
void CSeamMap::compareSlice(size_t begin, size_t end, const std::vector<int>& start, const std::vector<int>& around,
                            const std::vector<SCorners>& corners, std::vector<btTriangleInfo>& learnt,
                            std::vector<unsigned char>& seam) const
{
    std::vector<int> neighbours;
    for (size_t a = begin; a < end; ++a) {
        const STriangle& triangle = triangles[a];
        if (triangle.degenerate)
            continue;
        neighbours.clear();
        const int* c = triangle.corners;
        for (int k = 0; k < 3; ++k) {
            if ((k > 0 && c[k] == c[0]) || (k > 1 && c[k] == c[1]))
                continue;
            for (int i = start[c[k]]; i < start[c[k] + 1]; ++i) {
                const int b = around[i];
                if (b == static_cast<int>(a))
                    continue;
                const int* other = corners[b].at;
                // One met around an earlier corner of a's is in the list already.
                bool met = false;
                for (int j = 0; j < k; ++j)
                    met = met || c[j] == other[0] || c[j] == other[1] || c[j] == other[2];
                if (met)
                    continue;
                int shared = 0;
                for (int x = 0; x < 3; ++x)
                    shared += (c[x] == other[0]) + (c[x] == other[1]) + (c[x] == other[2]);
                if (shared >= 2)
                    neighbours.push_back(b);
            }
        }
        std::sort(neighbours.begin(), neighbours.end(), [&](int x, int y) { return rank[x] < rank[y]; });
        bool learns = false;
        for (int b : neighbours)
            learns = compareWith(triangle, triangles[b], learnt[a]) || learns;
        seam[a] = learns;
    }
}

// The library's rule for one pair: when exactly two corners of b lie on a's (within the map's
// threshold), a has a seam (true), and its edge there learns the angle the two triangles make
// about it, whether the seam is convex, and whether b's normal must be turned over to match.
bool CSeamMap::compareWith(const STriangle& a, const STriangle& b, btTriangleInfo& learnt) const
{
    const btVector3* va = a.corner;
    const btVector3* vb = b.corner;
    int shared = 0;
    int onA[3] = {-1, -1, -1};
    int onB[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if ((va[i] - vb[j]).length2() < seams->m_equalVertexThreshold) {
                onA[shared] = i;
                onB[shared] = j;
                if (++shared >= 3)
                    return false;
            }
        }
    }
    if (shared != 2)
        return false;
    // The edge runs V2 to V0, not V0 to V2, or the angle's sign would be wrong.
    if (onA[0] == 0 && onA[1] == 2) {
        std::swap(onA[0], onA[1]);
        std::swap(onB[0], onB[1]);
    }
    btTriangleInfo* info = &learnt;
    const int edgeSum = onA[0] + onA[1];
    const int otherA = 3 - edgeSum;
    const int otherB = 3 - (onB[0] + onB[1]);
    // One corner of a on two of b's: a sliver, with no edge to learn.
    if (edgeSum < 1 || edgeSum > 3 || otherB < 0 || otherB > 2)
        return true;
    btVector3 edge = va[onA[1]] - va[onA[0]];
    const btVector3& normalA = a.normal;
    const btVector3 normalB = normalOf(vb[onB[1]], vb[onB[0]], vb[otherB]);
    edge.normalize();
    // Each triangle's direction away from the edge, within its plane.
    btVector3 acrossA = edge.cross(normalA).normalize();
    if (acrossA.dot(va[otherA] - va[onA[0]]) < 0)
        acrossA *= -1;
    btVector3 acrossB = edge.cross(normalB).normalize();
    if (acrossB.dot(vb[otherB] - vb[onB[0]]) < 0)
        acrossB *= -1;

    // The angle between the two directions away from the edge, measured from a's towards a
    // reference axis, in the library's own steps: a shortcut that gave the same angle to within a
    // rounding already sent a car off differently in a long drive.
    btScalar angle = btScalar(0.), angleCosine = btScalar(1.), angleSine = btScalar(0.);
    bool convex = false;
    btVector3 fold = acrossA.cross(acrossB);
    if (fold.length2() >= seams->m_planarEpsilon) {
        fold.normalize();
        btVector3 reference = fold.cross(acrossA);
        reference.normalize();
        const btScalar sine = acrossB.dot(reference);
        const btScalar cosine = acrossB.dot(acrossA);
        const btScalar opening = btAtan2(sine, cosine);
        convex = normalA.dot(acrossB) < 0.;
        angle = convex ? SIMD_PI - opening : -(SIMD_PI - opening);
        angleCosine = -cosine;
        angleSine = convex ? sine : -sine;
    }

    // Which of a's edges: V0V1 (sum 1), V2V0 (sum 2) or V1V2 (sum 3).
    btScalar* edgeAngle = nullptr;
    int swapFlag = 0, convexFlag = 0;
    switch (edgeSum) {
    case 1:
        edgeAngle = &info->m_edgeV0V1Angle;
        swapFlag = TRI_INFO_V0V1_SWAP_NORMALB;
        convexFlag = TRI_INFO_V0V1_CONVEX;
        break;
    case 2:
        edgeAngle = &info->m_edgeV2V0Angle;
        swapFlag = TRI_INFO_V2V0_SWAP_NORMALB;
        convexFlag = TRI_INFO_V2V0_CONVEX;
        break;
    default: // 3
        edgeAngle = &info->m_edgeV1V2Angle;
        swapFlag = TRI_INFO_V1V2_SWAP_NORMALB;
        convexFlag = TRI_INFO_V1V2_CONVEX;
        break;
    }
    // b's normal as a's turned by the negated angle about the edge taken against a's winding:
    // when it points away from b's own, the contact code turns it over. The library turns it
    // with a quaternion; the sine and cosine are at hand, so the turn is worked out directly.
    const btVector3 axis = -edge;
    const btScalar turnCosine = angleCosine, turnSine = -angleSine;
    const btVector3 turned = normalA * turnCosine + axis.cross(normalA) * turnSine +
                             axis * (axis.dot(normalA) * (btScalar(1.) - turnCosine));
    if (turned.dot(normalB) < 0)
        info->m_flags |= swapFlag;
    *edgeAngle = -angle;
    if (convex)
        info->m_flags |= convexFlag;
    return true;
}
