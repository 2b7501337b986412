/*
 * Assembles the map editor's part of the scene: the Builder on its own root, the tool panel, and
 * the buttons that enter the editor or return to it. AddBuilderScene creates the Builder before
 * the panel, because BuildPanel stores the pictures and captions it makes in the Builder's fields.
 * Presses reach the Builder through its static instance at the moment of the press, and do nothing
 * while there is none. The panel and the buttons are made only where the objects they hang on
 * exist.
 */
#include "scene/BuilderScene.h"

#include <string>

#include "builder/Builder.h"
#include "game/CampaignManager.h"
#include "game/LevelContent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "scene/SceneWidgets.h"

namespace demolab {

using namespace ui;

namespace {

template <typename Fn>
void OnBuilder(Fn fn) {
    if (Builder* b = Builder::instance) fn(*b);
}

// The lambda captures nothing, so it converts to the plain function pointer that Tool::op holds as
// well as serving as a button handler.
#define BUILDER_CALL(op) [] { OnBuilder([](Builder& b) { b.op(); }); }

// Pictures, slot and edit buttons down the left edge; play and back bottom right. Sized so the
// whole panel fits an 800x480 window beside the crosshair.
GameObject* BuildPanel(Transform* controls, Builder& b) {
    GameObject* panel = Widget("BuilderPanel", controls, Fill());
    Transform* p = panel->transform();

    GameObject* left = Widget("BuilderTools", p, At({0.f, 0.5f}, {95, 0}, {180, 440}));
    Panel(left, kPanelColor);
    Transform* l = left->transform();
    // Row centres are 44 apart, measured from the middle of the panel: row 0 is at 195 and row 8
    // at -157, inside the panel's half height of 220.
    auto row = [](int i) { return Vector2{0.f, 195.f - 44.f * static_cast<float>(i)}; };
    // The image and label are references to Builder fields, filled in here. The handlers are auto
    // because every lambda has a type of its own.
    auto picker = [&](const char* name, int i, Ref<Image>& img, Ref<Text>& label, auto prev, auto next) {
        // A picker is 64 high and so needs two rows, which is why the calls use rows 0 and 2: the
        // first covers 151 to 215, the second 63 to 127.
        GameObject* cell = Widget(name, l, At({0.5f, 0.5f}, row(i) + Vector2{0.f, -12.f}, {170, 64}));
        MakeButton((std::string(name) + "Prev").c_str(), cell->transform(),
                   At({0.f, 0.5f}, {20, 0}, {36, 40}), "<", prev);
        MakeButton((std::string(name) + "Next").c_str(), cell->transform(),
                   At({1.f, 0.5f}, {-20, 0}, {36, 40}), ">", next);
        GameObject* pic = Widget((std::string(name) + "Picture").c_str(), cell->transform(),
                                 At({0.5f, 0.5f}, {0, 8}, {44, 44}));
        img = Panel(pic, Color{1, 1, 1, 1}, false);
        label = Label((std::string(name) + "Name").c_str(), cell->transform(),
                      At({0.5f, 0.f}, {0, 2}, {96, 18}), "", 14.f);
    };
    picker("Shape", 0, b.curBlockImg, b.curBlockT, BUILDER_CALL(PreviusObjectType),
           BUILDER_CALL(NextObjectType));
    picker("Material", 2, b.curMaterialImg, b.curMaterialT, BUILDER_CALL(PreviusMaterialType),
           BUILDER_CALL(NextMaterialType));

    GameObject* slot = Widget("Slot", l, At({0.5f, 0.5f}, row(4) + Vector2{0.f, 4.f}, {170, 40}));
    MakeButton("SlotPrev", slot->transform(), At({0.f, 0.5f}, {20, 0}, {36, 36}), "<",
               BUILDER_CALL(PreviusSaveSlot));
    MakeButton("SlotNext", slot->transform(), At({1.f, 0.5f}, {-20, 0}, {36, 36}), ">",
               BUILDER_CALL(NextSaveSlot));
    Label("SlotCaption", slot->transform(), At({0.5f, 0.5f}, {-16, 0}, {60, 30}), "SLOT", 16.f);
    b.curMapT = Label("SlotNumber", slot->transform(), At({0.5f, 0.5f}, {24, 0}, {36, 30}), "1", 20.f);

    struct Tool {
        const char* name;
        const char* caption;
        void (*op)();
    };
    const Tool tools[] = {
        {"PlaceButton", "PLACE", BUILDER_CALL(PlaceObject)},
        {"DeleteButton", "DELETE", BUILDER_CALL(DeleteObject)},
        {"UndoButton", "UNDO", BUILDER_CALL(BackLastChange)},
        {"RedoButton", "REDO", BUILDER_CALL(ForwardChange)},
    };
    for (int i = 0; i < 4; ++i) {
        // Two columns, filled row by row: DELETE (i = 1) goes right in row 5, UNDO (i = 2) left in
        // row 6.
        const float x = i % 2 ? 42.f : -42.f;
        const float y = row(5 + i / 2).y - 4.f;
        MakeButton(tools[i].name, l, At({0.5f, 0.5f}, {x, y}, {80, 38}), tools[i].caption, tools[i].op, 16.f);
    }
    // SAVE, and the share code: COPY to the clipboard, PASTE from it.
    const Tool codes[] = {
        {"SaveButton", "SAVE", BUILDER_CALL(SaveMap)},
        {"CopyButton", "COPY", BUILDER_CALL(CopyMap)},
        {"PasteButton", "PASTE", BUILDER_CALL(PasteFromClipboard)},
    };
    // Three 52-wide buttons centred at -56, 0 and 56 leave gaps of 4 and span 164, the width of
    // BACK below them.
    for (int i = 0; i < 3; ++i)
        MakeButton(codes[i].name, l,
                   At({0.5f, 0.5f}, {-56.f + 56.f * static_cast<float>(i), row(7).y - 8.f}, {52, 38}),
                   codes[i].caption, codes[i].op, 14.f);
    MakeButton("BuilderBackButton", l, At({0.5f, 0.5f}, {0, row(8).y - 12.f}, {164, 38}), "BACK",
               BUILDER_CALL(StopBuilder), 16.f);

    // Placed on the full-screen panel, not the tool column, so it sits in the far corner yet hides
    // together with the tools.
    MakeButton("BuilderPlayButton", p, At({1.f, 0.f}, {-90, 40}, {150, 50}), "PLAY",
               BUILDER_CALL(StartPlaying), 22.f);
    return panel;
}

}  // namespace

GameObject* AddBuilderScene(const LevelContent* content, GameObject* interface, GameObject* levelView) {
    if (!content || !interface) return nullptr;
    GameObject* root = GameObject::Create("Builder");
    // Put to sleep before the Builder is added, so its shapes and materials are set before the
    // object is ever active.
    root->SetActive(false);
    auto* b = root->AddComponent<Builder>();
    b->buildObjects = content->shapes;
    b->materialTypes = content->materials;

    // Hidden controls are searched too, and only the first is used. With none, the Builder gets no
    // tool panel, key hint or way back from play.
    auto controls = interface->GetComponentsInChildren<MobileControls>(true);
    if (!controls.empty()) {
        MobileControls* mc = controls.front();
        GameObject* panel = BuildPanel(mc->transform(), *b);
        panel->SetActive(false);
        mc->builderPanel = panel;
        // The desktop key hint shows the builder's keys while editing.
        if (Transform* hint = mc->transform()->Find("DesktopHint"))
            if (auto* text = hint->GetComponent<Text>()) b->keyHint = text;
        // Shown while a built map plays, over the in-play screen, left of the pause button.
        GameObject* back =
            MakeButton("BackToEditorButton", interface->transform(), At({1.f, 1.f}, {-200, -40}, {200, 44}),
                       "BACK TO EDITOR", BUILDER_CALL(StartBuilder), 18.f);
        back->SetActive(false);
        b->backToEditorBtn = back;
    }
    if (levelView) {
        b->levelView = levelView;
        Ref<GameObject> view(levelView);
        // Beside the level number, clear of the bottom row's WEAPONS, START and SETTINGS.
        MakeButton(
            "BuilderButton", levelView->transform(), At({1.f, 0.5f}, {-130, 0}, {96, 36}), "BUILDER",
            [view] {
                Builder* bl = Builder::instance;
                // Checked before the level view is hidden; otherwise a press without a Builder
                // would close the view and open nothing.
                if (!bl) return;
                if (GameObject* v = view.get()) v->SetActive(false);
                bl->StartBuilder();
            },
            15.f);
    }
    return root;
}

}  // namespace demolab
