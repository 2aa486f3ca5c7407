#pragma once
#include <irrlicht.h>
#include <string>
#include <vector>

class CGameEngine;
class CPhysicsBody;
class btCollisionObject;
struct SEntityDesc;

// A piece of the track or its scenery: a mesh node with its textures and material, and the
// physics body that puts it into the world. A "Triplanar" object is the drivable ground; anything
// else (the fence, the gates, the flag posts, the scenery) stands off it, and standsOffGround says
// so to the race.
// An object without a mesh or body is not built at all (id -1, nothing in the scene or world), but
// keeps its description so that children can still inherit from it.
class CStaticObjectEntity {
public:
    // mapping is 1 for "Triplanar", else 0. The object owns body from here on, built or not.
    CStaticObjectEntity(int id, std::string name, std::string displayName, std::string mesh,
                        irr::core::vector3df position, irr::core::vector3df rotation,
                        irr::core::vector3df scale, irr::core::vector3df offset, bool transparent,
                        int mapping, std::vector<std::string> textures, CPhysicsBody* body,
                        CGameEngine* engine);
    virtual ~CStaticObjectEntity();

    // -1 when construction failed.
    virtual int getId();
    virtual std::string getName();
    virtual std::string getDisplayName();
    virtual irr::scene::IMeshSceneNode* getNode();
    virtual irr::scene::IMesh* getMesh();
    virtual CPhysicsBody* getPhysicsBody();
    // Once per race frame: a moving body carries the node along (raised by the offset's Y).
    virtual void update();
    virtual SEntityDesc* getDesc();

    // The body is a static object off the drivable ground: the player's car gets no drive on it,
    // and the track's corridor ends at it. Told by its friction, which only these objects have.
    static bool standsOffGround(const btCollisionObject* body);

private:
    void build(const std::string& meshPath, const irr::core::vector3df& position,
               const irr::core::vector3df& rotation, const irr::core::vector3df& scale,
               bool transparent, int mapping, const std::vector<std::string>& texturePaths);
    void releaseOwnTextures();

    int id;
    std::string name;
    std::string displayName;
    irr::scene::IMesh* mesh;
    irr::scene::IMeshSceneNode* node;
    irr::core::vector3df offset;
    std::vector<irr::video::ITexture*> textures;
    CPhysicsBody* physicsBody;
    SEntityDesc* desc;
    CGameEngine* engine;
};
