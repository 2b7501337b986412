/*
 * Turns the widget tree into Dear ImGui draw commands. Draw opens an ImGui frame, arranges the
 * layouts and walks the canvases in order; the recursive DrawNode paints a node's own components
 * first and its children after, so children cover parents and later siblings cover earlier ones. A
 * Ctx built for each canvas carries the draw list, font, screen size and scale down that walk.
 * Widget rects have y pointing up and are flipped on the way to ImGui. Init has to succeed before
 * Draw does anything.
 */
#include "platform/ui/draw/UIRenderer.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

namespace demolab {
namespace {
constexpr float kFontPixels = 40.f;  // atlas size; drawn text scales down from it

// Channels are clamped to 0..1, and adding 0.5 before the truncating cast rounds to the nearest
// byte: 0.5 becomes 127.5 + 0.5 = 128. Without the clamp, a colour above 1 would spill into the
// neighbouring channel's bits.
ImU32 Col(const Color& c, float alphaMul = 1.f) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaMul));
}
Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, and a plain char can be
    // negative for non-ASCII bytes, hence the cast to unsigned char.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The pointers are borrowed for one Draw call. events may be null, in which case no input field is
// shown as focused.
struct Ctx {
    ImDrawList* dl;
    ImFont* font;
    Vector2 screen;
    float scale;  // reference pixels to screen pixels
    const UIEventSystem* events;
    // Screen rect (y up) to ImGui coordinates (y down).
    ImVec2 Min(const UIRect& r) const { return {r.x, screen.y - (r.y + r.height)}; }
    // The bottom edge of a y-up rect is the larger y in ImGui. On a 720-pixel-high screen, a rect
    // with y 100 and height 50 runs from Min y 570 to Max y 620.
    ImVec2 Max(const UIRect& r) const { return {r.x + r.width, screen.y - r.y}; }
};

// Disabled is tested before pressed, so a control that is switched off while held down shows its
// disabled colour.
Color StateTint(const Selectable* s) {
    if (!s->interactable) return s->disabledColor;
    if (s->pressed) return s->pressedColor;
    return s->normalColor;
}

// "poly:" sprites: filled convex polygons, "shade,x0,y0,x1,y1,...;..." in unit coordinates of the
// rect (y up), each in the image's colour times its shade, with a darker outline.
void DrawPolygons(const Ctx& c, ImVec2 a, ImVec2 b, const char* text, const Color& col) {
    // Points past the 32nd are skipped: the polygon is drawn from the first 32 and the scan to the
    // next ';' drops the rest.
    constexpr int kMaxPoints = 32;
    ImVec2 points[kMaxPoints];
    while (*text) {
        char* end = nullptr;
        const float shade = std::strtof(text, &end);
        // strtof leaves end at text when it finds no number. Returning here ends the parse on
        // malformed input, and also keeps the loop from spinning on the same character.
        if (end == text) return;
        text = end;
        int n = 0;
        while (*text == ',' && n < kMaxPoints) {
            const float x = std::strtof(text + 1, &end);
            // An x without its y abandons the rest of the string. Polygons already added stay
            // drawn; the current one is lost.
            if (*end != ',') return;
            const float y = std::strtof(end + 1, &end);
            // Unit y is flipped: 0 lands on the bottom edge b.y and 1 on the top edge a.y. With
            // a.y 570 and b.y 620, y = 0.2 gives 620 - 0.2 * 50 = 610.
            points[n++] = ImVec2(a.x + x * (b.x - a.x), b.y - y * (b.y - a.y));
            text = end;
        }
        // Fewer than three points enclose no area, so such an entry draws nothing and parsing goes
        // on with the next one.
        if (n >= 3) {
            const float k = std::clamp(shade, 0.f, 1.f);
            c.dl->AddConvexPolyFilled(points, n, Col({col.r * k, col.g * k, col.b * k, col.a}));
            c.dl->AddPolyline(points, n,
                              Col({col.r * k * 0.55f, col.g * k * 0.55f, col.b * k * 0.55f, col.a}),
                              ImDrawFlags_Closed, std::max(1.f, c.scale));
        }
        while (*text && *text != ';') ++text;
        if (*text == ';') ++text;
    }
}

