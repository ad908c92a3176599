// The editor's commands, one row each (the columns are in commands.h). A
// new command is a row here, the operation it runs (edits.h for an edit of
// the document), its test, and its line in the manual's key table (docs/sectoredit.md).
#include "document/clipboard.h"
#include "editor/command_parts.h"
#include "editor/commands.h"
#include "editor/edits.h"
#include "editor/shaping.h"

namespace {

// The modifier bits come from the plan, so that a row's keys use the same masks, and they combine
// with |. One letter can serve several rows this way: S alone picks the select tool, Ctrl+S saves
// and Ctrl+Shift+S saves under another name. Changing the mask on one row can therefore make it
// collide with another row of the same letter.
constexpr int CTRL = plan::MOD_CONTROL;
constexpr int SHIFT = plan::MOD_SHIFT;

// By grid steps.
void nudge(CommandParts& p, float x, float y) {
    // The step is read at each nudge, so a change of grid counts from the next key press. The x
    // and y given are directions in whole steps: with a grid step of 0.5, nudging left passes -1,
    // 0 and moves the selection by -0.5, 0. The plan's y grows downwards, which is why nudging up
    // passes -1.
    const float step = float(p.plan.gridStep());
    nudge_selection(p.session, {x * step, y * step});
}

// The selection, about its middle on the grid.
void transform(CommandParts& p, const doc::Transform& transform) {
    // The quarter turns, the mirrors and the three transforms typed in the left panel all come
    // through here, so they share one rule for the middle. The grid step goes along because the
    // middle is snapped to it. Angles are in degrees, positive counter-clockwise: the left turn
    // passes 90 and the right turn -90.
    transform_selection(p.session, transform, float(p.plan.gridStep()));
}

// Serves both the copy and the cut row. A cut is a copy followed by a deletion, in that order: the
// map text has to be made while the sectors are still in the document, and it is on the clipboard
// before anything is deleted.
void copy_selection(CommandParts& p, bool cut) {
    // This is a copy of the list, not a reference to the session's. The cut below empties the
    // selection before it deletes, and it still needs to know which sectors were meant; the
    // messages count them from here too.
    const std::vector<std::size_t> sectors = p.session.selection().sectors;
    const std::string text = doc::copy_text(p.session.document(), sectors);
    // Empty text means there was nothing to copy. Returning here leaves the clipboard with what it
    // held before and the document unchanged, for a cut as well as for a copy.
    if (text.empty()) {
        // The wording follows the row that was run, "to cut them" or "to copy them". Like the
        // other messages here that turn a command down, it passes true as the second argument,
        // which the message of success further down leaves out.
        p.session.status(std::string("Select sectors to ") + (cut ? "cut" : "copy") + " them.",
                         true);
        return;
    }
    p.putOnClipboard(text);
    // Taken once for both the status and the name of the cut's step, so the two agree: one sector
    // gives "1 sector", three give "3 sectors".
    const std::size_t n = sectors.size();
    p.session.status(std::to_string(n) + (n == 1 ? " sector" : " sectors") +
                     " copied to the clipboard as map text.");
    if (cut) {
        // The deletion runs as an edit through the session, which hands over the document and the
        // selection to change. The lambda captures this function's locals by reference, so it
        // relies on being called before run returns; an edit kept for later would need its own
        // copies of the list and the count.
        p.session.run([&](doc::Document& d, doc::Selection& selection) {
            // The selection refers to sectors by number, and the sectors with those numbers are
            // about to go. Clearing it first keeps it from pointing at sectors that no longer
            // exist or at others that have taken their numbers.
            selection = {};
            doc::Result result = doc::delete_sectors(d, sectors);
            // Names the step after what the user did, for example "cut 3 sectors", in place of any
            // name the plain deletion gave it. The rest of the result is passed on as
            // delete_sectors returned it.
            result.step = "cut " + std::to_string(n) + (n == 1 ? " sector" : " sectors");
            return result;
        });
    }
}

// Checks the clipboard in two stages, first that it holds text and then that the text reads as a
// map. Only when both succeed does the plan hear of it, so a failed paste leaves a drawing or a
// drag in progress alone. The session's document is not edited here: the sectors first follow the
// cursor until a click places them.
void paste(CommandParts& p) {
    const std::optional<std::string> text = p.clipboardText();
    // Tests whether there is any text at all, not whether it is empty. An empty string counts as
    // text here and goes on to read_pasted, which decides what to make of it.
    if (!text) {
        p.session.status("Cannot paste: the clipboard holds no text.", true);
        return;
    }
    doc::Document pasted;
    // The text is read into a separate document, so nothing half read can end up in the map being
    // edited. The result converts to a truth value, and when it is false its reason completes the
    // message shown to the user.
    const doc::Result read = doc::read_pasted(*text, pasted);
    if (!read) {
        p.session.status("Cannot paste: " + read.reason, true);
        return;
    }
    // The plan takes over the document that was read. It is moved rather than copied, as this
    // function has no further use for it.
    p.plan.startPaste(std::move(pasted));
}

// Takes the same way as a copy followed by a paste, through map text and back, but without the
// clipboard. What the user copied earlier is still there to paste afterwards.
void duplicate(CommandParts& p) {
    doc::Document copies;
    const std::string text = doc::copy_text(p.session.document(), p.session.selection().sectors);
    // The order of the two tests matters: with nothing to copy the text is empty, and the || stops
    // before read_pasted is called. Past this test, copies holds sectors that were read
    // successfully.
    if (text.empty() || !doc::read_pasted(text, copies)) {
        p.session.status("Select sectors to duplicate them.", true);
        return;
    }
    // From here on a duplicate is an ordinary unfinished paste to the plan, so placing it,
    // cancelling it and undoing it work as they do after Ctrl+V.
    p.plan.startPaste(std::move(copies));
}

} // namespace

