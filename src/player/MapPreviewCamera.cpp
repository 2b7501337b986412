/*
 * Moves its own transform so that the current map fits the part of the screen left free by the
 * active panels. Each LateUpdate gathers the panel rectangles and derives the free window, but
 * poses the camera again only when the map, screen size or window differs from the last framing.
 * The measured box stays in bounds_, so a panel opening reframes the same map without measuring it
 * again.
 */
#include "player/MapPreviewCamera.h"

#include "common/CurrentLevel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Transform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"

namespace demolab {

namespace {
constexpr float kDefaultFov = 60.f;  // degrees, when the object carries no camera
const Vector2 kDefaultScreen{1280.f, 720.f};

bool SameWindow(const ViewWindow& a, const ViewWindow& b) {
    return a.left == b.left && a.right == b.right && a.bottom == b.bottom && a.top == b.top;
}
}  // namespace

// The first renderer's box is copied, not merged, so the default Bounds never enters the result.
// With no renderers it returns false and leaves bounds_ as it was.
bool MapPreviewCamera::MeasureStructure(GameObject* map) {
    bool any = false;
    Bounds box;
    for (MeshRenderer* r : map->GetComponentsInChildren<MeshRenderer>()) {
        const Bounds b = r->bounds();
        if (!any) {
            box = b;
            any = true;
        } else {
            box.Encapsulate(b.min());
            box.Encapsulate(b.max());
        }
    }
    if (any) bounds_ = box;
    return any;
}

void MapPreviewCamera::LateUpdate() {
    Transform* root = CurrentLevel::current ? CurrentLevel::current->CurrentMapRoot() : nullptr;
    GameObject* map = root ? root->gameObject() : nullptr;
    if (!map) return;
    const UIEventSystem* ui = UIEventSystem::current();
    const Vector2 screen = ui ? ui->screenSize() : kDefaultScreen;
    // The aspect ratio below divides by the height.
    if (screen.x <= 0.f || screen.y <= 0.f) return;

    std::vector<ScreenBox> boxes;
    for (const Ref<GameObject>& p : panels)
        if (GameObject* go = p.get(); go && go->activeInHierarchy()) {
            const UIRect r = UILayout::ScreenRect(go->transform(), screen);
            boxes.push_back({r.x, r.y, r.width, r.height});
        }
    const ViewWindow window = FreeViewWindow(screen, boxes);
    // A change to viewDir, margin, minDistance or the field of view does not reframe by itself.
    if (framedFor_.get() == map && screen == framedScreen_ && SameWindow(window, window_)) return;
    // Measured once per structure, as it stands before play: the debris of a finished level keeps
    // the framing of the structure it came from.
    if (framedFor_.get() != map && !MeasureStructure(map)) return;

    const Camera* cam = GetComponent<Camera>();
    const PreviewPose pose = FramePreview(bounds_, cam ? cam->fieldOfView : kDefaultFov, screen.x / screen.y,
                                          window, viewDir, margin, minDistance);
    transform()->SetPositionAndRotation(pose.position, pose.rotation);
    // Recorded only once the pose is set: after an early return for a map without renderers, the
    // next frame tries again.
    framedFor_ = map;
    framedScreen_ = screen;
    window_ = window;
}

}  // namespace demolab