// The sprite is not a texture but a name whose substrings pick a shape. Tests run in order and the
// first match wins, so adding a shape means choosing its place in the chain. Matching inside words
// counts too: "background" contains "round" and gets rounded corners. A name that matches nothing
// gives a plain rectangle.
void DrawImage(const Ctx& c, const UIRect& r, const Image& img, const Color& tint) {
    const Color col = Mul(img.color, tint);
    if (col.a <= 0.f) return;
    const ImVec2 a = c.Min(r), b = c.Max(r);
    // This runs before the name is lower-cased, so the prefix is case-sensitive. Polygons return
    // here and take no notice of the fill method or amount.
    if (img.sprite.rfind("poly:", 0) == 0) {
        DrawPolygons(c, a, b, img.sprite.c_str() + 5, col);
        return;
    }
    const std::string sprite = Lower(img.sprite);
    const float fill = std::clamp(img.fillAmount, 0.f, 1.f);
    const bool circle =
        sprite.find("circle") != std::string::npos || sprite.find("knob") != std::string::npos;
    const ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    const float radius = std::min(b.x - a.x, b.y - a.y) * 0.5f;
    // Radial fill is decided before the shape names, so it draws a pie whatever the sprite is
    // called.
    if (img.fillMethod == ImageFill::Radial) {
        if (fill <= 0.f) return;
        // Clockwise from the top.
        const float start = -3.14159265f * 0.5f;
        // Starting the path at the centre makes the shape a pie slice; the arc alone would close
        // along its chord.
        c.dl->PathLineTo(centre);
        // Angles grow clockwise because y points down. A fill of 0.25 sweeps from -pi/2 (top) to 0
        // (right) with max(8, 12) = 12 segments.
        c.dl->PathArcTo(centre, radius, start, start + fill * 6.2831853f,
                        std::max(8, static_cast<int>(48 * fill)));
        c.dl->PathFillConvex(Col(col));
        return;
    }
    if (sprite.find("stars") != std::string::npos) {
        // Five stars across the rect; a horizontal fill shows the whole stars it reaches.
        const float w = (b.x - a.x) / 5.f;
        const float outer = std::min(w, b.y - a.y) * 0.5f, inner = outer * 0.45f;
        for (int i = 0; i < 5; ++i) {
            // A star shows once the fill reaches its middle. At fill 0.5 the middles 0.1, 0.3 and
            // 0.5 pass and 0.7 does not, so three stars are drawn.
            if (img.fillMethod == ImageFill::Horizontal && (static_cast<float>(i) + 0.5f) / 5.f > fill) break;
            const ImVec2 o(a.x + w * (static_cast<float>(i) + 0.5f), centre.y);
            // A star is concave, so it cannot go through a convex fill. Ten triangles fan out from
            // its centre instead, between points that alternate between the outer and inner
            // radius, starting at the top.
            for (int k = 0; k < 10; ++k) {
                auto pt = [&](int j) {
                    const float ang = -3.14159265f * 0.5f + static_cast<float>(j) * 3.14159265f / 5.f;
                    const float rr = j % 2 == 0 ? outer : inner;
                    return ImVec2(o.x + std::cos(ang) * rr, o.y + std::sin(ang) * rr);
                };
                c.dl->AddTriangleFilled(o, pt(k), pt(k + 1), Col(col));
            }
        }
        return;
    }
    ImVec2 fa = a, fb = b;
    if (img.fillMethod == ImageFill::Horizontal) fb.x = a.x + (b.x - a.x) * fill;
    // fa.y is the top edge, so the bottom stays put and the image fills upwards: at 0.25 a
    // 100-pixel-high box keeps its lowest 25 pixels.
    if (img.fillMethod == ImageFill::Vertical) fa.y = b.y - (b.y - a.y) * fill;
    if (fb.x <= fa.x || fb.y <= fa.y) return;
    if (circle) {
        c.dl->AddCircleFilled(centre, radius, Col(col), 40);
        if (sprite.find("knob") != std::string::npos)
            c.dl->AddCircle(centre, radius, Col({1, 1, 1, 0.6f * col.a}), 40, 2.f * c.scale);
    } else if (sprite.find("lock") != std::string::npos) {
        // A padlock: the shackle's arch over the body.
        const float w = fb.x - fa.x, h = fb.y - fa.y;
        const float bodyTop = fa.y + h * 0.45f;
        c.dl->AddRectFilled({fa.x + w * 0.12f, bodyTop}, {fb.x - w * 0.12f, fb.y}, Col(col), 2.f * c.scale);
        c.dl->PathArcTo({(fa.x + fb.x) * 0.5f, bodyTop}, w * 0.26f, 3.14159265f, 6.2831853f, 12);
        c.dl->PathStroke(Col(col), 0, std::max(1.5f, w * 0.12f));
    } else if (sprite.find("frame") != std::string::npos) {
        // An outline only: the focus mark over a widget.
        const float round = std::min(12.f * c.scale, (b.y - a.y) * 0.5f);
        c.dl->AddRect(fa, fb, Col(col), round, 0, 3.f * c.scale);
    } else if (sprite.find("ring") != std::string::npos) {
        // The stroke is centred on its radius. Pulling the radius in by 2 units, half of the
        // 4-unit stroke, keeps the outer edge inside the rect.
        c.dl->AddCircle(centre, radius - 2.f * c.scale, Col(col), 48, 4.f * c.scale);
    } else if (sprite.find("round") != std::string::npos || sprite.find("panel") != std::string::npos ||
               sprite.find("button") != std::string::npos) {
        // Capping the rounding at half the full height gives a low rect pill-shaped ends.
        const float round = std::min(12.f * c.scale, (b.y - a.y) * 0.5f);
        if (sprite.find("panel") != std::string::npos)  // soft shadow under panels
            c.dl->AddRectFilled({fa.x + 3 * c.scale, fa.y + 4 * c.scale},
                                {fb.x + 3 * c.scale, fb.y + 4 * c.scale}, Col({0, 0, 0, 0.25f * col.a}),
                                round);
        c.dl->AddRectFilled(fa, fb, Col(col), round);
        if (sprite.find("button") != std::string::npos) {
            // A light top edge gives buttons some relief.
            c.dl->AddRectFilledMultiColor(fa, {fb.x, fa.y + (fb.y - fa.y) * 0.5f},
                                          Col({1, 1, 1, 0.18f * col.a}), Col({1, 1, 1, 0.18f * col.a}),
                                          Col({1, 1, 1, 0.f}), Col({1, 1, 1, 0.f}));
            c.dl->AddRect(fa, fb, Col({0, 0, 0, 0.35f * col.a}), round, 0, 1.5f * c.scale);
        }
    } else {
        c.dl->AddRectFilled(fa, fb, Col(col));
    }
}

