/*
 * Drives the editor one frame at a time. A frame applies the requests left by the last drawing,
 * passes the new events to the walk or else to the dialog, preview, plan or command they belong
 * to, derives what is to be shown, and draws it. Drawing collects requests rather than running
 * them, so the document is mostly changed before the derive step, and the frame reports when it
 * must be drawn again. Commands reach the parts through one adapter, whether a key or a request
 * runs them. Edits go through the session, whose revision number tells when derived results are
 * out of date.
 */
#include "editor/editor.h"

#include "editor/command_buttons.h"
#include "editor/command_parts.h"
#include "editor/edits.h"
#include "editor/shaping.h"
#include "files/output_file.h"
#include "gl/preview.h"
#include "gl/web_page.h"

#include <cstdio>
#include <filesystem>
#include <imgui.h>
#include <iostream>
#include <type_traits>
#include <variant>

// The window's parts, as the command table asks for them.
class Editor::Parts final : public CommandParts {
  public:
    // The members handed to the base are declared before parts_ in Editor, so they are already
    // constructed when the constructor's initializer list makes this object.
    explicit Parts(Editor& e) : CommandParts(e.session_, e.files_, e.plan_, e.shown_), e_(e) {}

    const doc::DrawOptions& drawOptions() const override { return e_.tools_.drawOptions(); }
    void toggleInnerHoles() override { e_.tools_.toggleInnerHoles(); }
    const ShapeSettings& shape() const override { return e_.tools_.shape(); }
    const TransformValues& transformValues() const override { return e_.tools_.transformValues(); }
    bool previewVisible() const override { return e_.preview_.visible(); }
    void togglePreview() override { e_.preview_.toggle(); }
    bool lookAtSelection() override { return e_.preview_.frameSelection(session, shown); }
    bool walking() const override { return e_.walk_.walking(); }
    void walkFromHere() override { e_.walkFromHere(); }
    void stopWalking() override { e_.walk_.stop(); }
    // While walking, the surface is the one at the crosshair; otherwise it is the one under the
    // pointer in the preview.
    std::optional<DocSurface> aimedAt() const override {
        return e_.walk_.walking() ? e_.walk_.atCrosshair() : e_.preview_.hovered();
    }
    void putOnClipboard(const std::string& text) override {
        // Either clipboard function may be unset, and calling an empty std::function throws.
        // Without them, putting does nothing and getting gives no text.
        if (e_.clipboard_.put) {
            e_.clipboard_.put(text);
        }
    }
    std::optional<std::string> clipboardText() override {
        return e_.clipboard_.get ? e_.clipboard_.get() : std::nullopt;
    }
    void openInViewer() override { e_.openInViewer(); }
    // Two flags, since they last differently: helpOpen_ makes route() give the keys to the help
    // for as long as it is open, while openHelp_ asks for it to be opened this frame.
    void openHelp() override { e_.helpOpen_ = e_.openHelp_ = true; }

  private:
    Editor& e_;
};

Editor::Editor(std::string path, const Preferences& preferences, std::string preferencesPath)
    : parts_(std::make_unique<Parts>(*this)), preferencesPath_(std::move(preferencesPath)),
      window_(preferences.window) {
    preview_.setVisible(preferences.previewVisible);
    preview_.setShare(preferences.previewShare);
    if (preferences.gridStep) {
        plan_.chooseGridStep(*preferences.gridStep);
    }
    tools_.setHeightStep(preferences.heightStep);
    // Set before onRecentChanged is assigned below, so applying the preferences cannot write them
    // back.
    files_.setRecent(preferences.recent);
    // Opening a map resets both views, while recovering one only fits the plan again and leaves
    // the preview's camera alone.
    files_.onOpened = [this] {
        plan_.reset();
        preview_.reset();
    };
    files_.onRecovered = [this] { plan_.refit(); };
    files_.onRecentChanged = [this] { savePreferences(); };
    files_.onPublish = [this](const std::string& page, std::string& told) {
        return publishPage(page, told);
    };
    files_.openLater(path);
}

Editor::~Editor() = default;

Preferences Editor::preferences() const {
    Preferences kept;
    kept.window = window_;
    kept.previewVisible = preview_.visible();
    kept.previewShare = preview_.share();
    kept.gridStep = plan_.chosenGridStep();
    kept.heightStep = tools_.shape().heightStep;
    kept.recent = files_.recent();
    return kept;
}

