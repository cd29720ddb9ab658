/*
 * Plays a JSON list of steps against a running world: pointer input, waits, and requests handed to
 * the host's callbacks. Parse checks the whole list before anything runs, so a malformed step
 * yields an error and no script. BeforeFrame is then called ahead of each world step and carries
 * on from index_ and phase_, which remember the current step and how far into it the script is.
 * Steps that move the pointer end the frame so that the world can react; the others run on into
 * the next step. Run is the plain loop around the two calls.
 */
#include "engine/ui/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// Empty parts are kept: "a/" gives "a" and "", and an empty path gives one empty part. The parts
// are views into path, so its text must outlive them.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Digits only, so "-1" counts as a name; so does a number too large for int, because from_chars
// then reports an error.
bool IsIndex(std::string_view s, int& out) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
}

// Starts at part 1 because the caller has already matched part 0 to `from`. "List/2/Icon" goes to
// List's third child, then to its child Icon. A part made of digits is taken as a position, not
// compared with names, and a missing child ends the walk with null.
GameObject* Follow(GameObject* from, const std::vector<std::string_view>& parts) {
    for (size_t i = 1; i < parts.size() && from; ++i) {
        Transform& t = from->transform();
        int index = 0;
        Transform* next = nullptr;
        if (IsIndex(parts[i], index)) {
            next = index < t.childCount() ? t.GetChild(index) : nullptr;
        } else {
            // Prefer an active child when several share the name.
            for (Transform* c : t.children())
                if (c->gameObject()->name == parts[i] && (!next || (!next->gameObject()->activeSelf() && c->gameObject()->activeSelf())))
                    next = c;
        }
        from = next ? next->gameObject() : nullptr;
    }
    return from;
}

// Depth first, parents before their children. An inactive object hides its whole subtree from the
// search.
void Collect(GameObject& obj, std::string_view name, std::vector<GameObject*>& out) {
    if (!obj.activeSelf()) return;
    if (obj.name == name) out.push_back(&obj);
    for (Transform* c : obj.transform().children()) Collect(*c->gameObject(), name, out);
}

// How a step is named in messages: its own compact text when that is short, otherwise a
// bounded description, so a hostile script cannot make a message of its whole content.
std::string StepLabel(const nlohmann::json& step) {
    if (step.is_object() && step.size() == 1) {
        const nlohmann::json& v = step.begin().value();
        const bool small = v.is_primitive() ? !v.is_string() || v.get_ref<const std::string&>().size() <= 60
                                            : v.is_array() && v.size() <= 4 &&
                                                  std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_number(); });
        // The replace handler matters: by default dump throws on text that is not valid UTF-8, and
        // this label is also built for steps about to be rejected.
        const std::string key = nlohmann::json(step.begin().key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (key.size() <= 40)
            return "{" + key + ":" + (small ? v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : JsonReader::Describe(v)) + "}";
    }
    return JsonReader::Describe(step);
}

bool ReadPoint(const nlohmann::json& v, Vector2& p) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    p = {v[0].get<float>(), v[1].get<float>()};
    // Checked after the narrowing to float, since that is the form in which the point is used.
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// An object counts as within itself.
bool IsWithin(const GameObject* obj, const GameObject* ancestor) {
    for (const Transform* t = &obj->transform(); t; t = t->parent())
        if (t->gameObject() == ancestor) return true;
    return false;
}

// What would take a press at `at` instead of `target`: the topmost hit graphic's object when
// it is neither the target, inside it, nor the control the target belongs to; else null.
const GameObject* CoverOf(const UISystem& ui, const GameObject* target, Vector2 at) {
    const Graphic* hit = ui.RaycastAt(at);
    if (!hit) return nullptr;
    const GameObject* h = hit->gameObject();
    // Hits inside the target or on something that contains it are no obstacle, for example a
    // button's own label or the panel it sits on.
    if (IsWithin(h, target) || IsWithin(target, h)) return nullptr;
    // Covers a script that names one part of a control, such as its label, while the press lands
    // on another part: both belong to the same control.
    if (const GameObject* control = ui.ControlOf(hit); control && IsWithin(target, control)) return nullptr;
    return h;
}

