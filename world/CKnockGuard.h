#pragma once
#include <LinearMath/btScalar.h>

class btCollisionWorld;
class btRigidBody;

// What a hard knock may do to a car, held each physics step before the step. The car's weight
// lies low between its wheels, so a knock high on its body (a post of the start gate, the lean of
// the trackside fence, another car) spins it far faster than a real car would turn over, and a
// corner spun into the ground throws it metres up, over the fence. And a car driven head-on into
// a wall that never lifts (the fence) at full speed moves most of a metre a step: the step it
// first meets the wall its nose is already deep in it, and the wall's pushes off the edges it has
// passed send it down under the lean, into the ground and on into the wall.
class CKnockGuard {
public:
    // A car closing on such a wall faster than it could stop there within the step is slowed,
    // level and square to the wall's face, to just reach it: it meets the face, not the inside.
    static void holdBack(btCollisionWorld* world, btRigidBody* car, btScalar step);
    // A car never spins faster than a racing car that overturns or spins out does.
    static void calmSpin(btRigidBody* car);
};
