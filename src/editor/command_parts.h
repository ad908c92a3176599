// What the command table's rows reach, and nothing more: the editor's parts
// that hold no window (the session, the file side, the plan, the shown
// document), and what the rows ask of the parts that do (the left panel's
// values, the 3D preview, walking, the clipboard, the real viewer, the
// help). The editor gives its own parts; the unit tests give stand-ins for
// the window's and test the real table against the real glue.
#pragma once

#include "document/operations.h"
#include "editor/file_side.h"
#include "editor/plan_panel.h"
#include "editor/session.h"
#include "editor/shaping.h"
#include "editor/shown_document.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>

// The left panel's typed transform of the selection.
struct TransformValues {
    glm::vec2 offset{1.0f, 0.0f};
    float degrees = 45.0f; // counter-clockwise on the plan
    float factor = 2.0f;
};

class CommandParts {
  public:
    CommandParts(Session& session, FileSide& files, PlanPanel& plan, const ShownDocument& shown)
        : session(session), files(files), plan(plan), shown(shown) {}
    virtual ~CommandParts() = default;
    CommandParts(const CommandParts&) = delete;
    CommandParts& operator=(const CommandParts&) = delete;

    Session& session;
    FileSide& files;
    PlanPanel& plan;
    const ShownDocument& shown;

    // The left panel's values.
    virtual const doc::DrawOptions& drawOptions() const = 0;
    virtual void toggleInnerHoles() = 0;
    virtual const ShapeSettings& shape() const = 0;
    virtual const TransformValues& transformValues() const = 0;

    // The 3D preview and walking.
    virtual bool previewVisible() const = 0;
    virtual void togglePreview() = 0;
    // The preview looks at the selection; false when nothing is selected.
    virtual bool lookAtSelection() = 0;
    virtual bool walking() const = 0;
    virtual void walkFromHere() = 0;
    virtual void stopWalking() = 0;
    // The surface at the crosshair while walking, else under the pointer in 3D.
    virtual std::optional<DocSurface> aimedAt() const = 0;

    // The system clipboard: text put there, and the text there (none when
    // it holds no text).
    virtual void putOnClipboard(const std::string& text) = 0;
    virtual std::optional<std::string> clipboardText() = 0;

    virtual void openInViewer() = 0;
    virtual void openHelp() = 0;
};
