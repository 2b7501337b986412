// The debris manager's pre-fractured templates: five two-material and five single-material
// fragment sets built one per frame, and their assignment to the level's blocks.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "destruction/BlockShape.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/fracture/VoronoiFracture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {
// Where the source cube and the fresh fragment sets sit while templates are built: far above play.
const Vector3 kBuildPosition(0.f, 1000.f, 0.f);
// Work of one frame arming a level's blocks: half a 60 Hz frame, as the level's copying takes;
// and at least a twentieth of them a frame, so a slow machine still arms a level within a third
// of a second (a scripted break soon after the start finds them armed).
constexpr std::chrono::microseconds kArmBudget(8000);
constexpr size_t kMaxArmFrames = 20;

GameObject* PickTemplate(const std::vector<Ref<GameObject>>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].get();
}
}  // namespace

void DebriManager::SetNewDestructionResolution(int newRes) {
    if (newRes < 1) {
        Log::Warning("Destruction resolution " + std::to_string(newRes) + " is not positive; using 1");
        newRes = 1;
    }
    if (newRes > kMaxFragmentCount) {
        Log::Warning("Destruction resolution " + std::to_string(newRes) + " is above " +
                     std::to_string(kMaxFragmentCount) + "; using " + std::to_string(kMaxFragmentCount));
        newRes = kMaxFragmentCount;
    }
    if (buildRoutine_.IsRunning()) StopRoutine(buildRoutine_);
    StopArming();  // the build's end arms every block anew with the new sets
    destructionResolution = newRes;
    reqDestrutableUpd = true;
    buildRoutine_ = StartRoutine(CreateDemolishedModels());
}

GameObject* DebriManager::BuildTemplate(int index, bool twoMaterials, const std::vector<FracturePlane>* cuts,
                                        float volume) {
    FractureSettings settings;
    settings.fragmentCount = destructionResolution;
    settings.seed = static_cast<uint32_t>(Random::Range(0, 1000));
    settings.innerFacesOnSecondSlot = twoMaterials;
    std::vector<Fragment> fragments = FractureCube(settings, cuts ? *cuts : FractureCuts{});

    // Built inactive: nothing of a template ever simulates or draws.
    GameObject* root = GameObject::Create("DemolishedTemplate" + std::to_string(index), transform());
    root->SetActive(false);
    root->transform()->SetPosition(kBuildPosition);
    const std::vector<MaterialPtr> materials =
        twoMaterials ? std::vector<MaterialPtr>{innerMat, emptyMat2} : std::vector<MaterialPtr>{innerMat};
    for (size_t i = 0; i < fragments.size(); ++i) {
        Fragment& f = fragments[i];
        GameObject* go = GameObject::Create("Fragment" + std::to_string(i), root->transform());
        go->transform()->SetLocalPosition(f.center);
        MeshPtr mesh = std::move(f.mesh);
        go->AddComponent<MeshFilter>()->mesh = mesh;
        go->AddComponent<MeshRenderer>()->sharedMaterials = materials;
        auto* mc = go->AddComponent<MeshCollider>();
        mc->set_sharedMesh(mesh);
        mc->set_hullPoints(std::make_shared<const std::vector<Vector3>>(std::move(f.hullPoints)));
    }
    for (Transform* ch : root->transform()->children()) {
        ch->gameObject()->AddComponent<Debri>();
        ch->gameObject()->AddComponent<ExplosionRigid>();
    }
    for (Transform* ch : root->transform()->children()) {
        ch->gameObject()->GetComponent<Debri>()->PreInitialize();
        if (volume != 1.f)
            if (Rigidbody* rb = ch->gameObject()->GetComponent<Rigidbody>())
                rb->set_mass(rb->mass() * volume);
    }
    return root;
}