// The sign of times gives the direction and its size the number of height steps: the rows pass 1
// to raise and -1 to lower. Both the plan's rows and the walking rows call it, so it sorts out for
// itself which surface is meant. It stands outside the unnamed namespace and so can be linked to
// from other files; a change to its parameters reaches beyond this one.
void raise_or_lower(CommandParts& p, int times) {
    // A surface that is aimed at wins over the selection. With two sectors selected and the
    // pointer over some ceiling in 3D, Page Up moves that ceiling and leaves the selected floors
    // where they are.
    if (const std::optional<DocSurface> at = p.aimedAt()) {
        shift_surface(p.session, *at, times, p.shape());
    } else if (p.walking()) {
        // While walking, a miss ends here with a hint instead of falling back to the selection.
        // Without this branch, pressing Page Up with the crosshair on nothing would move the
        // floors of whatever is selected on the plan, perhaps out of the walker's sight.
        p.session.status("Aim the crosshair at a floor, a ceiling or a step to raise or lower it.",
                         true);
    } else {
        // The fallback moves floors only. Ceilings, and floor and ceiling together, have rows of
        // their own on the same keys with Shift and Ctrl; those call shift_selection directly, so
        // they act on the selection whatever the pointer is over.
        shift_selection(p.session, doc::Surface::floor, times, p.shape());
    }
}

