// merge: a three-way merge of rooms, BASE OURS THEIRS into OUT, which may be
// OURS itself (git's merge driver writes its result over %A). Conflicts are
// listed on standard error and never leave a map the viewer refuses: OUT is
// OURS with every change of THEIRS that merged, THEIRS's side of each
// conflict kept in it as comment lines. A file that is no map is merged line
// by line by `git merge-file`.
#include "command.h"
#include "versions.h"

#include "document/merge.h"

#include <iostream>

namespace {

int lineMerge(const Options& o, const std::string& name) {
    std::string merged, error;
    const int status = runProgram({"git", "merge-file", "-p", "-L", name, "-L", "base", "-L",
                                   "theirs", o.paths[1], o.paths[0], o.paths[2]},
                                  &merged, error);
    if (status < 0 || status > 127) {
        return fail(error.empty() ? "git merge-file could not merge " + name : error);
    }
    if (!emit(o.output, merged, {o.paths[0], o.paths[2]}, error)) {
        return fail(error);
    }
    if (status > 0) {
        std::cerr << "sectormap: " << name << ": " << status
                  << (status == 1 ? " conflict" : " conflicts")
                  << " in the line merge, marked in the file\n";
        return EXIT_ERRORS_FOUND;
    }
    return EXIT_OK;
}

// The line of sector `s`'s record in the written text.
long recordLine(const doc::Document& d, std::size_t s, const std::string& text) {
    doc::Compiled c;
    std::string reason;
    if (s != doc::Conflict::NO_SECTOR && doc::compile_document(d, c, reason)) {
        return c.sector_line[s + 1];
    }
    long lines = 0;
    for (char ch : text) {
        lines += ch == '\n' ? 1 : 0;
    }
    return lines;
}

} // namespace

int runMerge(const Options& o) {
    if (o.paths.size() != 3) {
        return fail("merge: three maps are needed, BASE OURS THEIRS");
    }
    const std::string name = !o.name.empty() ? o.name : !o.output.empty() ? o.output : o.paths[1];
    Version base, ours, theirs;
    std::string reason;
    if (!readVersion(o.paths[0], "BASE " + o.paths[0], base, reason) ||
        !readVersion(o.paths[1], name, ours, reason) ||
        !readVersion(o.paths[2], "THEIRS " + o.paths[2], theirs, reason)) {
        return fail(reason);
    }
    for (const Version* v : {&base, &ours, &theirs}) {
        if (!v->refusal.empty()) {
            std::cerr << "sectormap: " << v->refusal << ": merged line by line\n";
            return lineMerge(o, name);
        }
    }
    const doc::MergeResult m = doc::merge(base.document, ours.document, theirs.document);
    // A side taken whole keeps its bytes.
    const std::string text = m.merged == ours.document     ? ours.bytes
                             : m.merged == theirs.document ? theirs.bytes
                                                           : doc::write_document(m.merged);
    std::string error;
    if (!emit(o.output, text, {o.paths[0], o.paths[2]}, error)) {
        return fail(error);
    }
    for (const doc::Conflict& c : m.conflicts) {
        std::cerr << name << ":" << recordLine(m.merged, c.sector, text) << ": conflict: " << c.text
                  << "\n";
    }
    if (!m.conflicts.empty()) {
        std::cerr << "sectormap: " << m.conflicts.size()
                  << (m.conflicts.size() == 1 ? " conflict" : " conflicts")
                  << ": the map keeps OURS there, and THEIRS's side as comment lines\n";
        return EXIT_ERRORS_FOUND;
    }
    return EXIT_OK;
}
