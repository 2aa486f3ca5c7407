// The ground's seams: our generator must teach the mesh shape the same seams, angles and flags as
// the physics library's own generator, or a car would be turned differently on the seams it
// crosses. Compared entry for entry on a small bumpy ground made for the cases and on every
// mission's ground.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CGameEngine.h"
#include "PhysicsFixtures.h"
#include "support/TestSupport.h"
#include "world/CMeshShape.h"

using namespace irr;

namespace {

// What a comparison met, so a test can tell its fixture reaches every kind of seam.
struct SSeamCounts {
    int entries = 0;
    int convex = 0;
    int concave = 0;
    int turned = 0; // triangles with a neighbour's normal turned over (none on a ground of ours)
};

SSeamCounts expectLibrarySeams(btStridingMeshInterface* mesh, const std::string& what)
{
    SCOPED_TRACE(what);
    btBvhTriangleMeshShape library(mesh, true, true);
    btTriangleInfoMap librarySeams;
    btGenerateInternalEdgeInfo(&library, &librarySeams);

    CMeshShape ours(mesh);
    btCollisionObject body;
    body.setCollisionShape(&ours);
    ours.smoothSeams(&body);
    const btTriangleInfoMap* seams = ours.getTriangleInfoMap();
    SSeamCounts counts;
    if (!seams) {
        ADD_FAILURE() << "no seams learnt";
        return counts;
    }
    EXPECT_EQ(seams->m_equalVertexThreshold, librarySeams.m_equalVertexThreshold);
    EXPECT_EQ(seams->m_planarEpsilon, librarySeams.m_planarEpsilon);
    EXPECT_EQ(seams->size(), librarySeams.size());
    int mismatches = 0;
    for (int i = 0; i < librarySeams.size(); ++i) {
        const int hash = librarySeams.getKeyAtIndex(i).getUid1();
        const btTriangleInfo& expected = *librarySeams.getAtIndex(i);
        const btTriangleInfo* found = seams->find(hash);
        const bool same = found && found->m_flags == expected.m_flags &&
                          std::fabs(found->m_edgeV0V1Angle - expected.m_edgeV0V1Angle) <= 1e-4 &&
                          std::fabs(found->m_edgeV1V2Angle - expected.m_edgeV1V2Angle) <= 1e-4 &&
                          std::fabs(found->m_edgeV2V0Angle - expected.m_edgeV2V0Angle) <= 1e-4;
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << "triangle " << (hash & ((1 << (31 - MAX_NUM_PARTS_IN_BITS)) - 1)) << " of part "
                          << (hash >> (31 - MAX_NUM_PARTS_IN_BITS)) << ": flags " << expected.m_flags
                          << " angles " << expected.m_edgeV0V1Angle << " " << expected.m_edgeV1V2Angle << " "
                          << expected.m_edgeV2V0Angle << ", ours "
                          << (found ? std::to_string(found->m_flags) + " angles " +
                                          std::to_string(found->m_edgeV0V1Angle) + " " +
                                          std::to_string(found->m_edgeV1V2Angle) + " " +
                                          std::to_string(found->m_edgeV2V0Angle)
                                    : std::string("missing"));
        }
        counts.entries++;
        counts.convex += (expected.m_flags & (TRI_INFO_V0V1_CONVEX | TRI_INFO_V1V2_CONVEX | TRI_INFO_V2V0_CONVEX)) != 0;
        for (btScalar angle : {expected.m_edgeV0V1Angle, expected.m_edgeV1V2Angle, expected.m_edgeV2V0Angle})
            counts.concave += angle < btScalar(-0.01);
        counts.turned += (expected.m_flags & (TRI_INFO_V0V1_SWAP_NORMALB | TRI_INFO_V1V2_SWAP_NORMALB |
                                              TRI_INFO_V2V0_SWAP_NORMALB)) != 0;
    }
    EXPECT_EQ(mismatches, 0) << "of " << librarySeams.size() << " triangles";
    return counts;
}

// A bumpy ground of two parts side by side, each with its own corners (those on the line between
// them twice, once a part, and not quite in the same place), with a ridge and a valley across it, a few triangles wound the other
// way, the second part on 16-bit indices, and a fin standing on one seam (three triangles on one
// edge).
struct SBumpyGround {
    static constexpr int kColumns = 18, kRows = 12;
    static constexpr float kPitch = 1.5f;