std::string NameOnCanvas(const GameObject* obj) {
    const Transform* root = &obj->transform();
    while (root->parent()) root = root->parent();
    if (root == &obj->transform()) return "'" + obj->name + "'";
    return "'" + obj->name + "' on '" + root->gameObject()->name + "'";
}

}  // namespace

// The first part may match several objects, so the rest of the path is tried from each in turn:
// with two objects named Popup, "Popup/Close" finds the one that has an active Close. The
// world-wide lookup is used only when no canvas holds the first name.
GameObject* InputScript::FindControl(World& world, std::string_view path) {
    const std::vector<std::string_view> parts = Split(path);
    if (parts.empty() || parts[0].empty()) return nullptr;
    std::vector<GameObject*> candidates;
    if (auto* ui = world.FindService<UISystem>()) {
        std::vector<Canvas*> canvases = ui->SortedCanvases();
        // Walks the sorted canvases from last to first, so matches on later ones are tried first.
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) Collect(*(*it)->gameObject(), parts[0], candidates);
    }
    if (candidates.empty())
        if (GameObject* g = world.Find(parts[0])) candidates.push_back(g);
    // Follow can pass through inactive children, so the object it reaches still has to be active
    // together with its parents.
    for (GameObject* c : candidates)
        if (GameObject* g = Follow(c, parts); g && g->activeInHierarchy()) return g;
    return nullptr;
}

// Returns null and fills `error` at the first bad step; steps read before it are dropped with the
// unfinished script.
std::unique_ptr<InputScript> InputScript::Parse(std::string_view text, const std::string& source, std::string& error) {
    auto parsed = JsonReader::Parse(text, "script " + source, error);
    if (!parsed) return nullptr;
    const nlohmann::json& j = *parsed;
    if (!j.is_array()) return error = "script " + source + ": expected a list of steps", nullptr;
    auto script = std::make_unique<InputScript>();
    script->source_ = source;
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& sj = j[i];
        auto bad = [&](const std::string& why) {
            error = "script " + source + ": step " + std::to_string(i) + " " + StepLabel(sj) + ": " + why;
            return nullptr;
        };
        // One action per object, because the keys of a JSON object carry no order to play them in.
        if (!sj.is_object() || sj.size() != 1) return bad("expected an object with one action");
        const std::string& action = sj.begin().key();
        const nlohmann::json& v = sj.begin().value();
        Step s;
        s.kind = Kind::Wait;
        // Stored with the step so that Fail can quote it after the JSON is gone.
        s.label = StepLabel(sj);
        if (action == "wait") {
            if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>()))
                return bad("\"wait\" needs a number of seconds, 0 or more");
            s.seconds = v.get<double>();
        } else if (action == "click" || action == "screenshot" || action == "report") {
            if (!v.is_string() || v.get<std::string>().empty()) return bad("\"" + action + "\" needs a non-empty string");
            s.kind = action == "click" ? Kind::Click : action == "screenshot" ? Kind::Screenshot : Kind::Report;
            s.text = v.get<std::string>();
        } else if (action == "press" || action == "drag" || action == "release" || action == "tap") {
            if (!ReadPoint(v, s.point)) return bad("\"" + action + "\" needs [x, y] in pixels");
            s.kind = action == "press" ? Kind::Press : action == "drag" ? Kind::Drag : action == "release" ? Kind::Release : Kind::Tap;
        } else if (action == "seed") {
            // Negative numbers and fractions are refused here, before the value is read as 64-bit
            // unsigned.
            if (!v.is_number_unsigned()) return bad("\"seed\" needs a whole number, 0 or more");
            if (i != 0) return bad("\"seed\" can only be the first step");
            s.kind = Kind::Seed;
            script->seed_ = v.get<uint64_t>();
        } else if (action == "size") {
            // The type checks come first so that the reads cannot throw, and the limits are
            // compared as long long, before the values are narrowed to int.
            if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
                v[0].get<long long>() < 64 || v[1].get<long long>() < 64 || v[0].get<long long>() > 16384 ||
                v[1].get<long long>() > 16384)
                return bad("\"size\" needs [width, height], each 64 to 16384 pixels");
            s.kind = Kind::Size;
            s.point = {v[0].get<float>(), v[1].get<float>()};
            // A size before any input is the screen the session started on.
            const bool leading = std::all_of(script->steps_.begin(), script->steps_.end(),
                                             [](const Step& e) { return e.kind == Kind::Seed; });
            if (leading) script->size_ = std::pair{v[0].get<int>(), v[1].get<int>()};
        } else if (action == "key") {
            if (!v.is_string() || v.get<std::string>() != "Escape") return bad("\"key\" knows only \"Escape\"");
            s.kind = Kind::Key;
            s.text = v.get<std::string>();
        } else if (action == "device") {
            if (!v.is_string() || (v.get<std::string>() != "touch" && v.get<std::string>() != "mouse"))
                return bad("\"device\" needs \"touch\" or \"mouse\"");
            s.kind = Kind::Device;
            s.number = v.get<std::string>() == "touch" ? 1 : 0;
        } else if (action == "fingers") {
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 10)
                return bad("\"fingers\" needs a whole number from 0 to 10");
            s.kind = Kind::Fingers;
            s.number = v.get<int>();
        } else {
            return bad("unknown action " + JsonReader::Quote(action));
        }
        script->steps_.push_back(std::move(s));
    }
    return script;
}

