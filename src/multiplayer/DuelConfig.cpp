/*
 * Turns the two duel sliders into one settings text and back. A slider change runs
 * HostUpdatedConfig, which hands the text to the multiplayer manager, and that sends it on only
 * for the host. Text that arrives goes through LoadConfigFromString, which sets the sliders
 * without raising their change, so a received setting is not sent again.
 */
#include "multiplayer/DuelConfig.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "multiplayer/MultiplayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

DuelConfig* DuelConfig::Instance = nullptr;

namespace {
// The settings text carries firepower x10 and blocks x20, so whole slider values survive a
// text field of integers.
constexpr int kFirepowerScale = 10;
constexpr int kBlocksScale = 20;

// Accepts a field only when it is an integer from first to last character: "50" gives 50, while
// "", "5x" and a number too large for int give nullopt.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

void DuelConfig::Awake() {
    Instance = this;
}

void DuelConfig::Start() {
    // The flag keeps a second Start from adding the listeners again, which would send each change
    // twice.
    if (listening_) return;
    listening_ = true;
    for (const Ref<Slider>& s : {firepowerSlider, blocksSlider})
        if (Slider* slider = s.get())
            slider->onValueChanged.AddListener([this](float) { HostUpdatedConfig(); });
}

void DuelConfig::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void DuelConfig::ShowDuelUI() {
    if (GameObject* ui = duelUI.get()) ui->SetActive(true);
}

void DuelConfig::HideDuelUI() {
    if (GameObject* ui = duelUI.get()) ui->SetActive(false);
}

void DuelConfig::SetAvailalbeSliders(bool available) {
    for (const Ref<Slider>& s : {firepowerSlider, blocksSlider})
        if (Slider* slider = s.get()) slider->interactable = available;
}

void DuelConfig::SetFirePower(int val) {
    if (Slider* s = firepowerSlider.get()) s->SetValueWithoutNotify(static_cast<float>(val));
}

void DuelConfig::SetBlocks(int val) {
    if (Slider* s = blocksSlider.get()) s->SetValueWithoutNotify(static_cast<float>(val));
}

std::string DuelConfig::GetCurrentConfig() const {
    const float fire = firepowerSlider ? firepowerSlider->value() : 0.f;
    const float blocks = blocksSlider ? blocksSlider->value() : 0.f;
    return std::to_string(static_cast<int>(fire * kFirepowerScale)) + "/" +
           std::to_string(static_cast<int>(blocks * kBlocksScale));
}

// "50/40" sets firepower to 50 / 10 = 5 and blocks to 40 / 20 = 2; integer division drops any
// remainder. Without a slash the whole text is the firepower field and blocks stay unchanged.
void DuelConfig::LoadConfigFromString(const std::string& confStr) {
    const size_t slash = confStr.find('/');
    const std::string_view all(confStr);
    const std::string_view first = all.substr(0, slash);
    if (std::optional<int> v = ParseInt(first)) SetFirePower(*v / kFirepowerScale);
    if (slash == std::string::npos) return;
    std::string_view second = all.substr(slash + 1);
    // Text after a second slash is ignored.
    second = second.substr(0, second.find('/'));
    if (std::optional<int> v = ParseInt(second)) SetBlocks(*v / kBlocksScale);
}

void DuelConfig::HostUpdatedConfig() {
    if (MultiplayerManager* mm = MultiplayerManager::instance)
        mm->UpdateGameModeConfig_MP(GetCurrentConfig());
}

}  // namespace demolab