void DrawText(const Ctx& c, const UIRect& r, const std::string& text, const Color& color, float fontSize,
              TextAnchor align) {
    if (text.empty() || color.a <= 0.f) return;
    const float size = std::max(4.f, fontSize * c.scale);
    const ImVec2 a = c.Min(r), b = c.Max(r);
    const float wrap = std::max(1.f, b.x - a.x);
    // The wrapped text is measured as one block, and that block is what gets aligned. Its lines
    // therefore share a left edge even when the block is centred or right-aligned. Text taller
    // than the rect runs past it, as no clip is set here.
    const ImVec2 ts = c.font->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
    // The alignment is read as a cell of a 3 by 3 grid, row by row: value 5 gives column 2 and row
    // 1, which is right and middle. Reordering the enum would break this.
    const int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    float x = a.x, y = a.y;
    if (col == 1) x = (a.x + b.x - ts.x) * 0.5f;
    if (col == 2) x = b.x - ts.x;
    if (row == 1) y = (a.y + b.y - ts.y) * 0.5f;
    if (row == 2) y = b.y - ts.y;
    // A soft shadow keeps text readable over the 3D view.
    const float sh = std::max(1.f, size * 0.06f);
    c.dl->AddText(c.font, size, {x + sh, y + sh}, Col({0, 0, 0, 0.55f * color.a}), text.c_str(), nullptr,
                  wrap);
    c.dl->AddText(c.font, size, {x, y}, Col(color), text.c_str(), nullptr, wrap);
}

