#pragma once
// Implemented by components that want to be told when a fire's front touches them.
namespace demolab {

class GameObject;

class IInteractWithFire {
  public:
    virtual ~IInteractWithFire() = default;
    // burningObject: the scene object of the burning flammable object.
    virtual void OnCollisionWithFire(GameObject* burningObject) = 0;
};

}  // namespace demolab
