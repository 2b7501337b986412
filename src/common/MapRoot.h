#pragma once
// Where everything a blast creates is placed: under the current map's root, so recreating the
// level removes it.
namespace demolab {

class Transform;

Transform* BlastParent();

}  // namespace demolab
