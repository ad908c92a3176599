#include "editor/file_side.h"

#include "files/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Seconds between two writes of the recovery file while there are unsaved changes.
constexpr double RECOVERY_INTERVAL = 30.0;

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Modification time in nanoseconds, or -1 when there is no such file.
long long modified(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void FileSide::open(const std::string& path) {
    path_ = path;
    refused_ = false;
    refusedReason_.clear();
    diagnostics_.clear();
    doc::Document opened;
    std::string text;
    std::string reason;
    if (path.empty()) {
        session_.status("A new map: draw a sector with the draw tool (D).");
    } else if (!fileExists(path)) {
        session_.status("New map: " + path + " is written on the first save.");
    } else if (!readFile(path, text)) {
        refused_ = true;
        refusedReason_ = "cannot read " + path + ": " + std::strerror(errno);
        session_.status(refusedReason_, true);
    } else if (!doc::open_document(text, path, opened, reason)) {
        // The viewer would refuse it too. Its problems are listed and the
        // file stays as it is: saving goes to another file only.
        refused_ = true;
        refusedReason_ = reason;
        MapCheck check;
        std::string unused;
        if (check_map(path.c_str(), check, unused)) {
            diagnostics_ = check.diagnostics;
        }
        opened = {};
        session_.status(reason + " (kept as it is: Save As writes elsewhere)", true);
    } else {
        session_.status("Opened " + path + ".");
    }
    session_.restart(std::move(opened));
    lastRecovery_ = now_;
    wroteRecovery_ = false;
    if (onOpened) {
        onOpened();
    }

    // A recovery file newer than the map (or without one) is offered back.
    const std::string recovery = recoveryPath();
    const long long recoveryTime = modified(recovery);
    if (!refused_ && recoveryTime >= 0 && recoveryTime > modified(path) &&
        readFile(recovery, recoveredText_)) {
        ask(Question::Recover);
    }
}

void FileSide::save() {
    if (path_.empty()) {
        saveAs();
    } else {
        saveTo(path_);
    }
}

void FileSide::saveAs() {
    ask(Question::SaveAs, path_);
}

void FileSide::openAnother() {
    ask(Question::Open, path_);
}

void FileSide::newMap() {
    afterUnsaved(After::New);
}

void FileSide::requestClose() {
    afterUnsaved(After::Close);
}

void FileSide::dropped(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    if (paths.size() > 1) {
        session_.status("One map at a time: opening " + paths.front() + ".");
    }
    afterUnsaved(After::Open, paths.front());
}

bool FileSide::saveTo(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // By any name: "./map.txt" is the same file as "map.txt".
    if (refused_ && !overwrittenInput(path, {path_}).empty()) {
        session_.status("Not saved: " + path + " is kept as it was read (" + refusedReason_ +
                            "); save under another name.",
                        true);
        return false;
    }
    const std::string text = doc::write_document(session_.document());
    std::string error;
    std::string warning;
    if (!writeFileAtomically(path, text, Link::WriteThrough, error, warning)) {
        session_.status("Not saved: " + error, true);
        return false;
    }
    if (path != path_) {
        removeRecovery();
        path_ = path;
        refused_ = false;
    }
    session_.markSaved();
    removeRecovery();
    const std::vector<doc::Problem>& problems = session_.derived().problems;
    const std::size_t errors =
        std::count_if(problems.begin(), problems.end(),
                      [](const doc::Problem& p) { return p.severity == Severity::Error; });
    session_.status("Saved " + path +
                    (errors > 0 ? " with " + std::to_string(errors) + " errors." : ".") +
                    (warning.empty() ? "" : " " + warning + "."));
    return true;
}

std::string FileSide::recoveryPath() const {
    return (path_.empty() ? std::string("untitled.txt") : path_) + ".recovery";
}

std::string FileSide::title() const {
    const std::string name = path_.empty() ? "untitled" : baseName(path_);
    return name + (session_.edited() ? " *" : "") + " - sectoredit";
}

void FileSide::writeRecovery() {
    std::string error;
    std::string unused; // a hard link is no concern of the recovery file's
    if (writeFileAtomically(recoveryPath(), doc::write_document(session_.document()), Link::Replace,
                            error, unused)) {
        recoveredRevision_ = session_.revision();
        wroteRecovery_ = true;
    } else {
        session_.status("The recovery file could not be written: " + error, true);
    }
}

void FileSide::removeRecovery() {
    std::remove(recoveryPath().c_str());
}

bool FileSide::tick(double now) {
    now_ = now;
    if (lastRecovery_ < 0.0) {
        lastRecovery_ = now;
    }
    if (now - lastRecovery_ < RECOVERY_INTERVAL) {
        return false;
    }
    lastRecovery_ = now;
    if (session_.edited() && recoveredRevision_ != session_.revision()) {
        writeRecovery();
        return true;
    }
    return false;
}

void FileSide::ask(Question question, std::string suggested) {
    question_ = question;
    suggested_ = std::move(suggested);
    ++asked_;
}

// Runs `what` now, or first asks about the unsaved changes.
void FileSide::afterUnsaved(After what, std::string path) {
    after_ = what;
    afterPath_ = std::move(path);
    if (session_.edited()) {
        ask(Question::Unsaved);
        return;
    }
    carryOut(what);
}

void FileSide::carryOut(After what) {
    after_ = After::Nothing;
    // Leaving a map with nothing unsaved: a recovery file this run wrote
    // holds nothing the map does not (one it found and was told to keep
    // stays).
    if (what != After::Nothing && !session_.edited() && wroteRecovery_) {
        removeRecovery();
    }
    switch (what) {
    case After::Close:
        quit_ = true;
        break;
    case After::Open:
        open(afterPath_);
        break;
    case After::New:
        open("");
        break;
    case After::Nothing:
        break;
    }
}

void FileSide::answer(Answer answer) {
    if (question_ != Question::Unsaved) {
        return;
    }
    question_ = Question::None;
    switch (answer) {
    case Answer::Save:
        if (path_.empty()) {
            ask(Question::SaveAs);
        } else if (saveTo(path_)) {
            carryOut(after_);
        } else {
            after_ = After::Nothing;
        }
        break;
    case Answer::Discard:
        removeRecovery();
        carryOut(after_);
        break;
    case Answer::Cancel:
        after_ = After::Nothing;
        break;
    }
}

void FileSide::answerPath(const std::string& path) {
    const Question question = question_;
    if (question != Question::SaveAs && question != Question::Open) {
        return;
    }
    question_ = Question::None;
    if (path.empty()) {
        after_ = After::Nothing;
    } else if (question == Question::SaveAs) {
        if (saveTo(path)) {
            carryOut(after_);
        } else {
            after_ = After::Nothing;
        }
    } else {
        afterUnsaved(After::Open, path);
    }
}

void FileSide::answerRecover(bool recover) {
    if (question_ != Question::Recover) {
        return;
    }
    question_ = Question::None;
    if (!recover) {
        session_.status("The recovery file is kept until the next save.");
        return;
    }
    doc::Document recovered;
    std::string reason;
    if (doc::open_document(recoveredText_, recoveryPath(), recovered, reason)) {
        session_.replace(std::move(recovered), "recover unsaved work");
        if (onRecovered) {
            onRecovered();
        }
        session_.status("Recovered from " + recoveryPath() + "; save to keep it.");
    } else {
        session_.status("The recovery file cannot be read: " + reason, true);
    }
}

void FileSide::dismiss() {
    switch (question_) {
    case Question::Unsaved:
        answer(Answer::Cancel);
        break;
    case Question::SaveAs:
    case Question::Open:
        answerPath("");
        break;
    case Question::Recover:
        answerRecover(false);
        break;
    case Question::None:
        break;
    }
}
