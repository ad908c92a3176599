/*
 * Picks the document on display and numbers each change of it, so that viewers can compare
 * revisions instead of documents. follow takes the drag's document, else the heights', else the
 * session's, and keeps its own copy of an overlay. document, revision and tables first run
 * catchUp, which drops that copy once the session's revision has moved on.
 */
#include "editor/shown_document.h"

#include <string>

void ShownDocument::follow(Over drag, Over heights) {
    catchUp();
    const Source source = drag.document      ? Source::Drag
                          : heights.document ? Source::Heights
                                             : Source::Session;
    const Over& over = source == Source::Drag ? drag : heights;
    // The stamp, not the content, tells a new overlay from the last one: a document changed under
    // the same stamp leaves the old copy on display.
    if (source == source_ && (source == Source::Session || over.stamp == overStamp_)) {
        return;
    }
    source_ = source;
    overStamp_ = over.stamp;
    if (over.document != nullptr) {
        over_ = *over.document;
    } else {
        over_.reset();
    }
    ++revision_;
}

void ShownDocument::catchUp() const {
    if (session_.revision() != sessionRevision_) {
        sessionRevision_ = session_.revision();
        source_ = Source::Session;
        over_.reset();
        ++revision_;
    }
}

const doc::Document& ShownDocument::document() const {
    catchUp();
    return over_ ? *over_ : session_.document();
}

std::uint64_t ShownDocument::revision() const {
    catchUp();
    return revision_;
}

std::shared_ptr<const ShownTables> ShownDocument::tables() const {
    catchUp();
    if (!tables_ || tables_->revision != revision_) {
        auto tables = std::make_shared<ShownTables>();
        tables->revision = revision_;
        std::string reason;
        tables->fits = doc::compile_document(document(), tables->compiled, reason);
        ++compiles_;
        if (tables->fits) {
            build_map_mesh(tables->compiled.map, tables->mesh, tables->surfaces);
            ++meshBuilds_;
        } else {
            tables->compiled = doc::Compiled{};
        }
        tables_ = std::move(tables);
    }
    return tables_;
}