void Editor::savePreferences() {
    if (preferencesPath_.empty()) {
        return;
    }
    // Another editor's recent files, written since, stay on the list.
    Preferences kept = preferences();
    std::string error;
    const bool saved = save_merged_preferences(preferencesPath_, kept, files_.forgotten(), error);
    // The merge may have changed the list in `kept`, so it goes back to the file side whether or
    // not the write succeeded.
    files_.setRecent(kept.recent);
    // The same failure is told once, however often saving is tried. A success clears the memory of
    // it, so if it comes back later it is told again.
    if (saved) {
        preferencesError_.clear();
    } else if (error != preferencesError_) {
        preferencesError_ = error;
        std::fprintf(stderr, "sectoredit: the preferences are not kept: %s\n", error.c_str());
    }
}

void Editor::openPending() {
    files_.openPending();
}

void Editor::focused() {
    files_.checkDisk();
}

std::string Editor::endBySignal(int signal) {
    return files_.endBySignal(signal);
}

bool Editor::tick(double now) {
    now_ = now;
    // When the viewer has just ended, the file side's work waits for the next tick.
    if (viewerEnded()) {
        return true;
    }
    return files_.tick(now);
}

// Fades are measured against the time of the last tick(), so this is current only if tick() keeps
// being called.
bool Editor::animating() const {
    return now_ < helpFadeUntil_ || fileDialogs_.animating(now_) || walk_.walking() ||
           preview_.flying();
}

Layout Editor::layOut(float scale) const {
    LayoutInput in;
    // The sizes come from ImGui's current display, font and style, so this must be called inside
    // an ImGui frame.
    const ImGuiIO& io = ImGui::GetIO();
    in.window = {io.DisplaySize.x, io.DisplaySize.y};
    in.scale = scale;
    in.menuHeight = ImGui::GetFrameHeight();
    in.statusHeight = ImGui::GetFrameHeightWithSpacing();
    in.preview = preview_.visible();
    in.previewShare = preview_.share();
    return layout_frame(in);
}

bool Editor::frame(const std::vector<InputEvent>& events, float scale) {
    helpClosing_ = false;
    // What the last frame's drawing asked for, in the order it asked.
    for (Request& request : requests_.takeAll()) {
        apply(request);
    }
    // A question (the window manager's close, a file changed on disk) is
    // for the plan, where its dialog shows: the walk gives way to it.
    if (walk_.walking() && files_.question() != FileSide::Question::None) {
        // Stopped before the events are looked at, so this frame already draws the plan and the
        // dialog.
        walk_.stop();
    }
    if (walk_.walking()) {
        // A key tapped between two polls of the keys still counts (Escape ends the walk).
        for (const InputEvent& event : events) {
            key(event, false);
            if (event.kind == InputKind::ButtonDown && event.button == MouseButton::Left) {
                selectSurface(walk_.atCrosshair(), (event.mods & plan::MOD_SHIFT) != 0);
            }
        }
        // The keys above may have changed the document, so the shown one is brought up to date
        // before the walk takes it.
        followShown();
        walk_.refresh(shown_);
        // Asked again because a key may have ended the walk. If so, the frame goes on to draw the
        // plan; if not, the panels are neither updated nor drawn.
        if (walk_.walking()) {
            walk_.draw(preview_.renderer());
            return false;
        }
    }
    // The events of the frame that ended a walk were the walk's. The input
    // acts on the layout the author saw: the last frame's.
    if (!walk_.ended()) {
        for (const InputEvent& event : events) {
            route(event);
        }
    }
    // Asked after all the events, since a shape can be closed by a key as well as by the mouse.
    if (plan_.takeShapeClosed()) {
        tools_.focusFloor();
    }
    // Before derive(), so that an edit made in 3D shows in this same frame.
    editIn3D();
    derive(scale);
    // Taken after derive() and before draw(): a later revision means that the drawing changed the
    // document, and what was drawn is already old. The popup state is compared in the same way.
    const std::uint64_t derived = session_.revision();
    const bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    draw(scale);
    // Once more when the drawing asked for something, when the file side
    // changed the document while its dialog was drawn, or when a dialog
    // opened or closed.
    return !requests_.empty() || session_.revision() != derived ||
           popup != ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

// The branch is chosen at compile time from the request's type. A new request type without a
// branch here would compile and do nothing.
void Editor::apply(Request& request) {
    std::visit(
        [this](auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, request::RunCommand>) {
                runCommand(*r.command);
            } else if constexpr (std::is_same_v<R, request::Edit>) {
                r.edit(session_);
            } else if constexpr (std::is_same_v<R, request::FocusProblem>) {
                const Focus focus = focus_of(session_.document(), r.problem);
                // The selection changes even when the problem has no place to centre on.
                session_.select(focus.selection);
                if (focus.centre) {
                    plan_.centreOn(*focus.centre);
                }
            } else if constexpr (std::is_same_v<R, request::ApplyFix>) {
                apply_fix(session_, r.fix);
            } else if constexpr (std::is_same_v<R, request::GoToStep>) {
                session_.goTo(r.step);
            } else if constexpr (std::is_same_v<R, request::OpenRecent>) {
                files_.openRecent(r.path);
            } else if constexpr (std::is_same_v<R, request::ForgetRecent>) {
                files_.forgetRecent(r.path);
            }
        },
        request);
}