std::unique_ptr<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    auto text = Resources::ReadFile(file);
    if (!text) return error = "script " + file.string() + ": cannot be read", nullptr;
    return Parse(*text, file.string(), error);
}

// Returns false so that BeforeFrame can record the error and stop in one statement. It reads
// steps_[index_], so index_ must still point at a step.
bool InputScript::Fail(const std::string& why) {
    error_ = "script " + source_ + ": step " + std::to_string(index_) + " " + steps_[index_].label + ": " + why;
    return false;
}

// The phase is reset along with the index; otherwise a click after a wait would begin at its
// release.
void InputScript::Next() {
    ++index_;
    phase_ = 0;
}

// True means the world should take a frame before the next call; false means the script has ended
// or failed. Inside the loop, `continue` goes on to the next step in the same frame, while `return
// true` lets the world run first.
bool InputScript::BeforeFrame(World& world) {
    if (finished_ || failed()) return false;
    Input& in = world.input;
    while (index_ < steps_.size()) {
        const Step& s = steps_[index_];
        switch (s.kind) {
            case Kind::Wait:
                // The deadline is set when the step is first reached, not when the script starts.
                // If unscaled time grows by 0.05 a frame, a wait of 0.1 lasts two frames; a wait
                // of 0 passes at once. The small tolerance stops rounding in the summed time from
                // costing an extra frame.
                if (phase_ == 0) {
                    waitUntil_ = world.time.unscaledTime + s.seconds;
                    phase_ = 1;
                }
                if (world.time.unscaledTime + 1e-9 >= waitUntil_) {
                    Next();
                    continue;
                }
                return true;
            // Each pointer step gives up the frame, so a press and the release after it are not
            // merged into one.
            case Kind::Press:
                in.Press(s.point);
                Next();
                return true;
            case Kind::Drag:
                in.Move(s.point);
                Next();
                return true;
            case Kind::Release:
                in.Release(s.point);
                Next();
                return true;
            case Kind::Tap:
            case Kind::Click:
                // Both take two calls: press now, release before the following frame. clickAt_
                // keeps the point between them, so the release lands where the press did even if
                // the target has moved since.
                if (phase_ == 0) {
                    if (s.kind == Kind::Click) {
                        // Looked up when the step runs, so a script can name objects that did not
                        // exist when it was parsed.
                        GameObject* target = FindControl(world, s.text);
                        if (!target) return Fail("no active object " + JsonReader::Quote(s.text) + " on any canvas");
                        // Layout comes before the scrolling and the rects are read after both,
                        // because the click point depends on where the target ends up.
                        world.Service<UISystem>().Layout();
                        // A control scrolled out of sight is scrolled back first, as a finger would.
                        ScrollRect::BringIntoView(*target);
                        auto* rt = target->GetComponent<RectTransform>();
                        if (!rt || !rt->laidOut() || rt->pixelRect().empty())
                            return Fail(JsonReader::Quote(s.text) + " is not a visible element of a canvas");
                        // Aims at the middle of the part that shows: a target 200 pixels wide with
                        // only its left 100 visible is clicked 50 from its left edge, not at 100,
                        // where it is cut off.
                        clickAt_ = rt->visiblePixelRect().empty() ? rt->pixelRect().center() : rt->visiblePixelRect().center();
                        // Tested before pressing, so the script stops with a message instead of
                        // clicking whatever lies on top.
                        if (const GameObject* cover = CoverOf(world.Service<UISystem>(), target, clickAt_))
                            return Fail(JsonReader::Quote(s.text) + " is covered by " + NameOnCanvas(cover) + "; the click would not reach it");
                    } else {
                        // A tap uses its pixels as given, with no target to look up and no test
                        // for what covers the point.
                        clickAt_ = s.point;
                    }
                    in.Press(clickAt_);
                    phase_ = 1;
                } else {
                    in.Release(clickAt_);
                    Next();
                }
                return true;
            case Kind::Screenshot:
            case Kind::Report: {
                const auto& callback = s.kind == Kind::Screenshot ? host.screenshot : host.report;
                // A host without this callback only causes a warning, and the script goes on; a
                // callback that reports failure ends it.
                if (!callback) {
                    Log::Warn("script {}: step {}: this run cannot write '{}'; skipped", source_, index_, s.text);
                } else {
                    std::string why;
                    if (!callback(s.text, why)) return Fail(why.empty() ? "could not write " + JsonReader::Quote(s.text) : why);
                }
                // No frame passes here, so the host's callback sees the world as the last frame
                // left it.
                Next();
                continue;
            }
            case Kind::Seed:
                // Applied by the runner before the game started.
                Next();
                continue;
            case Kind::Size:
            case Kind::Key: {
                std::string why;
                // Unlike a screenshot or report, a missing resize or key callback fails the
                // script. The comma expressions set the reason and then yield false.
                const bool done = s.kind == Kind::Size
                                      ? (host.resize ? host.resize(static_cast<int>(s.point.x), static_cast<int>(s.point.y), why)
                                                     : (why = "this run cannot change the screen size", false))
                                      : (host.key ? host.key(s.text, why) : (why = "this run takes no keys", false));
                if (!done) return Fail(why);
                Next();
                continue;
            }
            case Kind::Device:
                // Holds until another device step changes it, as the finger count does.
                in.isTouchDevice = s.number == 1;
                Next();
                continue;
            case Kind::Fingers:
                in.touchCount = s.number;
                Next();
                continue;
        }
    }
    // Reached only when the steps have run out; failures return earlier and leave finished_ false.
    finished_ = true;
    return false;
}

// Blames the step the script was waiting on. It does nothing once the script has finished or
// failed, so an earlier error is not overwritten.
void InputScript::CutShort(const std::string& why) {
    if (finished_ || failed() || index_ >= steps_.size()) return;
    Fail("not reached: " + why);
}

// Returns true only if the steps were all played without an error within maxFrames frames of
// length dt.
bool InputScript::Run(World& world, float dt, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (!BeforeFrame(world)) return !failed();
        world.Step(dt);
    }
    // One more call after the last frame lets steps that need no frame run and the end be noticed.
    // A lone tap with maxFrames 2 presses, steps, releases and steps; only this call then sets
    // finished_. If the script still wants a frame, it is reported as cut short.
    if (BeforeFrame(world) || !finished_) {
        CutShort("the run stopped after " + std::to_string(maxFrames) + " frames");
        return false;
    }
    return !failed();
}

}  // namespace engine
