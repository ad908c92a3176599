// The document on display, one for every part that shows it: the session's
// document, or over it the document a drag on the plan would give, or the
// heights being dragged in 3D. Its revision changes exactly when what is
// shown changes, and that is how the parts that show it (the preview's
// picture and picking, the walk) notice a change: by the revision, nothing
// else. The viewer's tables of it and their mesh, each triangle knowing its
// surface, are worked out once per revision, on the first ask, and shared.
#pragma once

#include "document/document.h"
#include "editor/session.h"
#include "map/mesh.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The viewer's tables of one revision of the shown document, and their mesh.
struct ShownTables {
    std::uint64_t revision = 0;
    bool fits = false; // false: the document does not fit the tables, all is empty
    doc::Compiled compiled{};
    std::vector<MapVertex> mesh;
    std::vector<MeshSurface> surfaces; // by triangle
};

class ShownDocument {
  public:
    explicit ShownDocument(const Session& session) : session_(session) {}

    // A document shown over the session's while something lasts, and the
    // stamp its owner changes with each new one.
    struct Over {
        const doc::Document* document = nullptr;
        std::uint64_t stamp = 0;
    };
    // The frame's derive step, after every request is applied: the drag's
    // document when there is one, else the heights', else the session's.
    void follow(Over drag, Over heights);

    const doc::Document& document() const;
    std::uint64_t revision() const;
    // Compiled and built on the first ask after a change; held for as long
    // as anyone keeps the pointer (the walk keeps the last that fits).
    std::shared_ptr<const ShownTables> tables() const;

    // Compiles and mesh builds so far (one each per revision asked, the
    // mesh only when the document fits), for the benchmark.
    std::size_t compiles() const { return compiles_; }
    std::size_t meshBuilds() const { return meshBuilds_; }

  private:
    // An edit between two derive steps (a command of this frame's input)
    // ends whatever was shown over the session's document.
    void catchUp() const;

    const Session& session_;
    enum class Source { Session, Drag, Heights };
    mutable Source source_ = Source::Session;
    std::uint64_t overStamp_ = 0;
    mutable std::optional<doc::Document> over_;
    mutable std::uint64_t sessionRevision_ = ~std::uint64_t(0);
    mutable std::uint64_t revision_ = 0;
    mutable std::shared_ptr<const ShownTables> tables_;
    mutable std::size_t compiles_ = 0;
    mutable std::size_t meshBuilds_ = 0;
};