// Returning on an inactive or hidden node drops its whole subtree. The tint belongs to this node
// alone and is not handed down, so children of a disabled control keep their own colours.
void DrawNode(const Ctx& c, GameObject* go) {
    if (!go->activeInHierarchy() || UIEventSystem::HiddenByScreens(go)) return;
    const UIRect r = UILayout::ScreenRect(go->transform(), c.screen);
    const ImVec2 a = c.Min(r), b = c.Max(r);
    const Selectable* sel = go->GetComponent<Selectable>();
    const Color tint = sel ? StateTint(sel) : Color{1, 1, 1, 1};
    const bool isCanvas = go->GetComponent<Canvas>() != nullptr;

    const Image* img = go->GetComponent<Image>();
    // An Image on the same object as a Canvas is not painted.
    if (img && img->enabled() && !isCanvas) DrawImage(c, r, *img, tint);

    if (auto* slider = go->GetComponent<Slider>(); slider && slider->enabled()) {
        const float h = std::max(4.f, (b.y - a.y) * 0.28f);
        const float cy = (a.y + b.y) * 0.5f;
        const float t = std::clamp(slider->normalizedValue(), 0.f, 1.f);
        const float hx = a.x + (b.x - a.x) * t;
        c.dl->AddRectFilled({a.x, cy - h * 0.5f}, {b.x, cy + h * 0.5f},
                            Col(Mul({0.1f, 0.12f, 0.16f, 0.8f}, tint)), h * 0.5f);
        c.dl->AddRectFilled({a.x, cy - h * 0.5f}, {hx, cy + h * 0.5f},
                            Col(Mul({0.98f, 0.62f, 0.2f, 1.f}, tint)), h * 0.5f);
        // For a slider 40 pixels high the track is 11.2 pixels thick and the knob's radius is 18.
        // The knob is centred on the value, so at 0 and 1 it reaches 18 pixels beyond the rect's
        // ends.
        const float knob = std::max(6.f, (b.y - a.y) * 0.45f);
        c.dl->AddCircleFilled({hx, cy}, knob, Col(Mul({0.97f, 0.97f, 0.97f, 1.f}, tint)), 32);
        c.dl->AddCircle({hx, cy}, knob, Col({0, 0, 0, 0.4f * tint.a}), 32, 1.5f);
    }
    if (auto* toggle = go->GetComponent<Toggle>(); toggle && toggle->enabled()) {
        // The box is a square sized from the height alone and set at the left end, which leaves
        // the rest of a wide rect free for a caption.
        const float s = (b.y - a.y) * 0.8f;
        const ImVec2 bmin(a.x + (b.y - a.y) * 0.1f, a.y + (b.y - a.y) * 0.1f), bmax(bmin.x + s, bmin.y + s);
        c.dl->AddRectFilled(bmin, bmax, Col(Mul({0.1f, 0.12f, 0.16f, 0.85f}, tint)), s * 0.2f);
        c.dl->AddRect(bmin, bmax, Col(Mul({1, 1, 1, 0.6f}, tint)), s * 0.2f, 0, 2.f);
        if (toggle->isOn()) {
            const ImVec2 p1(bmin.x + s * 0.2f, bmin.y + s * 0.52f),
                p2(bmin.x + s * 0.42f, bmin.y + s * 0.75f), p3(bmin.x + s * 0.8f, bmin.y + s * 0.25f);
            c.dl->AddLine(p1, p2, Col(Mul({0.98f, 0.62f, 0.2f, 1}, tint)), s * 0.14f);
            c.dl->AddLine(p2, p3, Col(Mul({0.98f, 0.62f, 0.2f, 1}, tint)), s * 0.14f);
        }
    }
    if (auto* field = go->GetComponent<InputField>(); field && field->enabled()) {
        // The default background depends on the Image component being absent; a disabled Image
        // suppresses it as well.
        if (!img) c.dl->AddRectFilled(a, b, Col(Mul({0.08f, 0.09f, 0.12f, 0.85f}, tint)), 6.f * c.scale);
        const bool focused = c.events && c.events->focusedField() == field;
        c.dl->AddRect(a, b, Col(focused ? Color{0.98f, 0.62f, 0.2f, 1} : Color{1, 1, 1, 0.35f}),
                      6.f * c.scale, 0, 2.f);
        const float size = std::max(4.f, (b.y - a.y) * 0.5f);
        const float pad = 10.f * c.scale;
        // Passing true intersects this clip with the enclosing one, so a field inside a scroll
        // area cannot draw outside that area. The pop below must be reached on every path, or the
        // clip would stay in force for later nodes.
        c.dl->PushClipRect(a, b, true);
        const bool empty = field->text().empty();
        const std::string& shown = empty ? field->placeholder : field->text();
        // Measurements use the real text even while the placeholder is shown, so an empty field
        // has zero text width.
        const char* begin = field->text().c_str();
        const ImVec2 ts = c.font->CalcTextSizeA(size, FLT_MAX, 0.f, begin);
        // The caret position serves as a byte offset, so it must lie within the string. In a field
        // from 0 to 200 with pad 10, a caret 250 pixels into the text gives x = min(10, 200 - 10 -
        // 250) = -60, which puts the caret at 190, just inside the right pad. Unfocused, the
        // text's end is kept in view instead.
        const float toCaret =
            c.font->CalcTextSizeA(size, FLT_MAX, 0.f, begin, begin + field->caretPosition()).x;
        const float y = (a.y + b.y - size) * 0.5f;
        // Long text scrolls so the caret stays in view.
        const float x = std::min(a.x + pad, b.x - pad - (focused ? toCaret : ts.x));
        if (focused && field->allSelected())
            c.dl->AddRectFilled({x - 2.f, y}, {x + ts.x + 2.f, y + size}, Col({0.98f, 0.62f, 0.2f, 0.45f}));
        c.dl->AddText(c.font, size, {empty ? a.x + pad : x, y},
                      Col(empty ? Color{0.7f, 0.7f, 0.75f, 0.7f} : Color{1, 1, 1, 1}), shown.c_str());
        // fmod leaves the fractional part of the time, so the caret is visible for the first 0.55
        // of each cycle.
        if (focused && std::fmod(Time::unscaledTime, 1.0) < 0.55) {
            const float cx = (empty ? a.x + pad : x + toCaret) + 1.f;
            c.dl->AddLine({cx, y}, {cx, y + size}, Col({1, 1, 1, 1}), 2.f);
        }
        c.dl->PopClipRect();
    }
    // An input field has already drawn its own text, so a Text beside it is skipped. On a
    // Selectable only the tint's alpha reaches the caption: it can fade with the control but does
    // not change hue.
    if (auto* txt = go->GetComponent<Text>(); txt && txt->enabled() && !go->GetComponent<InputField>())
        DrawText(c, r, txt->text, Mul(txt->color, sel ? Color{1, 1, 1, tint.a} : Color{1, 1, 1, 1}),
                 txt->fontSize, txt->alignment);
    // Joystick parts without images of their own get a default look.
    if (auto* js = go->GetComponent<Joystick>(); js && js->enabled()) {
        // The background comes first so that the handle lies on top of it.
        for (RectTransform* part : {js->background.get(), js->handle.get()}) {
            // The parts are painted from the joystick's node, not from their own visit, so their
            // active state has to be checked here. Otherwise a floating stick's hidden background
            // would show.
            if (!part || part->gameObject()->GetComponent<Image>() ||
                !part->gameObject()->activeInHierarchy())
                continue;
            const UIRect pr = UILayout::ScreenRect(part->transform(), c.screen);
            const ImVec2 pa = c.Min(pr), pb = c.Max(pr);
            const ImVec2 pc((pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f);
            const float rad = std::min(pb.x - pa.x, pb.y - pa.y) * 0.5f;
            const bool isBg = part == js->background.get();
            c.dl->AddCircleFilled(pc, rad,
                                  Col(isBg ? Color{0.05f, 0.06f, 0.08f, 0.35f} : Color{1, 1, 1, 0.75f}), 48);
            c.dl->AddCircle(pc, rad, Col({1, 1, 1, isBg ? 0.5f : 0.9f}), 48, 2.f * c.scale);
        }
    }

    // The clip covers the children only; this node's own image and widgets were painted before it.
    const bool clip = go->GetComponent<ScrollRect>() != nullptr;
    if (clip) c.dl->PushClipRect(a, b, true);
    for (Transform* ch : go->transform()->children()) DrawNode(c, ch->gameObject());
    if (clip) c.dl->PopClipRect();
}
}  // namespace

