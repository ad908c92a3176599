// The editor behind the window. It owns the parts (the session with the
// document, the file side and its dialogs, the plan, the 3D preview,
// walking, and the panels), lays the frame out once from the window's size,
// routes each input event to the part it is for, and carries out what the
// parts ask for. The shell (main.cpp) owns the window and feeds it input
// events in the order they came; everything is drawn with ImGui.
#pragma once

#include "editor/command_parts.h"
#include "editor/commands.h"
#include "editor/file_dialogs.h"
#include "editor/file_side.h"
#include "editor/history_panel.h"
#include "editor/input.h"
#include "editor/layout.h"
#include "editor/plan_panel.h"
#include "editor/preferences.h"
#include "editor/preview_panel.h"
#include "editor/problems_panel.h"
#include "editor/requests.h"
#include "editor/session.h"
#include "editor/shown_document.h"
#include "editor/tools_panel.h"
#include "editor/walk_view.h"
#include "files/viewer_run.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Editor {
  public:
    // Will open `path` (or start a new map there when there is no such
    // file), or an untitled map when it is empty, at openPending(): the
    // shell shows the window first. Writes nothing.
    // The preferences kept at `preferencesPath` (none kept when it is
    // empty) are applied, and written again whenever the recent files change
    // and at savePreferences().
    explicit Editor(std::string path, const Preferences& preferences = {},
                    std::string preferencesPath = {});
    ~Editor();
    void openPending();

    // The window's place and size as the window system last told them.
    void windowPlaced(const WindowPlace& place) { window_ = place; }
    // Writes what is to be kept; a failure is told on standard error once.
    void savePreferences();
    Preferences preferences() const;

    // The window got the focus: the file may have changed on disk.
    void focused();
    // A signal ends the editor: the unsaved work goes to the recovery file.
    // What was done, for standard error.
    std::string endBySignal(int signal);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The preview's GL objects go while the context is still current.
    void releaseGL() { preview_.releaseGL(); }

    // One frame: the requests the last one's drawing made applied, the
    // events since then routed (what each asks applied before the next),
    // what is shown derived, and the interface drawn, which collects the
    // requests of its buttons and lists. True when another frame is wanted
    // at once: the drawing asked for something, or changed what it drew.
    bool frame(const std::vector<InputEvent>& events, float scale);

    // Work between frames (the recovery file, the real viewer ending); true
    // when it wants a frame.
    bool tick(double now);
    // A dialog fades in; walking and flying the preview's camera animate.
    bool animating() const;
    bool dragging() const { return plan_.dragging(); }
    // The shown document's compiles and mesh builds so far, for the benchmark.
    std::size_t compiles() const { return shown_.compiles(); }
    std::size_t meshBuilds() const { return shown_.meshBuilds(); }
    // The revision of the document shown by the last frame, for the tests.
    std::uint64_t shownRevision() const { return shown_.revision(); }

    // The window's close button: asks first when there are unsaved changes.
    void requestClose() { files_.requestClose(); }

    // Walking the map in the whole window (walk_view.h). The shell captures
    // the cursor while walking() and gives it the cursor's and the wheel's
    // motion, and a frame of the walking keys as held, at the timer's `now`.
    bool walking() const { return walk_.walking(); }
    void walkFrame(const KeyStates& keys, double now) { walk_.frame(keys, now); }
    void walkCursor(double x, double y) { walk_.cursor(x, y); }
    void walkWheel(double yoffset) { walk_.wheel(yoffset); }

    // Files dropped on the window: the first is opened (asking first when
    // there are unsaved changes).
    void dropped(const std::vector<std::string>& paths);
    bool quit() const { return files_.quit(); }

    std::string title() const { return files_.title(); }

    // The system clipboard, as the shell reaches it: text put there, and the
    // text there (none when it holds no text).
    struct Clipboard {
        std::function<void(const std::string&)> put;
        std::function<std::optional<std::string>()> get;
    };
    void setClipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }

  private:
    Layout layOut(float scale) const;
    void route(const InputEvent& event);
    void key(const InputEvent& event, bool typing);
    void runCommand(const Command& command);
    void apply(Request& request);
    // The derive step: the layout, once a frame, the plan's drag result and
    // sketch, the heights dragged in 3D, the shown document, the preview's camera.
    void derive(float scale);
    void followShown();
    void draw(float scale);
    void walkFromHere();
    // What the 3D panel asked for in this frame's events: a click, Ctrl+wheel
    // steps, a height dragged and let go; and the dragged heights shown.
    void editIn3D();
    void showHeightDrag();
    void selectSurface(const std::optional<DocSurface>& surface, bool adding);
    void startHere(glm::vec2 at); // the start tool's pick
    // File > Publish as web page: the map as it stands (as Save would write
    // it) as the page `sectormap page` makes, written at `path`.
    bool publishPage(const std::string& path, std::string& told);
    void openInViewer();
    bool viewerEnded();
    void drawMenu();
    void drawStatus();
    void drawHelp();
    void drawRecentMenu();

    Session session_;
    FileSide files_{session_};
    FileDialogs fileDialogs_{files_};
    ShownDocument shown_{session_};
    PlanPanel plan_{session_};
    PreviewPanel preview_;
    WalkView walk_{session_};
    ToolsPanel tools_;
    ProblemsPanel problems_;
    HistoryPanel history_;
    ViewerRun viewerRun_;
    Clipboard clipboard_;
    Requests requests_; // what this frame's drawing asked for
    // The parts as the command table reaches them (editor.cpp).
    class Parts;
    std::unique_ptr<CommandParts> parts_;

    // The heights dragged in 3D, as the document they would give, worked
    // out again only when the drag's steps (or the document) change.
    struct HeightsFor {
        DocSurface surface;
        int steps = 0;
        std::uint64_t revision = 0;
        bool operator==(const HeightsFor& o) const {
            return surface == o.surface && steps == o.steps && revision == o.revision;
        }
    };
    std::optional<HeightsFor> heightsFor_;
    std::optional<doc::Document> heights_;
    std::uint64_t heightsStamp_ = 0;
    std::string heightsStatus_;
    bool heightsRefused_ = false;

    Layout layout_;
    double now_ = 0.0;
    bool helpOpen_ = false;
    // The help was closed by a key of this frame: it still shows until it
    // is drawn, but the keys after that one are the editor's again.
    bool helpClosing_ = false;
    bool openHelp_ = false; // the help is to be opened this frame
    double helpFadeUntil_ = 0.0;

    std::string preferencesPath_;
    std::optional<WindowPlace> window_;
    std::string preferencesError_; // the last failure to write them, told once
};