// What is shown, worked out once a frame after every request is applied:
// the layout, the plan's drag result and sketch, the heights dragged in 3D,
// the shown document, the preview's camera.
void Editor::derive(float scale) {
    // Each step uses the ones before it: the plan is placed in the new layout, its update gives
    // the drag result, that and the dragged heights decide the shown document, and the preview
    // comes last because it takes that document.
    layout_ = layOut(scale);
    plan_.place(layout_.plan, scale);
    const bool dialog = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    // With a dialog open the pointer counts as off the plan, wherever it is.
    plan_.update(!dialog && plan_.over(plan_.pointer()), tools_.drawOptions());
    showHeightDrag();
    followShown();
    preview_.update(shown_, now_);
}

void Editor::followShown() {
    // heights_ keeps its address when a new trial replaces the old one, so the pointer alone would
    // not show the change. The stamp goes up with each trial worked out.
    shown_.follow(plan_.dragged(), {heights_ ? &*heights_ : nullptr, heightsStamp_});
}

void Editor::draw(float scale) {
    drawMenu();
    // A button pressed here leaves a request in requests_, which apply() carries out at the start
    // of the next frame, not halfway through the drawing.
    const CommandButtons buttons(command_table(), *parts_, requests_);
    tools_.draw(layout_.left, session_, plan_.tool(), plan_.filter(), buttons, requests_);
    problems_.draw(layout_.problems, plan_.shownProblems(), !plan_.showsDragResult(), files_,
                   session_.document(), requests_);
    history_.draw(layout_.history, session_.history(), requests_);
    drawStatus();
    plan_.draw(shown_.document(), preview_.cameraMark());
    preview_.draw(layout_, shown_, files_.path(), buttons);
    fileDialogs_.draw(scale, now_);
    drawHelp();
}

void Editor::route(const InputEvent& event) {
    // Before any return below, so the plan follows events that a dialog or the preview then takes.
    plan_.track(event);
    const bool typing = ImGui::GetIO().WantTextInput;
    // An open dialog takes every event. ImGui still counts the help as open until it is next
    // drawn, hence helpClosing_: with Escape and then another key in one frame, Escape closes the
    // help and the second key already acts on the editor.
    if (!helpClosing_ && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        if (event.kind != InputKind::KeyDown) {
            plan_.release();
        } else if (helpOpen_) {
            if (event.key == EditorKey::Escape || event.key == EditorKey::F1) {
                helpOpen_ = false;
                helpClosing_ = true;
            }
        } else {
            fileDialogs_.key(event, typing);
        }
        return;
    }
    // The preview has first choice of keys and mouse alike; what it takes goes no further.
    if (preview_.input(event, layout_, now_)) {
        return;
    }
    if (event.kind == InputKind::KeyDown) {
        // A height being set as a shape closed keeps the keys of a height
        // and the commands that work in fields (Ctrl+S); any other key
        // leaves the field and acts as on the plan.
        const bool heightKey = event.key == EditorKey::None || event.key == EditorKey::Enter ||
                               event.key == EditorKey::Escape ||
                               event.key == EditorKey::Backspace || event.key == EditorKey::Tab;
        if (typing && tools_.settingHeights() && event.key == EditorKey::Tab) {
            // At once, before the fields of this frame: what is typed next
            // is the ceiling's, not the floor's while the focus moves.
            tools_.nextHeight();
            return;
        }
        // Asks whether the key has a command that works inside a field. Ctrl+S has one, so it
        // falls through to key() and the field stays; a plain letter has none, so the heights are
        // left first.
        KeyContext inField;
        inField.typing = true;
        inField.drawing = plan_.tool() == plan::Tool::Draw || plan_.tool() == plan::Tool::Rectangle;
        if (typing && tools_.settingHeights() && !heightKey &&
            find_command(command_table(), event, inField) == nullptr) {
            tools_.leaveHeights();
            // `typing` was read before the field was left and is still true, so false is passed
            // here for the key to act as on the plan.
            key(event, false);
            return;
        }
        key(event, typing);
        return;
    }
    if (event.kind == InputKind::Char) {
        if (!typing && !walk_.walking()) {
            plan_.type(event.character);
        }
        return;
    }
    // Only mouse input gets this far besides key releases, which the plan is not given.
    if (event.kind != InputKind::KeyUp) {
        plan_.input(event, tools_.drawOptions());
    }
    // The input just passed on may have been the start tool's click, which the plan holds until it
    // is taken here.
    if (const std::optional<glm::vec2> at = plan_.takeStartPick()) {
        startHere(*at);
    }
}

