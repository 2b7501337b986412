/*
 * Builds an action asset from JSON and answers lookups on it. FromJson reads a map's actions
 * before its flat binding list, because bindings are attached to actions by name, and reads the
 * control schemes after the maps. Entries it cannot use are reported through Problem, which counts
 * and logs them, so loading gives an asset even when nothing in the file was usable. Afterwards
 * the binding mask and device list decide which bindings take part. Actions keep that result in
 * their active flags, so each change to either must be followed by RefreshActive.
 */
#include "platform/input/InputActionAsset.h"

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace demolab {
namespace {

// Typed field reads that report a wrong type (with its place in the file) instead of throwing.
struct Reader {
    InputActionAsset* asset;
    // Receives the finished message; FromJson points it at the asset's Problem, so wrong types
    // count as load problems.
    std::function<void(const std::string&)> problem;

    // A missing or null field is an ordinary empty text and goes unreported; a value of another
    // type is reported and then treated the same way.
    std::string Text(const JsonValue& obj, const char* key) const {
        const JsonValue v = obj[key];
        if (!v.exists() || v.isNull()) return {};
        Result<std::string> t = v.Text();
        if (!t) {
            problem(t.message() + "; treated as empty");
            return {};
        }
        return std::move(t).value();
    }
    // A missing or null field gives the fallback silently, a wrong type gives it with a report.
    bool Flag(const JsonValue& obj, const char* key, bool fallback) const {
        const JsonValue v = obj[key];
        if (!v.exists() || v.isNull()) return fallback;
        Result<bool> f = v.Bool();
        if (!f) {
            problem(f.message() + "; treated as " + (fallback ? "true" : "false"));
            return fallback;
        }
        return f.value();
    }
    // The list, or a value that does not exist when it is missing or no list.
    JsonValue List(const JsonValue& obj, const char* key) const {
        const JsonValue v = obj[key];
        if (!v.exists() || v.isNull() || v.isArray()) return v;
        problem(v.Error("expected a list, not " + v.Quoted() + "; left out"));
        return obj[""];
    }
};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

InputActionAsset::~InputActionAsset() = default;

// The one way to report a load error: it keeps loadProblems_ in step with what was logged.
void InputActionAsset::Problem(const std::string& text) {
    ++loadProblems_;
    Log::Error(text);
}

// Does not return null: text that cannot be parsed, or a root that is no object, gives an asset
// without maps and one counted problem. The source names the text in messages and is the asset's
// name until the file supplies one.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string_view source) {
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    InputActionAsset& a = *asset;
    a.source_ = std::string(source);
    a.name_ = a.source_;
    Result<JsonDocument> doc = JsonDocument::Parse(std::string(text), a.source_);
    if (!doc) {
        a.Problem(doc.message() + "; nothing loaded");
        return asset;
    }
    const JsonValue root = doc->root();
    if (!root.isObject()) {
        a.Problem(root.Error("not an action asset (an object with \"maps\" expected); nothing loaded"));
        return asset;
    }
    Reader r{&a, [&a](const std::string& t) { a.Problem(t); }};
    if (std::string n = r.Text(root, "name"); !n.empty()) a.name_ = n;

    if (const JsonValue maps = r.List(root, "maps"); maps.exists()) {
        for (size_t mi = 0; mi < maps.size(); ++mi) {
            const JsonValue jm = maps[mi];
            if (!jm.isObject()) {
                a.Problem(jm.Error("not an object; map left out"));
                continue;
            }
            const std::string mapName = r.Text(jm, "name");
            if (mapName.empty()) {
                a.Problem(jm.Error("has no name; map left out"));
                continue;
            }
            // The lookup also matches ids, so a name equal to the id of an earlier map is refused
            // too. It sees the maps finished so far, since a map joins maps_ at the end of its
            // turn.
            if (a.FindActionMap(mapName)) {
                a.Problem(jm.Error("map " + Quoted(mapName) + " appears twice; the second is left out"));
                continue;
            }
            // The map keeps a pointer to the asset. The asset lives on the heap, so the pointer
            // stays good when the unique_ptr is returned to the caller.
            auto map = std::make_unique<InputActionMap>(&a, mapName, r.Text(jm, "id"));
            InputActionMap& m = *map;
            const std::string mapLabel = "map " + Quoted(mapName);

            // Actions.
            if (const JsonValue actions = r.List(jm, "actions"); actions.exists()) {
                for (size_t ai = 0; ai < actions.size(); ++ai) {
                    const JsonValue ja = actions[ai];
                    if (!ja.isObject()) {
                        a.Problem(ja.Error("not an object; action left out"));
                        continue;
                    }
                    const std::string name = r.Text(ja, "name");
                    if (name.empty()) {
                        a.Problem(ja.Error("has no name; action left out"));
                        continue;
                    }
                    const std::string label = "action " + Quoted(mapName + "/" + name);
                    if (m.FindAction(name)) {
                        a.Problem(ja.Error(label + " appears twice; the second is left out"));
                        continue;
                    }
                    const std::string typeText = r.Text(ja, "type");
                    // Stands when the type is missing, without a report; an unknown type also ends
                    // up here, but is reported.
                    InputActionType type = InputActionType::Button;
                    if (EqualsIgnoreCase(typeText, "Value"))
                        type = InputActionType::Value;
                    else if (EqualsIgnoreCase(typeText, "PassThrough"))
                        type = InputActionType::PassThrough;
                    else if (!typeText.empty() && !EqualsIgnoreCase(typeText, "Button"))
                        a.Problem(
                            ja["type"].Error(label + ": unknown type " + Quoted(typeText) + "; Button used"));
                    auto action = std::make_unique<InputAction>(&m, name, r.Text(ja, "id"), type);
                    action->expectedControlType = r.Text(ja, "expectedControlType");
                    // Value actions always look at the controls' state when enabled.
                    action->initialStateCheck =
                        r.Flag(ja, "initialStateCheck", false) || type == InputActionType::Value;
                    // Two levels of failure: if the list as a whole cannot be read, the action
                    // goes without processors; if one entry is bad, that entry is dropped and the
                    // others still apply in their order.
                    if (auto list = NameAndParameters::ParseList(r.Text(ja, "processors"))) {
                        for (const auto& desc : *list) {
                            if (auto p = InputProcessor::Create(desc))
                                action->processors_.push_back(p.value());
                            else
                                a.Problem(ja["processors"].Error(label + ": " + p.message() + "; ignored"));
                        }
                    } else {
                        a.Problem(ja["processors"].Error(label + ": processors not readable; ignored"));
                    }
                    if (auto list = NameAndParameters::ParseList(r.Text(ja, "interactions"))) {
                        for (const auto& desc : *list) {
                            if (auto p = InputInteraction::Create(desc))
                                action->interactions_.push_back(p.value());
                            else
                                a.Problem(ja["interactions"].Error(label + ": " + p.message() + "; ignored"));
                        }
                    } else {
                        a.Problem(ja["interactions"].Error(label + ": interactions not readable; ignored"));
                    }
                    // The action's own press point follows its first interaction, so polling with
                    // IsPressed switches at the same actuation as the interaction does.
                    if (!action->interactions_.empty())
                        action->pressPoint = action->interactions_.front().pressPoint;
                    m.actions_.push_back(std::move(action));
                }
            }

            // Bindings: a flat list where composite parts follow their composite.
            InputAction* compositeAction = nullptr;
            // Together with compositeAction this carries the state from one list entry to the
            // next: either parts are being collected for an accepted composite, or the parts of a
            // rejected one are being passed over.
            bool inSkippedComposite = false;
            if (const JsonValue bindings = r.List(jm, "bindings"); bindings.exists()) {
                for (size_t bi = 0; bi < bindings.size(); ++bi) {
                    const JsonValue jb = bindings[bi];
                    if (!jb.isObject()) {
                        a.Problem(jb.Error("not an object; binding left out"));
                        continue;
                    }
                    InputBinding ib;
                    ib.id = r.Text(jb, "id");
                    const std::string bindingLabel = ib.id.empty() ? "binding" : "binding " + Quoted(ib.id);
                    ib.name = r.Text(jb, "name");
                    ib.path = r.Text(jb, "path");
                    ib.interactions = r.Text(jb, "interactions");
                    ib.processors = r.Text(jb, "processors");
                    ib.groups = r.Text(jb, "groups");
                    ib.action = r.Text(jb, "action");
                    ib.isComposite = r.Flag(jb, "isComposite", false);
                    ib.isPartOfComposite = r.Flag(jb, "isPartOfComposite", false) && !ib.isComposite;
                    // The entry is stored before it is checked, so one that is rejected below
                    // still takes a place. Indices kept by actions therefore point into the map's
                    // full list, not into the list of working bindings.
                    const int index = static_cast<int>(m.bindings_.size());
                    m.bindings_.push_back(ib);

                    // A composite's parts must follow it directly; the next entry that is not a
                    // part closes it, even if that entry is itself rejected.
                    if (!ib.isPartOfComposite) {
                        compositeAction = nullptr;
                        inSkippedComposite = false;
                    }
                    if (ib.isPartOfComposite && inSkippedComposite) continue;  // its composite was reported
                    // A part belongs to its composite's action, whatever its own action field
                    // says.
                    InputAction* action =
                        ib.isPartOfComposite && compositeAction ? compositeAction : m.FindAction(ib.action);
                    if (!action) {
                        a.Problem(jb["action"].Error(bindingLabel + " in " + mapLabel + ": no action " +
                                                     Quoted(ib.action) + "; binding left out"));
                        // For a rejected composite, its parts are then skipped quietly, so one
                        // mistake gives one message instead of one for each part.
                        inSkippedComposite = ib.isComposite;
                        continue;
                    }
                    const std::string label =
                        bindingLabel + " of action " + Quoted(mapName + "/" + action->name());
                    // Shared by composites, parts and plain bindings. It reads the current entry
                    // through references, so it must be called within this pass of the loop.
                    auto parseProcessors = [&](std::vector<InputProcessor>& outList) {
                        auto list = NameAndParameters::ParseList(ib.processors);
                        if (!list) {
                            a.Problem(jb["processors"].Error(label + ": processors not readable; ignored"));
                            return;
                        }
                        for (const auto& desc : *list) {
                            if (auto p = InputProcessor::Create(desc))
                                outList.push_back(p.value());
                            else
                                a.Problem(jb["processors"].Error(label + ": " + p.message() + "; ignored"));
                        }
                    };
                    auto parseInteractions = [&](std::vector<InputInteraction>& outList) {
                        auto list = NameAndParameters::ParseList(ib.interactions);
                        if (!list) {
                            a.Problem(
                                jb["interactions"].Error(label + ": interactions not readable; ignored"));
                            return;
                        }
                        for (const auto& desc : *list) {
                            if (auto p = InputInteraction::Create(desc))
                                outList.push_back(p.value());
                            else
                                a.Problem(jb["interactions"].Error(label + ": " + p.message() + "; ignored"));
                        }
                    };

                    if (ib.isComposite) {
                        // For the path "2DVector(mode=2)" the name is "2DVector" and the parameter
                        // list holds mode with the text 2, which is turned into a number below.
                        auto desc = NameAndParameters::Parse(ib.path);
                        std::unique_ptr<InputComposite> composite =
                            desc ? InputComposite::Create(desc->name) : nullptr;
                        if (!composite) {
                            a.Problem(jb["path"].Error(label + ": unknown composite " + Quoted(ib.path) +
                                                       "; composite left out"));
                            inSkippedComposite = true;
                            continue;
                        }
                        // A parameter that is no number, or that the composite refuses, is
                        // reported and passed over; the composite itself is kept.
                        for (const auto& [key, text] : desc->parameters) {
                            auto v = NameAndParameters::ToFloat(text);
                            if (!v || !composite->SetParameter(key, *v))
                                a.Problem(jb["path"].Error(label + ": bad parameter " +
                                                           Quoted(key + "=" + text) + " of composite " +
                                                           Quoted(desc->name) + "; ignored"));
                        }
                        // The composite becomes the action's last binding, and the parts that
                        // follow find it there through bindings_.back(). Nothing else may be added
                        // to this action until its parts have been read.
                        InputAction::Binding b;
                        b.bindingIndex = index;
                        b.path = ib.path;
                        b.composite = std::move(composite);
                        parseProcessors(b.processors);
                        parseInteractions(b.interactions);
                        action->AddBinding(std::move(b));
                        // Parts get no entry here; they are reachable through the composite's own
                        // list.
                        action->bindingIndices_.push_back(index);
                        compositeAction = action;
                        continue;
                    }

                    // The slot stays in the map's list and can be found by its id, but the action
                    // gets no control from it. This is no load problem.
                    if (ib.path.empty()) continue;  // an unassigned slot
                    if (ib.isPartOfComposite && !compositeAction) {
                        a.Problem(jb.Error(label + ": part " + Quoted(ib.name) +
                                           " has no composite before it; binding left out"));
                        continue;
                    }
                    auto control = InputControl::Parse(ib.path);
                    if (!control) {
                        a.Problem(jb["path"].Error(label + ": unknown control path " + Quoted(ib.path) +
                                                   "; binding left out"));
                        continue;
                    }
                    if (ib.isPartOfComposite) {
                        // Still the right binding: any entry that could have added another one has
                        // also cleared compositeAction.
                        InputAction::Binding& cb = action->bindings_.back();
                        const auto names = cb.composite->PartNames();
                        int part = -1;
                        // The part number is the position in PartNames. If that list were up,
                        // down, left, right, a part named "Left" would get 2.
                        for (size_t k = 0; k < names.size(); ++k)
                            if (EqualsIgnoreCase(names[k], ib.name)) part = static_cast<int>(k);
                        if (part < 0) {
                            // Parsing cannot fail here, because the same text was parsed when the
                            // composite was accepted.
                            const std::string compositeName = NameAndParameters::Parse(cb.path)->name;
                            a.Problem(jb["name"].Error(label + ": unknown part " + Quoted(ib.name) +
                                                       " of composite " + Quoted(compositeName) +
                                                       "; binding left out"));
                            continue;
                        }
                        // Evaluate looks for interactions on the whole binding or on the action,
                        // so those written on a part would have no effect; the part itself is
                        // still used.
                        if (!ib.interactions.empty())
                            a.Problem(jb["interactions"].Error(
                                label + ": interactions belong on the composite; ignored"));
                        InputAction::PartControl pc;
                        pc.part = part;
                        pc.control = *control;
                        pc.bindingIndex = index;
                        parseProcessors(pc.processors);
                        // Several entries may carry the same part number, such as two keys for
                        // "up"; when read, the strongest active one counts.
                        cb.parts.push_back(std::move(pc));
                        continue;
                    }
                    InputAction::Binding b;
                    b.bindingIndex = index;
                    b.path = ib.path;
                    b.control.push_back(*control);
                    parseProcessors(b.processors);
                    parseInteractions(b.interactions);
                    action->AddBinding(std::move(b));
                    action->bindingIndices_.push_back(index);
                }
            }
            // Moving the unique_ptr does not move the map, so the map pointers held by its actions
            // stay good.
            a.maps_.push_back(std::move(map));
        }
    }

    // Control schemes.
    if (const JsonValue schemes = r.List(root, "controlSchemes"); schemes.exists()) {
        for (size_t si = 0; si < schemes.size(); ++si) {
            const JsonValue js = schemes[si];
            if (!js.isObject()) {
                a.Problem(js.Error("not an object; scheme left out"));
                continue;
            }
            InputControlScheme s;
            s.name = r.Text(js, "name");
            if (s.name.empty()) {
                a.Problem(js.Error("has no name; scheme left out"));
                continue;
            }
            const std::string label = "control scheme " + Quoted(s.name);
            s.bindingGroup = r.Text(js, "bindingGroup");
            // The group is what binding masks are compared with, so a scheme without one uses its
            // name.
            if (s.bindingGroup.empty()) s.bindingGroup = s.name;
            if (const JsonValue devices = r.List(js, "devices"); devices.exists()) {
                for (size_t di = 0; di < devices.size(); ++di) {
                    const JsonValue jd = devices[di];
                    if (!jd.isObject()) continue;
                    InputControlScheme::Device d;
                    d.devicePath = r.Text(jd, "devicePath");
                    d.isOptional = r.Flag(jd, "isOptional", false);
                    // Parsed just to check it; the scheme keeps the path as text. An unknown
                    // device is dropped and the scheme stays.
                    if (!InputControl::ParseDevice(d.devicePath)) {
                        a.Problem(jd["devicePath"].Error(label + ": unknown device " + Quoted(d.devicePath) +
                                                         "; device left out"));
                        continue;
                    }
                    s.devices.push_back(d);
                }
            }
            a.schemes_.push_back(std::move(s));
        }
    }
    // Sets the active flags once all parts are in place. No mask or device list has been set yet,
    // so the effect is that a composite left without usable parts becomes inactive.
    for (auto& m : a.maps_)
        for (auto& act : m->actions_) act->RefreshActive();
    return asset;
}

// Like FromJson, does not return null: a file that cannot be opened gives an empty asset named
// after the path, with one problem counted. Binary mode hands the bytes to the parser unchanged.
std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in) {
        std::unique_ptr<InputActionAsset> empty(new InputActionAsset());
        empty->source_ = empty->name_ = path;
        empty->Problem(path + ": cannot be read; nothing loaded");
        return empty;
    }
    return FromJson(text.str(), path);
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromContent(const std::string& relativePath) {
    const char* root = std::getenv("DEMOLAB_CONTENT");
    // DEMOLAB_CONTENT replaces the folder when it is set and not empty. Otherwise "input/a.json"
    // becomes "content/input/a.json", relative to the working directory.
    const std::string base = root && *root ? root : "content";
    return LoadFromFile(base + "/" + relativePath);
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}
// True as soon as one map is enabled, so it does not tell whether Enable has been called on the
// whole asset.
bool InputActionAsset::enabled() const {
    for (auto& m : maps_)
        if (m->enabled()) return true;
    return false;
}