// The rows' lambdas capture nothing and reach everything through the CommandParts they are given,
// so one table serves any set of parts. A row that captured an object would tie the table to the
// first caller's. Whether a command is enabled or checked is likewise worked out from the parts
// when asked, not stored in the row.
const std::vector<Command>& command_table() {
    using P = CommandParts;
    // Built on the first call and const from then on. Rows that share a key must differ in
    // modifier or scope: Escape both cancels and, in Scope::Walking, goes back to the plan, and
    // the arrows nudge except in Scope::Starting, where they turn the start. Look for the key in
    // the whole table before giving it to a new row.
    static const std::vector<Command> table =
        {
            // File
            Row("new", "New", "start a new map", [](P& p) { p.files.newMap(); })
                .key(EditorKey::N, CTRL)
                .on(Menu::File)
                .alsoInFields(),
            Row("open", "Open...", "open another map", [](P& p) { p.files.openAnother(); })
                .key(EditorKey::O, CTRL)
                .on(Menu::File)
                .alsoInFields(),
            Row("save", "Save", "save", [](P& p) { p.files.save(); })
                .key(EditorKey::S, CTRL)
                .on(Menu::File)
                .alsoInFields(),
            Row("save_as", "Save as...", "save under another name", [](P& p) { p.files.saveAs(); })
                .key(EditorKey::S, CTRL | SHIFT)
                .on(Menu::File)
                .alsoInFields(),
            Row("publish", "Publish as web page...",
                "write the map as one web page that walks it in a browser",
                [](P& p) { p.files.publish(); })
                .on(Menu::File),
            Row("open_in_viewer", "Open in the viewer",
                "open the map in the viewer (a copy: the file is left alone)",
                [](P& p) { p.openInViewer(); })
                .key(EditorKey::R, CTRL)
                .on(Menu::File, true)
                .once(),
            Row("quit", "Quit", "close the editor", [](P& p) { p.files.requestClose(); })
                .on(Menu::File, true),

            // Edit
            Row("undo", "Undo",
                "undo; in the middle of a drag or a paste, cancel it; while drawing, take the last "
                "corner back",
                [](P& p) {
                    // The plan gets the first chance and tells whether it had something unfinished
                    // to take back. Only when it had nothing does the session undo an edit. With
                    // three corners drawn, Ctrl+Z removes the third and the history stays as it
                    // was; undoing the session first would change the map beneath a drawing or a
                    // drag still in progress.
                    if (!p.plan.undoUnfinished()) {
                        p.session.undo();
                    }
                })
                .key(EditorKey::Z, CTRL)
                .on(Menu::Edit)
                .enabledWhen([](const P& p) {
                    // Matches the two branches of the action. On a new map with nothing in its
                    // history, the first outline could otherwise not be taken back corner by
                    // corner, as the command would count as disabled while the drawing was going
                    // on.
                    return p.plan.unfinished() || p.session.history().can_undo();
                }),
            Row("redo", "Redo", "redo", [](P& p) { p.session.redo(); })
                .key(EditorKey::Z, CTRL | SHIFT)
                .key(EditorKey::Y, CTRL)
                .on(Menu::Edit)
                .enabledWhen([](const P& p) { return p.session.history().can_redo(); }),
            Row("select_all", "Select all", "select every sector",
                [](P& p) { select_all(p.session); })
                .key(EditorKey::A, CTRL)
                .on(Menu::Edit, true),
            Row("select_none", "Select none", "select nothing", [](P& p) { p.session.select({}); })
                .key(EditorKey::A, CTRL | SHIFT)
                .on(Menu::Edit),
            Row("delete", "Delete", "delete the selection",
                [](P& p) { delete_selection(p.session); })
                .key(EditorKey::Delete)
                .on(Menu::Edit, true),
            Row("join", "Join two sectors", "join the two selected sectors",
                [](P& p) { join_selection(p.session); })
                .key(EditorKey::J)
                .key(EditorKey::J, CTRL)
                .on(Menu::Edit)
                .buttonLabel("Join")
                .alsoInFields(),

            // The clipboard: map text
            Row("copy", "Copy", "copy the selected sectors to the clipboard as map text",
                [](P& p) { copy_selection(p, false); })
                .key(EditorKey::C, CTRL)
                .on(Menu::Edit, true),
            Row("cut", "Cut", "copy the selected sectors to the clipboard and delete them",
                [](P& p) { copy_selection(p, true); })
                .key(EditorKey::X, CTRL)
                .on(Menu::Edit),
            Row("paste", "Paste",
                "paste the clipboard's map text: the sectors follow the cursor, a click places "
                "them",
                [](P& p) { paste(p); })
                .key(EditorKey::V, CTRL)
                .on(Menu::Edit),
            Row("duplicate", "Duplicate",
                "duplicate the selected sectors: the copies follow the cursor, a click places them",
                [](P& p) { duplicate(p); })
                .key(EditorKey::D, CTRL)
                .on(Menu::Edit),

            // Selection
            Row("selection_filter", "Pick only: cycle",
                "restrict clicks and boxes to points, then walls, then sectors, then all again",
                [](P& p) { p.plan.cycleFilter(); })
                .key(EditorKey::K)
                .on(Menu::Edit, true)
                .buttonLabel("Cycle"),
            Row("select_same_floor", "Select the same floor",
                "select every sector with the selected sector's floor height",
                [](P& p) { select_similar(p.session, false); })
                .key(EditorKey::F, SHIFT)
                .on(Menu::Edit),
            Row("select_same_ceiling", "Select the same ceiling",
                "select every sector with the selected sector's ceiling height",
                [](P& p) { select_similar(p.session, true); })
                .key(EditorKey::C, SHIFT)
                .on(Menu::Edit),

            // Transforms of the selection, about its middle snapped to the grid
            Row("rotate_left", "Rotate a quarter turn left",
                "rotate the selection a quarter turn counter-clockwise",
                [](P& p) { transform(p, doc::Transform::rotated(90)); })
                .key(EditorKey::Q)
                .on(Menu::Edit, true),
            Row("rotate_right", "Rotate a quarter turn right",
                "rotate the selection a quarter turn clockwise",
                [](P& p) { transform(p, doc::Transform::rotated(-90)); })
                .key(EditorKey::E)
                .on(Menu::Edit),
            Row("mirror_left_right", "Mirror left to right",
                "mirror the selection across the vertical through its middle",
                [](P& p) {
                    // The axis names the line mirrored across, not the direction things move in.
                    // Across the vertical, x changes and y stays: with the middle at x = 4, a
                    // point at x = 6 lands on x = 2.
                    transform(p, doc::Transform::mirrored(doc::Transform::Axis::vertical));
                })
                .key(EditorKey::M)
                .on(Menu::Edit),
            Row("mirror_top_bottom", "Mirror top to bottom",
                "mirror the selection across the horizontal through its middle",
                [](P& p) {
                    // Across the horizontal, y changes and x stays: with the middle at y = 4, a
                    // point at y = 1 lands on y = 7.
                    transform(p, doc::Transform::mirrored(doc::Transform::Axis::horizontal));
                })
                .key(EditorKey::M, SHIFT)
                .on(Menu::Edit),
            Row("move_by", "Move by the offset",
                "move the selection by the offset in the left panel",
                [](P& p) { transform(p, doc::Transform::moved(p.transformValues().offset)); })
                .on(Menu::Edit)
                .buttonLabel("Move"),
            Row("rotate_by", "Rotate by the angle",
                "rotate the selection by the degrees in the left panel, counter-clockwise",
                [](P& p) { transform(p, doc::Transform::rotated(p.transformValues().degrees)); })
                .on(Menu::Edit)
                .buttonLabel("Rotate"),
            Row("scale_by", "Scale by the factor",
                "scale the selection by the factor in the left panel",
                [](P& p) { transform(p, doc::Transform::scaled(p.transformValues().factor)); })
                .on(Menu::Edit)
                .buttonLabel("Scale"),

            // The tools
            Row("select_tool", "Select and move",
                "select and move: click, Shift+click, drag a box or the selection",
                [](P& p) { p.plan.setTool(plan::Tool::Select); })
                .key(EditorKey::S)
                .checkedWhen([](const P& p) { return p.plan.tool() == plan::Tool::Select; }),
            Row("draw_tool", "Draw a sector",
                "draw a sector: click corners, first corner or Enter closes; type a length or x,y "
                "and Enter for the next corner",
                [](P& p) { p.plan.setTool(plan::Tool::Draw); })
                .key(EditorKey::D)
                .buttonLabel("Draw")
                .checkedWhen([](const P& p) { return p.plan.tool() == plan::Tool::Draw; }),
            Row("finish_drawing", "Close the outline", "close the outline being drawn",
                [](P& p) { p.plan.finishDrawing(p.drawOptions()); })
                .key(EditorKey::Enter)
                .in(Scope::Drawing),
            Row("take_back_corner", "Take back a corner", "take the last corner back",
                [](P& p) { p.plan.removeLastCorner(); })
                .key(EditorKey::Backspace)
                .in(Scope::Drawing),
            Row("rectangle_tool", "Draw a rectangle",
                "draw a rectangle: drag from corner to corner; Shift makes it a square; or type "
                "w,h and Enter for one that size from the cursor",
                [](P& p) { p.plan.setTool(plan::Tool::Rectangle); })
                .key(EditorKey::R)
                .buttonLabel("Rectangle")
                .checkedWhen([](const P& p) { return p.plan.tool() == plan::Tool::Rectangle; }),
            Row("split_tool", "Split a wall", "split the wall where it is clicked",
                [](P& p) { p.plan.setTool(plan::Tool::Split); })
                .key(EditorKey::W)
                .checkedWhen([](const P& p) { return p.plan.tool() == plan::Tool::Split; }),
            Row("cancel", "Cancel", "cancel the drawing, the drag, the paste or the selection",
                [](P& p) {
                    // One press does one thing. If the plan had something to cancel, the selection
                    // is kept, and it takes a second Escape to clear it. Clearing both at once
                    // would lose the selection whenever a drag was called off.
                    if (!p.plan.cancel()) {
                        p.session.select({});
                    }
                })
                .key(EditorKey::Escape),
            // While the start is picked, the arrows turn it rather than nudge.
            Row("face_up", "Up", "the start faces up the plan",
                [](P& p) { p.plan.setStartFacing(doc::Facing::up); })
                .key(EditorKey::Up)
                .in(Scope::Starting)
                .checkedWhen([](const P& p) { return p.plan.startFacing() == doc::Facing::up; }),
            Row("face_right", "Right", "the start faces right on the plan",
                [](P& p) { p.plan.setStartFacing(doc::Facing::right); })
                .key(EditorKey::Right)
                .in(Scope::Starting)
                .checkedWhen([](const P& p) { return p.plan.startFacing() == doc::Facing::right; }),
            Row("face_down", "Down", "the start faces down the plan",
                [](P& p) { p.plan.setStartFacing(doc::Facing::down); })
                .key(EditorKey::Down)
                .in(Scope::Starting)
                .checkedWhen([](const P& p) { return p.plan.startFacing() == doc::Facing::down; }),
            Row("face_left", "Left", "the start faces left on the plan",
                [](P& p) { p.plan.setStartFacing(doc::Facing::left); })
                .key(EditorKey::Left)
                .in(Scope::Starting)
                .checkedWhen([](const P& p) { return p.plan.startFacing() == doc::Facing::left; }),
            Row("nudge_left", "Nudge left", "nudge the selection left by one grid step",
                [](P& p) { nudge(p, -1.0f, 0.0f); })
                .key(EditorKey::Left),
            Row("nudge_right", "Nudge right", "nudge the selection right by one grid step",
                [](P& p) { nudge(p, 1.0f, 0.0f); })
                .key(EditorKey::Right),
            Row("nudge_up", "Nudge up", "nudge the selection up the plan by one grid step",
                [](P& p) { nudge(p, 0.0f, -1.0f); })
                .key(EditorKey::Up),
            Row("nudge_down", "Nudge down", "nudge the selection down the plan by one grid step",
                [](P& p) { nudge(p, 0.0f, 1.0f); })
                .key(EditorKey::Down),

            // Map: heights by the height step, stairs and ramps, walls, the start
            Row("raise_floors", "Raise floors",
                "raise the floor, ceiling or step under the pointer in 3D, else the selected "
                "sectors' floors, by the height step",
                [](P& p) { raise_or_lower(p, 1); })
                .key(EditorKey::PageUp)
                .on(Menu::Map),
            Row("lower_floors", "Lower floors",
                "lower the floor, ceiling or step under the pointer in 3D, else the selected "
                "sectors' floors, by the height step",
                [](P& p) { raise_or_lower(p, -1); })
                .key(EditorKey::PageDown)
                .on(Menu::Map),
            Row("raise_ceilings", "Raise ceilings",
                "raise the selected sectors' ceilings by the height step",
                [](P& p) { shift_selection(p.session, doc::Surface::ceiling, 1, p.shape()); })
                .key(EditorKey::PageUp, SHIFT)
                .on(Menu::Map),
            Row("lower_ceilings", "Lower ceilings",
                "lower the selected sectors' ceilings by the height step",
                [](P& p) { shift_selection(p.session, doc::Surface::ceiling, -1, p.shape()); })
                .key(EditorKey::PageDown, SHIFT)
                .on(Menu::Map),
            Row("raise_sectors", "Raise sectors",
                "raise the selected sectors, floor and ceiling, by the height step",
                [](P& p) { shift_selection(p.session, doc::Surface::both, 1, p.shape()); })
                .key(EditorKey::PageUp, CTRL)
                .on(Menu::Map),
            Row("lower_sectors", "Lower sectors",
                "lower the selected sectors, floor and ceiling, by the height step",
                [](P& p) { shift_selection(p.session, doc::Surface::both, -1, p.shape()); })
                .key(EditorKey::PageDown, CTRL)
                .on(Menu::Map),
            Row("split_steps", "Split into steps",
                "cut the selected wall's sector into steps climbing from that wall (how many, and "
                "the height step, in the left panel)",
                [](P& p) { split_into_steps(p.session, p.shape()); })
                .on(Menu::Map, true),
            Row("make_stairs", "Make stairs",
                "the selected sectors, in the order selected, a height step apart from the first",
                [](P& p) { make_stairs(p.session, p.shape()); })
                .on(Menu::Map),
            Row("ramp_floors", "Ramp floors",
                "the floors of the selected sectors evenly from the first one's to the last one's",
                [](P& p) { ramp_selection(p.session, doc::Surface::floor); })
                .on(Menu::Map),
            Row("ramp_ceilings", "Ramp ceilings",
                "the ceilings of the selected sectors evenly from the first one's to the last "
                "one's",
                [](P& p) { ramp_selection(p.session, doc::Surface::ceiling); })
                .on(Menu::Map),
            Row("tidy", "Tidy walls",
                "merge walls that run straight on, in the selected sectors or the whole map",
                [](P& p) { tidy_walls(p.session); })
                .on(Menu::Map, true),
            Row("start_tool", "Set start here",
                "pick the viewer's start on the plan, facing the way chosen in the left panel",
                [](P& p) { p.plan.setTool(plan::Tool::Start); })
                .key(EditorKey::T)
                .on(Menu::Map, true)
                .checkedWhen([](const P& p) { return p.plan.tool() == plan::Tool::Start; }),
            Row("make_opening", "Make an opening",
                "an opening in the selected wall where it was clicked, to the room beside it or "
                "across a gap of up to 4 (width, sill and top in the left panel; a door's sill is "
                "0)",
                [](P& p) { make_opening(p.session, p.plan.lastPick(), p.shape()); })
                .key(EditorKey::O)
                .on(Menu::Map),
            Row("hole_kind", "Holes become sectors",
                "a shape drawn wholly inside a sector becomes a sector of its own there (a "
                "platform, a pit), with the new floor and ceiling; otherwise a pillar",
                [](P& p) { p.toggleInnerHoles(); })
                .key(EditorKey::H)
                .on(Menu::Map)
                .checkedWhen([](const P& p) { return p.drawOptions().inner_holes; }),
            // View
            Row("finer_grid", "Finer grid", "halve the grid step (down to 1/64)",
                [](P& p) { p.plan.scaleGrid(0.5); })
                .key(EditorKey::LeftBracket)
                .on(Menu::View),
            Row("coarser_grid", "Coarser grid", "double the grid step (up to 64)",
                [](P& p) { p.plan.scaleGrid(2.0); })
                .key(EditorKey::RightBracket)
                .on(Menu::View),
            Row("frame", "Frame the map", "frame the whole map", [](P& p) { p.plan.frameMap(); })
                .key(EditorKey::F)
                .key(EditorKey::Home)
                .on(Menu::View),
            Row("preview", "3D preview",
                "show or hide the 3D preview (drag the bar between them to share the room)",
                [](P& p) { p.togglePreview(); })
                .key(EditorKey::P)
                .on(Menu::View)
                .checkedWhen([](const P& p) { return p.previewVisible(); })
                .once(),
            Row("walk", "Walk from here",
                "walk from the point under the cursor, or from the preview's camera",
                [](P& p) { p.walkFromHere(); })
                .key(EditorKey::G)
                .on(Menu::View)
                .once(),
            Row("frame_in_3d", "Look at the selection in 3D",
                "the 3D preview looks at the selection from inside the map, at eye height",
                [](P& p) {
                    // The row has no enabledWhen, so it can be run with nothing selected. The
                    // false returned in that case is turned into a message, as the key would
                    // otherwise seem to do nothing.
                    if (!p.lookAtSelection()) {
                        p.session.status("Select something to look at it in 3D.", true);
                    }
                })
                .key(EditorKey::L)
                .on(Menu::View),
            Row("stop_walking", "Back to the plan", "back to the plan",
                [](P& p) { p.stopWalking(); })
                .key(EditorKey::Escape)
                .in(Scope::Walking),
            Row("raise_at_crosshair", "Raise at the crosshair",
                "raise the floor, ceiling or step at the crosshair by the height step",
                [](P& p) { raise_or_lower(p, 1); })
                .key(EditorKey::PageUp)
                .in(Scope::Walking),
            Row("lower_at_crosshair", "Lower at the crosshair",
                "lower the floor, ceiling or step at the crosshair by the height step",
                [](P& p) { raise_or_lower(p, -1); })
                .key(EditorKey::PageDown)
                .in(Scope::Walking),
            Row("help", "Help", "this help", [](P& p) { p.openHelp(); })
                .key(EditorKey::F1)
                .on(Menu::View),
        };
    // The reference stays good because the table is static. CommandButtons keeps such a reference
    // as a member rather than a copy, so returning a vector by value here could leave it referring
    // to a temporary that is gone.
    return table;
}