    SBumpyGround()
    {
        addPart(0, kColumns / 2, false);
        addPart(kColumns / 2, kColumns, true);
        for (int p = 0; p < 2; ++p) {
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>((p ? shortIndices.size() : wideIndices.size()) / 3);
            part.m_triangleIndexBase = p ? reinterpret_cast<const unsigned char*>(shortIndices.data())
                                         : reinterpret_cast<const unsigned char*>(wideIndices.data());
            part.m_triangleIndexStride = p ? 3 * sizeof(unsigned short) : 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(vertices[p].size() / 3);
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices[p].data());
            part.m_vertexStride = 3 * sizeof(float);
            part.m_indexType = p ? PHY_SHORT : PHY_INTEGER;
            mesh.addIndexedMesh(part, part.m_indexType);
        }
    }

    static float height(int column, int row)
    {
        const float bumps = 0.25f * std::sin(column * 1.3f) * std::cos(row * 0.9f);
        const float ridge = column == 4 ? 1.6f : (column == 3 || column == 5 ? 0.6f : 0.f);
        const float valley = row == 6 ? -1.2f : 0.f;
        return bumps + ridge + valley;
    }

    void addPart(int first, int last, bool narrow)
    {
        std::vector<float>& corners = vertices[narrow ? 1 : 0];
        for (int column = first; column <= last; ++column) {
            for (int row = 0; row <= kRows; ++row) {
                // The second part's copies of the corners on the line between the parts lie a
                // little off the first part's, but within the library's threshold of 0.1 mm.
                const float off = narrow && column == first ? (row % 2 ? 4e-5f : -3e-5f) : 0.f;
                corners.push_back(column * kPitch + off);
                corners.push_back(height(column, row) - off);
                corners.push_back(row * kPitch);
            }
        }
        auto at = [&](int column, int row) { return (column - first) * (kRows + 1) + row; };
        int count = 0;
        auto add = [&](int a, int b, int c) {
            // Every seventh triangle wound the other way round.
            if (++count % 7 == 0)
                std::swap(b, c);
            for (int index : {a, b, c}) {
                if (narrow)
                    shortIndices.push_back(static_cast<unsigned short>(index));
                else
                    wideIndices.push_back(index);
            }
        };
        for (int column = first; column < last; ++column) {
            for (int row = 0; row < kRows; ++row) {
                const int a = at(column, row), b = at(column + 1, row), c = at(column + 1, row + 1),
                          d = at(column, row + 1);
                if ((column + row) % 2) {
                    add(a, c, b);
                    add(a, d, c);
                } else {
                    add(a, d, b);
                    add(b, d, c);
                }
            }
        }
        if (narrow) {
            // The fin: on the edge between two of this part's triangles.
            const int column = first + 2, row = 4;
            corners.push_back(column * kPitch + 0.5f * kPitch);
            corners.push_back(height(column, row) + 2.f);
            corners.push_back(row * kPitch + 0.5f * kPitch);
            add(at(column, row), at(column + 1, row + 1), static_cast<int>(corners.size() / 3) - 1);
        }
    }

    std::vector<float> vertices[2];
    std::vector<int> wideIndices;
    std::vector<unsigned short> shortIndices;
    btTriangleIndexVertexArray mesh;
};

TEST(SeamMap, BumpyGroundOfTwoPartsLearnsTheLibrarysSeams)
{
    SBumpyGround ground;
    const SSeamCounts counts = expectLibrarySeams(&ground.mesh, "the bumpy ground");
    printf("bumpy ground: %d triangles with seams, %d convex, %d concave edges, %d turned over\n",
           counts.entries, counts.convex, counts.concave, counts.turned);
    // Every triangle has a seam, and every kind of seam is met.
    EXPECT_EQ(counts.entries, 2 * SBumpyGround::kColumns * SBumpyGround::kRows + 1);
    EXPECT_GT(counts.convex, 20);
    EXPECT_GT(counts.concave, 20);

    // Scaled, the corners the library compares move apart and the angles change. (A new mesh:
    // the shapes leave their bounds with the mesh they are built on.)
    SBumpyGround scaled;
    scaled.mesh.setScaling(btVector3(2.f, 0.5f, 1.f));
    expectLibrarySeams(&scaled.mesh, "the bumpy ground, scaled");

    // Stretched so that the line between the parts, with its two copies of each corner a little
    // apart, runs on a border of the cells our generator welds corners in (1/128 m, their borders
    // half a cell off round numbers): the copies lie in two cells and must still be welded.
    SBumpyGround onBorder;
    const float line = SBumpyGround::kColumns / 2 * SBumpyGround::kPitch;
    onBorder.mesh.setScaling(btVector3((line + 1.f / 256.f) / line, 1.f, 1.f));
    expectLibrarySeams(&onBorder.mesh, "the bumpy ground, its parts' line on a border of the cells");
}

TEST(SeamMap, EveryMissionGroundLearnsTheLibrarysSeams)
{
    testsupport::CNullEngine engine;
    testsupport::CWorkingDir cwd{SANDVOLT_RUN_DIR};
    std::vector<std::string> grounds;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data/tracks")) {
        const std::string path = entry.path().string();
        if (entry.path().extension() == ".b3d" && path.find("ground") != std::string::npos)
            grounds.push_back(path);
    }
    ASSERT_EQ(grounds.size(), 8u);
    for (const std::string& path : grounds) {
        std::unique_ptr<btTriangleMesh> triangles = physicstest::meshTriangles(engine.get(), path);
        ASSERT_NE(triangles, nullptr) << path;
        const SSeamCounts counts = expectLibrarySeams(triangles.get(), path);
        printf("%s: %d triangles, %d with seams, %d convex, %d concave edges, %d turned over\n", path.c_str(),
               triangles->getNumTriangles(), counts.entries, counts.convex, counts.concave, counts.turned);
        EXPECT_GT(counts.entries, triangles->getNumTriangles() / 2) << path;
    }
}

} // namespace