// Names are compared without regard to case, ids exactly. A map without an id cannot be found by
// an empty one. The first match in file order wins, and the asset keeps ownership of the result.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
    for (auto& m : maps_)
        if (EqualsIgnoreCase(m->name(), nameOrId) || (!m->id().empty() && m->id() == nameOrId))
            return m.get();
    return nullptr;
}

// "Player/Jump" looks for Jump in the map Player alone and gives null if either is missing. A bare
// "Jump" goes through the maps in order and takes the first hit, so use the long form when maps
// share action names.
InputAction* InputActionAsset::FindAction(std::string_view name) const {
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* m = FindActionMap(name.substr(0, slash));
        return m ? m->FindAction(name.substr(slash + 1)) : nullptr;
    }
    for (auto& m : maps_)
        if (InputAction* act = m->FindAction(name)) return act;
    return nullptr;
}

// The index counts within the map's full binding list, including composite parts and entries that
// were left out of their action. Both outputs may be null, and they stay untouched when nothing is
// found. An empty id matches nothing, since bindings may lack one.
bool InputActionAsset::FindBinding(std::string_view id, InputActionMap** map, int* index) const {
    for (auto& m : maps_)
        for (size_t i = 0; i < m->bindings().size(); ++i)
            if (!id.empty() && m->bindings()[i].id == id) {
                if (map) *map = m.get();
                if (index) *index = static_cast<int>(i);
                return true;
            }
    return false;
}

// Gives a position in schemes_, or -1 when no scheme has that name.
int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < schemes_.size(); ++i)
        if (EqualsIgnoreCase(schemes_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void InputActionAsset::RefreshActive() {
    for (auto& m : maps_)
        for (auto& act : m->actions_) act->RefreshActive();
}
// Passing nullopt removes the mask. The flags change at once, but events follow at the action's
// next Evaluate: a control held through a binding that is now masked out reads as zero and is
// released there.
void InputActionAsset::SetBindingMask(std::optional<std::string> group) {
    bindingMask_ = std::move(group);
    RefreshActive();
}
// Nullopt allows all devices, while an empty list allows none and so turns off every binding.
void InputActionAsset::SetDevices(std::optional<std::vector<DeviceKind>> devices) {
    devices_ = std::move(devices);
    RefreshActive();
}

}  // namespace demolab
