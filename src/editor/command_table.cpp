// The editor's commands, one row each (the columns are in commands.h). A
// new command is a row here, the operation it runs (edits.h for an edit of
// the document), its test, and its line in the README's key table.
#include "editor/editor.h"

#include "editor/edits.h"
#include "editor/shaping.h"

namespace {

constexpr int CTRL = plan::MOD_CONTROL;
constexpr int SHIFT = plan::MOD_SHIFT;

} // namespace

const std::vector<Command>& Editor::commands() {
    using E = Editor;
    static const std::vector<Command> table =
        {
            // File
            Row("new", "New", "start a new map", [](E& e) { e.files_.newMap(); })
                .key(EditorKey::N, CTRL)
                .on(Menu::File)
                .alsoInFields(),
            Row("open", "Open...", "open another map", [](E& e) { e.files_.openAnother(); })
                .key(EditorKey::O, CTRL)
                .on(Menu::File)
                .alsoInFields(),
            Row("save", "Save", "save", [](E& e) { e.files_.save(); })
                .key(EditorKey::S, CTRL)
                .on(Menu::File)
                .alsoInFields(),
            Row("save_as", "Save as...", "save under another name", [](E& e) { e.files_.saveAs(); })
                .key(EditorKey::S, CTRL | SHIFT)
                .on(Menu::File)
                .alsoInFields(),
            Row("publish", "Publish as web page...",
                "write the map as one web page that walks it in a browser",
                [](E& e) { e.files_.publish(); })
                .on(Menu::File),
            Row("open_in_viewer", "Open in the viewer",
                "open the map in the viewer (a copy: the file is left alone)",
                [](E& e) { e.openInViewer(); })
                .key(EditorKey::R, CTRL)
                .on(Menu::File, true)
                .once(),
            Row("quit", "Quit", "close the editor", [](E& e) { e.files_.requestClose(); })
                .on(Menu::File, true),

            // Edit
            Row("undo", "Undo",
                "undo; in the middle of a drag or a paste, cancel it; while drawing, take the last "
                "corner back",
                [](E& e) {
                    if (!e.plan_.takeBack()) {
                        e.session_.undo();
                    }
                })
                .key(EditorKey::Z, CTRL)
                .on(Menu::Edit)
                .enabledWhen([](const E& e) {
                    return e.plan_.unfinished() || e.session_.history().can_undo();
                }),
            Row("redo", "Redo", "redo", [](E& e) { e.session_.redo(); })
                .key(EditorKey::Z, CTRL | SHIFT)
                .key(EditorKey::Y, CTRL)
                .on(Menu::Edit)
                .enabledWhen([](const E& e) { return e.session_.history().can_redo(); }),
            Row("select_all", "Select all", "select every sector",
                [](E& e) { select_all(e.session_); })
                .key(EditorKey::A, CTRL)
                .on(Menu::Edit, true),
            Row("select_none", "Select none", "select nothing", [](E& e) { e.session_.select({}); })
                .key(EditorKey::A, CTRL | SHIFT)
                .on(Menu::Edit),
            Row("delete", "Delete", "delete the selection",
                [](E& e) { delete_selection(e.session_); })
                .key(EditorKey::Delete)
                .on(Menu::Edit, true),
            Row("join", "Join two sectors", "join the two selected sectors",
                [](E& e) { join_selection(e.session_); })
                .key(EditorKey::J)
                .key(EditorKey::J, CTRL)
                .on(Menu::Edit)
                .buttonLabel("Join")
                .alsoInFields(),

            // The clipboard: map text
            Row("copy", "Copy", "copy the selected sectors to the clipboard as map text",
                [](E& e) { e.copySelection(false); })
                .key(EditorKey::C, CTRL)
                .on(Menu::Edit, true),
            Row("cut", "Cut", "copy the selected sectors to the clipboard and delete them",
                [](E& e) { e.copySelection(true); })
                .key(EditorKey::X, CTRL)
                .on(Menu::Edit),
            Row("paste", "Paste",
                "paste the clipboard's map text: the sectors follow the cursor, a click places "
                "them",
                [](E& e) { e.paste(); })
                .key(EditorKey::V, CTRL)
                .on(Menu::Edit),
            Row("duplicate", "Duplicate",
                "duplicate the selected sectors: the copies follow the cursor, a click places them",
                [](E& e) { e.duplicate(); })
                .key(EditorKey::D, CTRL)
                .on(Menu::Edit),

            // Selection
            Row("selection_filter", "Pick only: cycle",
                "restrict clicks and boxes to points, then walls, then sectors, then all again",
                [](E& e) { e.plan_.cycleFilter(); })
                .key(EditorKey::K)
                .on(Menu::Edit, true)
                .buttonLabel("Cycle"),
            Row("select_same_floor", "Select the same floor",
                "select every sector with the selected sector's floor height",
                [](E& e) { select_similar(e.session_, false); })
                .key(EditorKey::F, SHIFT)
                .on(Menu::Edit),
            Row("select_same_ceiling", "Select the same ceiling",
                "select every sector with the selected sector's ceiling height",
                [](E& e) { select_similar(e.session_, true); })
                .key(EditorKey::C, SHIFT)
                .on(Menu::Edit),

            // Transforms of the selection, about its middle snapped to the grid
            Row("rotate_left", "Rotate a quarter turn left",
                "rotate the selection a quarter turn counter-clockwise",
                [](E& e) { e.transform(doc::Transform::rotated(90)); })
                .key(EditorKey::Q)
                .on(Menu::Edit, true),
            Row("rotate_right", "Rotate a quarter turn right",
                "rotate the selection a quarter turn clockwise",
                [](E& e) { e.transform(doc::Transform::rotated(-90)); })
                .key(EditorKey::E)
                .on(Menu::Edit),
            Row("mirror_left_right", "Mirror left to right",
                "mirror the selection across the vertical through its middle",
                [](E& e) { e.transform(doc::Transform::mirrored(doc::Transform::Axis::vertical)); })
                .key(EditorKey::M)
                .on(Menu::Edit),
            Row("mirror_top_bottom", "Mirror top to bottom",
                "mirror the selection across the horizontal through its middle",
                [](E& e) {
                    e.transform(doc::Transform::mirrored(doc::Transform::Axis::horizontal));
                })
                .key(EditorKey::M, SHIFT)
                .on(Menu::Edit),
            Row("move_by", "Move by the offset",
                "move the selection by the offset in the left panel",
                [](E& e) { e.transform(doc::Transform::moved(e.tools_.transformValues().offset)); })
                .on(Menu::Edit)
                .buttonLabel("Move"),
            Row("rotate_by", "Rotate by the angle",
                "rotate the selection by the degrees in the left panel, counter-clockwise",
                [](E& e) {
                    e.transform(doc::Transform::rotated(e.tools_.transformValues().degrees));
                })
                .on(Menu::Edit)
                .buttonLabel("Rotate"),
            Row("scale_by", "Scale by the factor",
                "scale the selection by the factor in the left panel",
                [](E& e) {
                    e.transform(doc::Transform::scaled(e.tools_.transformValues().factor));
                })
                .on(Menu::Edit)
                .buttonLabel("Scale"),

            // The tools
            Row("select_tool", "Select and move",
                "select and move: click, Shift+click, drag a box or the selection",
                [](E& e) { e.plan_.setTool(plan::Tool::Select); })
                .key(EditorKey::S)
                .checkedWhen([](const E& e) { return e.plan_.tool() == plan::Tool::Select; }),
            Row("draw_tool", "Draw a sector",
                "draw a sector: click corners, first corner or Enter closes; type a length or x,y "
                "and Enter for the next corner",
                [](E& e) { e.plan_.setTool(plan::Tool::Draw); })
                .key(EditorKey::D)
                .buttonLabel("Draw")
                .checkedWhen([](const E& e) { return e.plan_.tool() == plan::Tool::Draw; }),
            Row("finish_drawing", "Close the outline", "close the outline being drawn",
                [](E& e) { e.plan_.finishDrawing(e.tools_.drawOptions()); })
                .key(EditorKey::Enter)
                .in(Scope::Drawing),
            Row("take_back_corner", "Take back a corner", "take the last corner back",
                [](E& e) { e.plan_.takeBackCorner(); })
                .key(EditorKey::Backspace)
                .in(Scope::Drawing),
            Row("rectangle_tool", "Draw a rectangle",
                "draw a rectangle: drag from corner to corner; Shift makes it a square",
                [](E& e) { e.plan_.setTool(plan::Tool::Rectangle); })
                .key(EditorKey::R)
                .buttonLabel("Rectangle")
                .checkedWhen([](const E& e) { return e.plan_.tool() == plan::Tool::Rectangle; }),
            Row("split_tool", "Split a wall", "split the wall where it is clicked",
                [](E& e) { e.plan_.setTool(plan::Tool::Split); })
                .key(EditorKey::W)
                .checkedWhen([](const E& e) { return e.plan_.tool() == plan::Tool::Split; }),
            Row("cancel", "Cancel", "cancel the drawing, the drag, the paste or the selection",
                [](E& e) {
                    if (!e.plan_.cancel()) {
                        e.session_.select({});
                    }
                })
                .key(EditorKey::Escape),
            // While the start is picked, the arrows turn it rather than nudge.
            Row("face_up", "Up", "the start faces up the plan",
                [](E& e) { e.plan_.setStartFacing(doc::Facing::up); })
                .key(EditorKey::Up)
                .in(Scope::Starting)
                .checkedWhen([](const E& e) { return e.plan_.startFacing() == doc::Facing::up; }),
            Row("face_right", "Right", "the start faces right on the plan",
                [](E& e) { e.plan_.setStartFacing(doc::Facing::right); })
                .key(EditorKey::Right)
                .in(Scope::Starting)
                .checkedWhen(
                    [](const E& e) { return e.plan_.startFacing() == doc::Facing::right; }),
            Row("face_down", "Down", "the start faces down the plan",
                [](E& e) { e.plan_.setStartFacing(doc::Facing::down); })
                .key(EditorKey::Down)
                .in(Scope::Starting)
                .checkedWhen([](const E& e) { return e.plan_.startFacing() == doc::Facing::down; }),
            Row("face_left", "Left", "the start faces left on the plan",
                [](E& e) { e.plan_.setStartFacing(doc::Facing::left); })
                .key(EditorKey::Left)
                .in(Scope::Starting)
                .checkedWhen([](const E& e) { return e.plan_.startFacing() == doc::Facing::left; }),
            Row("nudge_left", "Nudge left", "nudge the selection left by one grid step",
                [](E& e) { e.nudge(-1.0f, 0.0f); })
                .key(EditorKey::Left),
            Row("nudge_right", "Nudge right", "nudge the selection right by one grid step",
                [](E& e) { e.nudge(1.0f, 0.0f); })
                .key(EditorKey::Right),
            Row("nudge_up", "Nudge up", "nudge the selection up the plan by one grid step",
                [](E& e) { e.nudge(0.0f, -1.0f); })
                .key(EditorKey::Up),
            Row("nudge_down", "Nudge down", "nudge the selection down the plan by one grid step",
                [](E& e) { e.nudge(0.0f, 1.0f); })
                .key(EditorKey::Down),

            // Map: heights by the height step, stairs and ramps, walls, the start
            Row("raise_floors", "Raise floors",
                "raise the floor, ceiling or step under the pointer in 3D, else the selected "
                "sectors' floors, by the height step",
                [](E& e) { e.raiseOrLower(1); })
                .key(EditorKey::PageUp)
                .on(Menu::Map),
            Row("lower_floors", "Lower floors",
                "lower the floor, ceiling or step under the pointer in 3D, else the selected "
                "sectors' floors, by the height step",
                [](E& e) { e.raiseOrLower(-1); })
                .key(EditorKey::PageDown)
                .on(Menu::Map),
            Row("raise_ceilings", "Raise ceilings",
                "raise the selected sectors' ceilings by the height step",
                [](E& e) {
                    shift_selection(e.session_, doc::Surface::ceiling, 1, e.tools_.shape());
                })
                .key(EditorKey::PageUp, SHIFT)
                .on(Menu::Map),
            Row("lower_ceilings", "Lower ceilings",
                "lower the selected sectors' ceilings by the height step",
                [](E& e) {
                    shift_selection(e.session_, doc::Surface::ceiling, -1, e.tools_.shape());
                })
                .key(EditorKey::PageDown, SHIFT)
                .on(Menu::Map),
            Row("raise_sectors", "Raise sectors",
                "raise the selected sectors, floor and ceiling, by the height step",
                [](E& e) { shift_selection(e.session_, doc::Surface::both, 1, e.tools_.shape()); })
                .key(EditorKey::PageUp, CTRL)
                .on(Menu::Map),
            Row("lower_sectors", "Lower sectors",
                "lower the selected sectors, floor and ceiling, by the height step",
                [](E& e) { shift_selection(e.session_, doc::Surface::both, -1, e.tools_.shape()); })
                .key(EditorKey::PageDown, CTRL)
                .on(Menu::Map),
            Row("split_steps", "Split into steps",
                "cut the selected wall's sector into steps climbing from that wall (how many, and "
                "the height step, in the left panel)",
                [](E& e) { split_into_steps(e.session_, e.tools_.shape()); })
                .on(Menu::Map, true),
            Row("make_stairs", "Make stairs",
                "the selected sectors, in the order selected, a height step apart from the first",
                [](E& e) { make_stairs(e.session_, e.tools_.shape()); })
                .on(Menu::Map),
            Row("ramp_floors", "Ramp floors",
                "the floors of the selected sectors evenly from the first one's to the last one's",
                [](E& e) { ramp_selection(e.session_, doc::Surface::floor); })
                .on(Menu::Map),
            Row("ramp_ceilings", "Ramp ceilings",
                "the ceilings of the selected sectors evenly from the first one's to the last "
                "one's",
                [](E& e) { ramp_selection(e.session_, doc::Surface::ceiling); })
                .on(Menu::Map),
            Row("tidy", "Tidy walls",
                "merge walls that run straight on, in the selected sectors or the whole map",
                [](E& e) { tidy_walls(e.session_); })
                .on(Menu::Map, true),
            Row("start_tool", "Set start here",
                "pick the viewer's start on the plan, facing the way chosen in the left panel",
                [](E& e) { e.plan_.setTool(plan::Tool::Start); })
                .key(EditorKey::T)
                .on(Menu::Map, true)
                .checkedWhen([](const E& e) { return e.plan_.tool() == plan::Tool::Start; }),
            Row("make_opening", "Make an opening",
                "an opening in the selected wall where it was clicked, to the room beside it or "
                "across a gap of up to 4 (width, sill and top in the left panel; a door's sill is "
                "0)",
                [](E& e) { make_opening(e.session_, e.plan_.lastPick(), e.tools_.shape()); })
                .key(EditorKey::O)
                .on(Menu::Map),
            Row("hole_kind", "Holes become sectors",
                "a shape drawn wholly inside a sector becomes a sector of its own there (a "
                "platform, a pit), with the new floor and ceiling; otherwise a pillar",
                [](E& e) { e.tools_.toggleInnerHoles(); })
                .key(EditorKey::H)
                .on(Menu::Map)
                .checkedWhen([](const E& e) { return e.tools_.drawOptions().inner_holes; }),
            // View
            Row("finer_grid", "Finer grid", "halve the grid step (down to 1/64)",
                [](E& e) { e.plan_.scaleGrid(0.5); })
                .key(EditorKey::LeftBracket)
                .on(Menu::View),
            Row("coarser_grid", "Coarser grid", "double the grid step (up to 64)",
                [](E& e) { e.plan_.scaleGrid(2.0); })
                .key(EditorKey::RightBracket)
                .on(Menu::View),
            Row("frame", "Frame the map", "frame the whole map", [](E& e) { e.plan_.frameMap(); })
                .key(EditorKey::F)
                .key(EditorKey::Home)
                .on(Menu::View),
            Row("preview", "3D preview",
                "show or hide the 3D preview (drag the bar between them to share the room)",
                [](E& e) { e.preview_.toggle(); })
                .key(EditorKey::P)
                .on(Menu::View)
                .checkedWhen([](const E& e) { return e.preview_.visible(); })
                .once(),
            Row("walk", "Walk from here",
                "walk from the point under the cursor, or from the preview's camera",
                [](E& e) { e.walkFromHere(); })
                .key(EditorKey::G)
                .on(Menu::View)
                .once(),
            Row("frame_in_3d", "Look at the selection in 3D",
                "the 3D preview looks at the selection from inside the map, at eye height",
                [](E& e) {
                    if (!e.preview_.frameSelection(e.session_, e.shown_)) {
                        e.session_.status("Select something to look at it in 3D.", true);
                    }
                })
                .key(EditorKey::L)
                .on(Menu::View),
            Row("stop_walking", "Back to the plan", "back to the plan",
                [](E& e) { e.walk_.stop(); })
                .key(EditorKey::Escape)
                .in(Scope::Walking),
            Row("raise_at_crosshair", "Raise at the crosshair",
                "raise the floor, ceiling or step at the crosshair by the height step",
                [](E& e) { e.raiseOrLower(1); })
                .key(EditorKey::PageUp)
                .in(Scope::Walking),
            Row("lower_at_crosshair", "Lower at the crosshair",
                "lower the floor, ceiling or step at the crosshair by the height step",
                [](E& e) { e.raiseOrLower(-1); })
                .key(EditorKey::PageDown)
                .in(Scope::Walking),
            Row("help", "Help", "this help", [](E& e) { e.helpShown_ = e.openHelp_ = true; })
                .key(EditorKey::F1)
                .on(Menu::View),
        };
    return table;
}