UIRenderer::UIRenderer() = default;
UIRenderer::~UIRenderer() {
    Shutdown();
}

bool UIRenderer::Init(void* sdlWindow, void* glContext, const std::string& fontPath) {
    if (initialized_) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::string path = fontPath.empty() ? "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" : fontPath;
    ImFont* font = nullptr;
    std::error_code ec;
    // The error_code overload reports trouble as false instead of throwing, so a bad path ends at
    // the built-in font below.
    if (std::filesystem::exists(path, ec)) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 2;
        // Pairs of first and last code point, closed by 0. The array is static because ImGui keeps
        // the pointer and reads it when the atlas is built, after this function has returned.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027,
                                         0x2190, 0x21FF, 0x2605, 0x2606, 0};
        font = io.Fonts->AddFontFromFileTTF(path.c_str(), kFontPixels, &cfg, ranges);
    }
    if (!font) {
        Log::Warning("UI font not found: " + path + "; using the built-in font");
        font = io.Fonts->AddFontDefault();
    }
    // The font belongs to the context's atlas, so this pointer is good only until DestroyContext.
    font_ = font;
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext) ||
        !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        Log::Error("UI drawing could not start");
        ImGui::DestroyContext();
        return false;
    }
    initialized_ = true;
    return true;
}

// The backends go before the context because they keep their state in it. The flag makes a second
// call return at once.
void UIRenderer::Shutdown() {
    if (!initialized_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    initialized_ = false;
}

void UIRenderer::Draw(const Vector2& screenSize, const UIEventSystem* events) {
    if (!initialized_) return;
    // The order matters: the SDL backend writes the window's size into io, so the override below
    // must come after it, and ImGui::NewFrame reads the result.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Draw in framebuffer pixels whatever the window's logical size.
    io.DisplaySize = ImVec2(screenSize.x, screenSize.y);
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    ImGui::NewFrame();
    // Layouts write the children's positions, so they must run before DrawNode reads any rect.
    UIEventSystem::ArrangeLayouts();
    // All canvases share this one list, so a later canvas covers an earlier one.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (Canvas* canvas : UIEventSystem::CanvasesInOrder()) {
        Ctx c{dl, static_cast<ImFont*>(font_), screenSize, UILayout::ScaleFactor(*canvas, screenSize),
              events};
        DrawNode(c, canvas->gameObject());
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace demolab
