#include "destruction/DebriManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "destruction/Debri.h"
#include "destruction/Destructable.h"
#include "explosives/ExplosionRigid.h"
#include "game/CampaignManager.h"
#include "game/MoneyManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/fracture/VoronoiFracture.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerPrefKeys.h"
#include "weapons/Weaponry.h"

namespace demolab {

DebriManager* DebriManager::instance = nullptr;

namespace {
template <class T>
void EraseFirst(std::vector<Ref<T>>& list, const T* item) {
    auto it = std::find_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
    if (it != list.end()) list.erase(it);
}

void Write(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

// Quiet time after the last break, with every weapon used, before the finish button shows (scaled s).
constexpr float kLevelDoneQuiet_s = 4.f;

// Where the source cube and the fresh fragment sets sit while templates are built: far above play.
const Vector3 kBuildPosition(0.f, 1000.f, 0.f);
}  // namespace

void DebriManager::Awake() {
    instance = this;
    destructionResolution = PreferenceStore::GetInt(prefkeys::kDebrisPerBlock, defaults::kDebrisPerBlock);
    if (GameObject* b = finishLevelBtn.get()) b->SetActive(false);
}

void DebriManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- registry and admission

int DebriManager::DestructableApprove(Destructable* destr) {
    const float y = destr->transform()->position().y;
    minDestrY = std::min(minDestrY, y);
    maxDestrY = std::max(maxDestrY, y);
    destructableList.emplace_back(destr);
    CheckRgigdsUpdate();
    return static_cast<int>(destructableList.size()) - 1;
}

void DebriManager::RemoveDestructable(Destructable* destr) {
    EraseFirst(destructableList, destr);
    CheckRgigdsUpdate();
    CheckProgressUpdate();
}

int DebriManager::DebriApprove(Debri* debr, bool activated) {
    int index = -1;
    const int count = static_cast<int>(debrisActiveList.size());
    if (count < maxDebris) {
        debrisActiveList.emplace_back(debr);
        index = count;
    } else {
        if (maxDebris < 2) {
            ++admissionStats.refused;
            return -1;
        }
        const bool wasSet = replaceDebri;
        replaceDebri = !replaceDebri;
        if (!wasSet) {
            // Make room: a random moving fragment dissolves and the newcomer takes its place.
            const int r = Random::Range(0, count);
            if (Debri* old = debrisActiveList[static_cast<size_t>(r)].get()) {
                old->listID = -1;
                EraseFirst(debrisList, old);
                old->Dissolve();
            }
            debrisActiveList[static_cast<size_t>(r)] = debr;
            index = r;
            ++admissionStats.replaced;
        } else {
            ++admissionStats.refused;
        }
    }
    const int active = static_cast<int>(debrisActiveList.size());
    if (!freezerStarted && freezeBodies && active > maxDebris / 10) {
        Log::Info("Start freezer on " + std::to_string(active) + " debris");
        StartRoutine(DebrisFreezer());
        KeepFreezing();
    }
    if (index != -1 && !activated) debrisList.emplace_back(debr);
    if (index != -1) ++admissionStats.admitted;
    admissionStats.activeMax = std::max(admissionStats.activeMax, debrisActiveList.size());
    CheckRgigdsUpdate();
    return index;
}

void DebriManager::DeactivateDebri(Debri* debr) {
    EraseFirst(debrisActiveList, debr);
    CheckRgigdsUpdate();
}

void DebriManager::RemoveDebri(Debri* debr) {
    EraseFirst(debrisList, debr);
    EraseFirst(debrisActiveList, debr);
    CheckRgigdsUpdate();
}

void DebriManager::ClearAll() {
    totalDestructables = 0;
    // A combiner half-way through its waits would build meshes for the old level under the new one.
    if (combinerRoutine_.IsRunning()) StopRoutine(combinerRoutine_);
    combinerStarted = false;
    if (recombineRoutine_.IsRunning()) StopRoutine(recombineRoutine_);
    debrisList.clear();
    destructableList.clear();
    debrisActiveList.clear();
    debrisCombinedList.clear();
    debrisFrozenList.clear();
    recombineQueue.clear();
    combinerList.clear();
    supercombinerList.clear();
    CheckRgigdsUpdate();
}

void DebriManager::CheckRgigdsUpdate() {
    if (rigidsAmountWasUpdated) return;
    rigidsAmountWasUpdated = true;
    StartRoutine(UpdateCounters());
}

Routine DebriManager::UpdateCounters() {
    // Many changes within a frame cost one redraw.
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    rigidsAmountWasUpdated = false;
    Write(objectsAmount, "Phys:" + std::to_string(destructableList.size() + debrisActiveList.size()));
    Write(debrisT, "Debris:" + std::to_string(debrisList.size()));
    Write(blocksT, "Blocks:" + std::to_string(destructableList.size()));
    Write(frozT, "Frozen:" + std::to_string(debrisFrozenList.size()));
    Write(combT, "Combined:" + std::to_string(debrisCombinedList.size()));
}

// ---------------------------------------------------------------- templates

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
    destructionResolution = newRes;
    reqDestrutableUpd = true;
    buildRoutine_ = StartRoutine(CreateDemolishedModels());
}

GameObject* DebriManager::BuildTemplate(int index, bool twoMaterials) {
    FractureSettings settings;
    settings.fragmentCount = destructionResolution;
    settings.seed = static_cast<uint32_t>(Random::Range(0, 1000));
    settings.innerFacesOnSecondSlot = twoMaterials;
    std::vector<Fragment> fragments = FractureCube(settings);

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
    for (Transform* ch : root->transform()->children())
        ch->gameObject()->GetComponent<Debri>()->PreInitialize();
    return root;
}

Routine DebriManager::CreateDemolishedModels() {
    for (auto* list : {&demolishedSingleMatTemplatesList, &demolishedTemplatesList}) {
        for (auto& t : *list)
            if (GameObject* go = t.get()) Destroy(go);
        list->clear();
    }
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

void DebriManager::SetDestructables() {
    reqDestrutableUpd = false;
    RemoveDead(destructableList);
    for (const auto& ref : destructableList) {
        Destructable* d = ref.get();
        const bool single = !d->materialType || d->materialType->singleMaterial;
        GameObject* tmpl = single ? GetDemolishedBlockTemplateSingleMat() : GetDemolishedBlockTemplate();
        if (!tmpl) {
            Log::Error("No demolished templates to give the blocks");
            break;
        }
        d->SetDemolishedModel(tmpl);
    }
    totalDestructables = static_cast<int>(destructableList.size());
    CheckProgressUpdate();
    freezeY = (maxDestrY - minDestrY) / 3.75f + 1.f;
}

namespace {
GameObject* PickTemplate(const std::vector<Ref<GameObject>>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].get();
}
}  // namespace

GameObject* DebriManager::GetDemolishedBlockTemplate() const {
    return PickTemplate(demolishedTemplatesList);
}
GameObject* DebriManager::GetDemolishedBlockTemplateSingleMat() const {
    return PickTemplate(demolishedSingleMatTemplatesList);
}

// ---------------------------------------------------------------- freezer

Routine DebriManager::DebrisFreezer() {
    freezerStarted = true;
    const float f = freezeCheckFrequency > 0.f ? freezeCheckFrequency : 5.f;
    co_await WaitForSeconds(2.f / f);
    struct Sample {
        Ref<Debri> debri;
        Vector3 position;
    };
    std::vector<Sample> samples;
    for (int i = static_cast<int>(debrisActiveList.size()) - 1; i >= 0; --i) {
        Debri* d = debrisActiveList[static_cast<size_t>(i)].get();
        if (!d) {
            debrisActiveList.erase(debrisActiveList.begin() + i);
            Log::Info(std::to_string(i) + " null of " + std::to_string(debrisActiveList.size()));
            continue;
        }
        const Vector3 p = d->transform()->position();
        if (p.y < freezeY) samples.push_back({Ref<Debri>(d), p});
    }
    co_await WaitForSeconds(0.9f / f);
    freezerStarted = false;
    for (const Sample& s : samples) {
        Debri* d = s.debri.get();
        if (!d) continue;
        if (glm::length(d->transform()->position() - s.position) < freezeSleepOffset) {
            d->Freeze();
            debrisFrozenList.emplace_back(d);
        }
    }
    if (combineDebris && !combinerStarted &&
        static_cast<int>(debrisFrozenList.size()) > recombineFrozenThreshold + maxMeshCombined)
        combinerRoutine_ = StartRoutine(DebrisCombiner());
}

// ---------------------------------------------------------------- progress

void DebriManager::CheckProgressUpdate() {
    if (progressWasUpdated) return;
    progressWasUpdated = true;
    StartRoutine(updateProgress());
}

Routine DebriManager::updateProgress() {
    // All blocks broken in this frame count once.
    co_await WaitForEndOfFrame();
    progressWasUpdated = false;
    if (totalDestructables == 0) co_return;
    const float p = mapProgress();
    const std::string text = FloatToPrecent(p);
    Write(progressT, text);
    Write(progressT2, text);
    if (MoneyManager* m = MoneyManager::instance) m->UpdateRunEarnings(p);
    CampaignManager* cm = CampaignManager::instance;
    if (cm && cm->playingCampaign) {
        cm->CheckPorgress(p);
        if (Weaponry::instance && Weaponry::instance->AllGunsUsed()) {
            if (levelDoneRoutine_.IsRunning()) StopRoutine(levelDoneRoutine_);
            levelDoneRoutine_ = StartRoutine(LevelDoneTimer());
        }
    }
}

Routine DebriManager::LevelDoneTimer() {
    const size_t intact = destructableList.size();
    co_await WaitForEndOfFrame();
    co_await WaitForSeconds(kLevelDoneQuiet_s);
    // More blocks than before: another level was loaded meanwhile.
    if (destructableList.size() > intact) co_return;
    if (!Weaponry::instance || Weaponry::instance->AllGunsUsed()) {
        FinishLevelButtonSetActive(true);
    } else {
        // A weapon came back (another shot): look again later. This routine's handle is replaced.
        levelDoneRoutine_ = StartRoutine(LevelDoneTimer());
    }
}

void DebriManager::FinishLevel() {
    FinishLevelButtonSetActive(false);
    CampaignManager* cm = CampaignManager::instance;
    Write(progressBestT, "Best:" + FloatToPrecent(cm ? cm->maxProgress() : 0.f));
    if (cm) cm->LevelDone();
}

void DebriManager::FinishLevelButtonSetActive(bool act) {
    if (GameObject* b = finishLevelBtn.get()) b->SetActive(act);
}

float DebriManager::mapProgress() const {
    if (totalDestructables == 0) return 0.f;
    return 1.f - static_cast<float>(destructableList.size()) / static_cast<float>(totalDestructables);
}

std::string DebriManager::FloatToPrecent(float ratio) {
    if (ratio >= 0.995f) return "100%";
    const int whole = static_cast<int>(std::fmod(ratio * 100.f, 100.f));
    const int tenth = static_cast<int>(std::fmod(ratio * 1000.f, 10.f));
    return std::to_string(whole) + "." + std::to_string(tenth) + "%";
}

}  // namespace demolab
