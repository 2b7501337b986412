/*
 * Looks for a Debri through the entering collider and makes it vanish; a null collider is skipped.
 */
#include "destruction/MapEnd.h"

#include "destruction/Debri.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace demolab {

void MapEnd::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (Debri* d = other->GetComponent<Debri>()) d->Vanish();
}

}  // namespace demolab