// The context is built anew for each key, because the command of an earlier key in the same frame
// may have changed the tool or started a walk.
void Editor::key(const InputEvent& event, bool typing) {
    KeyContext context;
    context.typing = typing;
    context.walking = walk_.walking();
    // The rectangle tool takes a typed size, closed by Enter as drawing's corners are.
    context.drawing = plan_.tool() == plan::Tool::Draw || plan_.tool() == plan::Tool::Rectangle;
    context.starting = plan_.tool() == plan::Tool::Start;
    if (const Command* command = find_command(command_table(), event, context)) {
        runCommand(*command);
    }
}

void Editor::runCommand(const Command& command) {
    // `run` is null by default and is not checked, so each row in the table must set it. Nor is
    // `enabled` asked here.
    command.run(*parts_);
}

// Clicks in the preview and at the walk's crosshair both come here, so they select by the same
// rule, worked out from the selection so far.
void Editor::selectSurface(const std::optional<DocSurface>& surface, bool adding) {
    session_.select(clicked_selection(session_.selection(), surface, adding));
}

void Editor::editIn3D() {
    // The click comes first: wheel steps with no surface under the pointer fall back on the
    // selected sectors, and should find the new selection.
    if (const std::optional<PreviewPanel::Click> click = preview_.takeClick()) {
        selectSurface(click->surface, click->adding);
    }
    if (const int steps = preview_.takeHeightWheel(); steps != 0) {
        raise_or_lower(*parts_, steps);
    }
    // Letting go makes the real edit in the session; until then showHeightDrag() only tries it on
    // a copy. A drag back to where it began has 0 steps and edits nothing.
    if (const auto drop = preview_.takeHeightDrop(); drop && drop->steps != 0) {
        shift_surface(session_, drop->surface, drop->steps, tools_.shape());
    }
}

// The height being dragged in 3D, live in both views; a drag that would be
// refused shows the document as it is and says why.
void Editor::showHeightDrag() {
    const std::optional<PreviewPanel::HeightDrag>& drag = preview_.heightDrag();
    const std::optional<SurfaceHeight> height = drag ? surface_height(drag->surface) : std::nullopt;
    // No drag, a surface without a height of its own, or no steps yet: the trial is dropped, so
    // followShown() passes null, and the key is cleared so the next drag is worked out afresh.
    if (!height || drag->steps == 0) {
        heightsFor_.reset();
        heights_.reset();
        return;
    }
    // A drag resting at 3 steps is worked out once, however many frames it lasts. Moving to 4, or
    // a change of the document, gives a different key and a new trial.
    const HeightsFor key{drag->surface, drag->steps, session_.revision()};
    if (!heightsFor_ || !(*heightsFor_ == key)) {
        heightsFor_ = key;
        ++heightsStamp_;
        // Each trial starts from a copy of the session's document, with the steps counted from the
        // undragged height: going from 3 to 4 applies 4, not 3 and then 4 more. The session itself
        // and its revision stay as they were.
        doc::Document trial = session_.document();
        const doc::Result result =
            shift_surface_height(trial, drag->surface, drag->steps, tools_.shape());
        heightsRefused_ = !result;
        if (!result) {
            heightsStatus_ = "Would be refused: " + result.reason;
            heights_.reset();
        } else {
            DocSurface moved;
            moved.kind =
                height->surface == doc::Surface::floor ? SurfaceKind::floor : SurfaceKind::ceiling;
            moved.sector = height->sector;
            // The name is read from `trial` before the next line moves the document out of it.
            heightsStatus_ = surface_name(trial, moved) + " (let go to keep it)";
            heights_ = std::move(trial);
        }
    }
    // Told again in every frame of the drag, from the kept text when nothing was worked out anew.
    session_.status(heightsStatus_, heightsRefused_);
}