Routine DebriManager::CreateDemolishedModels() {
    for (auto* list : {&demolishedSingleMatTemplatesList, &demolishedTemplatesList}) {
        for (auto& t : *list)
            if (GameObject* go = t.get()) Destroy(go);
        list->clear();
    }
    DestroyShapeTemplates();
    if (GameObject* old = sourceCube_.get()) Destroy(old);
    GameObject* cube = GameObject::Create("DemolishedSource", transform());
    cube->SetActive(false);
    cube->transform()->SetPosition(kBuildPosition);
    cube->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
    cube->AddComponent<MeshRenderer>()->sharedMaterials = {innerMat};
    sourceCube_ = cube;

    for (int i = 0; i < 10; ++i) {
        const bool twoMaterials = i < 5;
        GameObject* root = BuildTemplate(i, twoMaterials);
        (twoMaterials ? demolishedTemplatesList : demolishedSingleMatTemplatesList).emplace_back(root);
        co_await NextFrame();
    }
    demolishedCreated = true;
    if (GameObject* src = sourceCube_.get()) Destroy(src);
    if (reqDestrutableUpd) SetDestructables();
}

void DebriManager::RequiresDestructableUpdate() {
    // While a rebuild runs the template lists are (partly) empty: the build's end does it.
    if (demolishedCreated && !buildRoutine_.IsRunning())
        SetDestructables();
    else
        reqDestrutableUpd = true;
}

void DebriManager::StopArming() {
    if (armRoutine_.IsRunning()) StopRoutine(armRoutine_);
    armQueue_.clear();
    armNext_ = 0;
}

void DebriManager::SetDestructables() {
    StopArming();
    reqDestrutableUpd = false;
    RemoveDead(destructableList);
    totalDestructables = static_cast<int>(destructableList.size());
    CheckProgressUpdate();
    freezeY = (maxDestrY - minDestrY) / 3.75f + 1.f;
    // A large level's blocks are armed over a few frames (a copy of a fragment set each); a small
    // one is armed before this returns. Until the last is armed the assignment counts as pending.
    armQueue_ = destructableList;
    armNext_ = 0;
    if (!ArmBlocks()) {
        reqDestrutableUpd = true;
        armRoutine_ = StartRoutine(ArmRemaining());
    }
}

bool DebriManager::ArmBlocks() {
    const auto began = std::chrono::steady_clock::now();
    const size_t least = armNext_ + (armQueue_.size() + kMaxArmFrames - 1) / kMaxArmFrames;
    while (armNext_ < armQueue_.size()) {
        Destructable* d = armQueue_[armNext_++].get();
        if (!d) continue;  // gone since the assignment began
        const bool single = !d->materialType || d->materialType->singleMaterial;
        const BlockShape* shape = d->GetComponent<BlockShape>();
        GameObject* tmpl = shape    ? GetShapeTemplate(*shape, single)
                           : single ? GetDemolishedBlockTemplateSingleMat()
                                    : GetDemolishedBlockTemplate();
        if (!tmpl) {
            Log::Error("No demolished templates to give the blocks");
            break;
        }
        d->SetDemolishedModel(tmpl);
        if (armNext_ >= least && std::chrono::steady_clock::now() - began > kArmBudget)
            return armNext_ >= armQueue_.size();
    }
    armQueue_.clear();
    return true;
}

void DebriManager::FinishArming() {
    if (armQueue_.empty()) return;
    if (armRoutine_.IsRunning()) StopRoutine(armRoutine_);
    while (!ArmBlocks()) {
    }
    reqDestrutableUpd = false;
}

Routine DebriManager::ArmRemaining() {
    do co_await NextFrame();
    while (!ArmBlocks());
    reqDestrutableUpd = false;
}

GameObject* DebriManager::GetDemolishedBlockTemplate() const {
    return PickTemplate(demolishedTemplatesList);
}
GameObject* DebriManager::GetDemolishedBlockTemplateSingleMat() const {
    return PickTemplate(demolishedSingleMatTemplatesList);
}

}  // namespace demolab
