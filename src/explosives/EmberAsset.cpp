/*
 * Copies one ember look onto a particle system, replacing the settings it had and leaving the
 * asset unchanged for further systems.
 */
#include "explosives/EmberAsset.h"

namespace demolab {

void EmberAsset::ApplyTo(ParticleSystem& ps) const {
    ps.texture = texture;
    ps.colorOverLifetime = colorOverLifetime;
    ps.startLifetime = startLifetime;
    ps.startSpeed = startSpeed;
    ps.startSize = startSize;
    ps.gravityModifier = gravityModifier;
    ps.drag = drag;
    ps.noiseStrength = noiseStrength;
    ps.stretch = stretch;
}

}  // namespace demolab