// From the point under the cursor on the plan, facing up the plan as the
// viewer starts, or else from the preview's camera.
void Editor::walkFromHere() {
    if (plan_.over(plan_.pointer())) {
        const glm::dvec2 at = plan_.mapAt(plan_.pointer());
        walk_.start(shown_, {float(at.x), float(at.y)}, Camera().yaw, now_);
    } else {
        const Camera camera = orbitCamera(preview_.orbit());
        // The map lies in the x and z of the 3D view, so the camera's height (y) is left out.
        walk_.start(shown_, {camera.position.x, camera.position.z}, preview_.orbit().yaw, now_);
    }
    // Starting may fail, and then the preview keeps its steering.
    if (walk_.walking()) {
        preview_.stopSteering();
    }
}

// The map moves under the start: the plan frames it again and the preview
// shows the viewer's new start view.
void Editor::startHere(glm::vec2 at) {
    // If the start is refused, the tool and both views stay as they are, so another point can be
    // picked.
    if (set_start(session_, at, plan_.startFacing())) {
        plan_.setTool(plan::Tool::Select);
        plan_.frameMap();
        preview_.reset();
    }
}

void Editor::openInViewer() {
    if (viewerRun_.running()) {
        session_.status("The viewer is open already: close it first.", true);
        return;
    }
    ViewerData data;
    std::vector<std::string> missing;
    // The message uses the first missing entry, so findViewerData() must name at least one
    // whenever it returns false.
    if (!findViewerData(dataFolders(files_.path()), data, missing)) {
        session_.status("The viewer cannot start: " + missing.front(), true);
        return;
    }
    std::string error;
    // The viewer gets the document as text from memory, so unsaved changes are in it and nothing
    // needs saving first.
    if (!viewerRun_.start(programBeside("sectorwalk"), doc::write_document(session_.document()),
                          data, error)) {
        session_.status("The viewer cannot start: " + error, true);
        return;
    }
    session_.status("The viewer runs on a copy of the map; the file is left alone.");
}

// Every way out sets `told`. All the checks, and the making of the page, come before the write, so
// a refusal leaves whatever is at `path` as it was.
bool Editor::publishPage(const std::string& path, std::string& told) {
    if (files_.refused()) {
        told = "Not published: the file is kept as it was read (" + files_.refusedReason() + ")";
        return false;
    }
    ViewerData data;
    std::vector<std::string> missing;
    const std::string map = files_.path();
    if (!findViewerData(dataFolders(map), data, missing)) {
        told = "Not published: " + missing.front();
        return false;
    }
    // The files the page is made from. Choosing one of them as the target would destroy it, the
    // map itself included.
    const std::vector<std::string> inputs = {map, data.vertex_shader, data.fragment_shader,
                                             data.ball_texture, data.map_texture};
    if (const std::string input = overwrittenInput(path, inputs); !input.empty()) {
        told = "Not published: the page would be written over " + input;
        return false;
    }
    WebPageInput input;
    input.map = doc::write_document(session_.document());
    // A map without a path still needs a name, which also serves as the page's title.
    input.map_name = map.empty() ? "untitled.txt" : std::filesystem::path(map).filename().string();
    input.title = input.map_name;
    input.data = data;
    std::string page;
    std::string error;
    bool refused = false;
    if (!makeWebPage(input, page, error, refused)) {
        // The whole report (check's lines, a compiler's log) on standard
        // error; its first line in the status line.
        std::cerr << "sectoredit: no web page made:\n" << error;
        // Without a line break, find() gives npos and substr() keeps the whole text.
        told = refused ? "Not published: the viewer refuses this map (see the problems)"
                       : "Not published: " + error.substr(0, error.find('\n'));
        return false;
    }
    std::string warning;
    // A warning does not undo the success: the page is written, and the warning is added in
    // brackets.
    if (!writeFileAtomically(path, page, Link::WriteThrough, error, warning)) {
        told = "Not published: " + error;
        return false;
    }
    told = "Published " + path + ": open it in a web browser to walk the map" +
           (warning.empty() ? "" : " (" + warning + ")");
    return true;
}

bool Editor::viewerEnded() {
    int exitStatus = 0;
    // False while the viewer runs and when none was started. Once it has ended, the status line
    // tells how, and tick() asks for a frame to show it.
    if (!viewerRun_.finished(exitStatus)) {
        return false;
    }
    if (exitStatus == 0) {
        session_.status("The viewer was closed.");
    } else if (exitStatus == 255) {
        session_.status("The viewer refused the map (see the problems).", true);
    } else {
        session_.status("The viewer ended with status " + std::to_string(exitStatus) + ".", true);
    }
    return true;
}

void Editor::dropped(const std::vector<std::string>& paths) {
    // Files dropped during a walk are ignored, not kept for later.
    if (!walk_.walking()) {
        files_.dropped(paths);
    }
}
