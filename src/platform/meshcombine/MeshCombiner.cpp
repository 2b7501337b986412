/*
 * Bakes the mesh renderers found below a list of parent objects into one mesh, grouping triangles
 * by material, and disables the originals. Each Combine gathers the members afresh, releases those
 * that left, rebuilds the geometry in the output object's local space and hides what it used. A
 * process-wide table records which combiner hid which renderer. Both a later Combine and OnDestroy
 * consult it before showing anything, so several combiners can hand members to one another.
 */
#include "platform/meshcombine/MeshCombiner.h"

#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {
// Which combiner hid which renderer. A member moved from one combiner to another changes owner,
// so the first one going away never shows a renderer the second one draws.
struct Owner {
    Ref<MeshRenderer> renderer;  // guards against a new renderer at a freed address
    Ref<MeshCombiner> combiner;
};
// Built on first use and shared by all combiners. The key is a bare address, so a lookup must also
// compare the stored Ref, as HiddenBy does.
std::unordered_map<const MeshRenderer*, Owner>& Owners() {
    static std::unordered_map<const MeshRenderer*, Owner> owners;
    return owners;
}

// Strictly below: a parent is not under itself, though it may be under another listed parent. This
// matches Combine, which skips a renderer sitting on the parent object.
bool UnderAny(const Transform* t, const std::vector<Ref<GameObject>>& parents) {
    for (const Ref<GameObject>& p : parents)
        if (GameObject* go = p.get())
            if (t != go->transform() && t->IsChildOf(go->transform())) return true;
    return false;
}

struct Bucket {
    // Points into a member's sharedMaterials instead of holding a reference, so that list must
    // stay unchanged until the bucket is copied to the output.
    const MaterialPtr* material = nullptr;
    std::vector<uint32_t> indices;
    bool castShadows = false, receiveShadows = false;
};
}  // namespace

MeshCombiner* MeshCombiner::HiddenBy(const MeshRenderer* r) {
    auto& owners = Owners();
    auto it = owners.find(r);
    if (it == owners.end()) return nullptr;
    // The renderer this entry was made for is gone and another now lives at its address, so the
    // stale entry is dropped and the new one counts as not hidden.
    if (it->second.renderer.get() != r) {
        owners.erase(it);
        return nullptr;
    }
    return it->second.combiner.get();
}

void MeshCombiner::Hide(MeshRenderer* r) {
    // Overwrites an earlier combiner's entry, which is how ownership passes to this one.
    Owners()[r] = Owner{Ref<MeshRenderer>(r), Ref<MeshCombiner>(this)};
    r->set_enabled(false);
}

// Callers first check that HiddenBy(r) is this combiner; otherwise a renderer that another one
// draws would appear twice.
void MeshCombiner::Show(MeshRenderer* r) {
    Owners().erase(r);
    r->set_enabled(true);
}

void MeshCombiner::Combine() {
    // Members found now: enabled renderers, or ones hidden by a combiner (this or another).
    std::vector<MeshRenderer*> members;
    for (const Ref<GameObject>& p : parents) {
        GameObject* go = p.get();
        if (!go) continue;
        for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>()) {
            if (r->gameObject() == go) continue;
            // A renderer disabled by anything but a combiner stays out. One that a combiner hid
            // must count, or a second Combine would lose all its members.
            if (!r->enabled() && !HiddenBy(r)) continue;
            auto* mf = r->GetComponent<MeshFilter>();
            // Refusing an empty material list here also keeps size() - 1 from wrapping below.
            if (!mf || !mf->mesh || mf->mesh->positions.empty() || r->sharedMaterials.empty()) continue;
            members.push_back(r);
        }
    }
    // Ones this combiner hid that left the parents are shown again.
    for (const Ref<MeshRenderer>& ref : hidden_)
        if (MeshRenderer* r = ref.get())
            if (HiddenBy(r) == this && !UnderAny(r->transform(), parents)) Show(r);
    hidden_.clear();

    GameObject* out = output_.get();
    if (!out) {
        out = GameObject::Create("CombinedMesh", transform());
        out->AddComponent<MeshFilter>();
        out->AddComponent<MeshRenderer>();
        output_ = out;
    }
    // Vertices go from member space through world space into the output's space, so drawing with
    // the output's transform puts them back in place.
    const Matrix4 toLocal = out->transform()->worldToLocalMatrix();

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Combined";
    std::vector<Bucket> buckets;
    std::unordered_map<const Material*, size_t> bucketOf;
    for (MeshRenderer* r : members) {
        const Mesh& src = *r->GetComponent<MeshFilter>()->mesh;
        const Matrix4 m = toLocal * r->transform()->localToWorldMatrix();
        // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1,
        // 1), normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched edge
        // (2, -1, 0).
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        // Offset for this member's indices: after a first mesh of 24 vertices, index 5 of the
        // second becomes 29.
        const auto base = static_cast<uint32_t>(mesh->positions.size());
        const size_t n = src.positions.size();
        for (size_t i = 0; i < n; ++i) {
            mesh->positions.push_back(Vector3(m * Vector4(src.positions[i], 1.f)));
            const Vector3 nn = i < src.normals.size() ? src.normals[i] : Vector3(0, 1, 0);
            const Vector3 tn = nm * nn;
            const float len = glm::length(tn);
            mesh->normals.push_back(len > 0.f ? tn / len : Vector3(0, 1, 0));
            mesh->uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vector2(0.f));
        }
        for (size_t s = 0; s < src.submeshes.size(); ++s) {
            // Sub-meshes beyond the material list use the last material: three sub-meshes with two
            // materials take slots 0, 1, 1.
            const size_t slot = std::min(s, r->sharedMaterials.size() - 1);
            const MaterialPtr& mat = r->sharedMaterials[slot];
            if (!mat) continue;
            // Offers the index a new bucket would get; a material seen before keeps its existing
            // one.
            auto [it, fresh] = bucketOf.try_emplace(mat.get(), buckets.size());
            if (fresh) buckets.push_back({&mat, {}, false, false});
            Bucket& b = buckets[it->second];
            b.castShadows |= r->castShadows;
            b.receiveShadows |= r->receiveShadows;
            for (uint32_t k : src.submeshes[s])
                if (k < n) b.indices.push_back(base + k);
        }
        Hide(r);
        hidden_.emplace_back(r);
    }
    auto* renderer = out->GetComponent<MeshRenderer>();
    renderer->sharedMaterials.clear();
    bool cast = false, receive = false;
    for (Bucket& b : buckets) {
        // Sub-mesh and material are appended together, so the same index refers to both.
        mesh->submeshes.push_back(std::move(b.indices));
        renderer->sharedMaterials.push_back(*b.material);
        cast |= b.castShadows;
        receive |= b.receiveShadows;
    }
    renderer->castShadows = cast;
    renderer->receiveShadows = receive;
    mesh->RecalculateBounds();
    out->GetComponent<MeshFilter>()->mesh = members.empty() ? nullptr : MeshPtr(std::move(mesh));
    combinedRenderers_ = static_cast<int>(members.size());
    combinedMaterials_ = static_cast<int>(buckets.size());
}

// A renderer since taken over by another combiner fails the owner check and stays hidden.
void MeshCombiner::OnDestroy() {
    for (const Ref<MeshRenderer>& ref : hidden_)
        if (MeshRenderer* r = ref.get())
            if (HiddenBy(r) == this) Show(r);
    hidden_.clear();
}

}  // namespace demolab
