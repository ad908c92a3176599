/*
 * Ties the map being edited to its file: opening, saving, locking, recovery files and changes
 * other programs make. What needs a decision goes through ask(), which stores the question for the
 * dialogs to show; the matching answer function takes the reply and carries on. An action that
 * would lose unsaved work waits in after_ and afterPath_ until carryOut() runs it. read_ holds the
 * file as last read or written and disk_ the file as last looked at; comparing the disk with read_
 * tells when another program has written.
 */
#include "editor/file_side.h"

#include "editor/preferences.h"

#include "document/differences.h"
#include "files/folders.h"
#include "files/output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Seconds between two writes of the recovery file while there are unsaved changes.
constexpr double RECOVERY_INTERVAL = 30.0;

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void FileSide::tell(const std::string& text, bool refusal) {
    session_.status(text, refusal);
    std::fprintf(stderr, "sectoredit: %s\n", text.c_str());
}

FileSide::~FileSide() {
    releaseLock();
}

// What is known of the old map is dropped before the new file is read, beginning with its lock. An
// empty path starts an untitled map, which is neither read nor locked.
void FileSide::open(const std::string& path) {
    releaseLock();
    sharedName_ = false;
    readOnly_ = false;
    declined_ = false;
    foundRecovery_.clear();
    path_ = path;
    pendingOpen_ = false;
    refused_ = false;
    refusedReason_.clear();
    diagnostics_.clear();
    read_ = {};
    disk_ = {};
    doc::Document opened;
    std::string told;
    bool refusal = false;
    if (path.empty()) {
        told = "A new map: draw a sector with the draw tool (D).";
    } else {
        doc::MapFile file = doc::open_map_file(path);
        read_ = std::move(file.read);
        switch (file.kind) {
        case doc::MapFile::Kind::New:
            refusal = !file.reason.empty();
            told = refusal ? "New map: " + path + " cannot be saved: " + file.reason +
                                 "; Save As writes elsewhere."
                           : "New map: " + path + " is written on the first save.";
            break;
        case doc::MapFile::Kind::Refused:
            // No map text, or a map the viewer would refuse too. Its problems
            // are listed and the file stays as it is: saving goes to another
            // file only.
            refused_ = true;
            refusedReason_ = file.reason;
            diagnostics_ = std::move(file.diagnostics);
            refusal = true;
            told = file.reason + " (kept as it is: Save As writes elsewhere)";
            break;
        case doc::MapFile::Kind::Map:
            opened = std::move(file.document);
            told = "Opened " + path + ".";
            used(path);
            break;
        }
    }
    // Has to come before offerRecovery(), which compares what it finds with the session's
    // document.
    session_.restart(std::move(opened));
    lastRecovery_ = now_;
    wroteRecovery_ = false;
    if (onOpened) {
        onOpened();
    }

    if (!path_.empty() && !refused_) {
        lockMap(told);
    }
    // told is shown once: here, or by offerRecovery() after it has added to it. A read-only map is
    // offered no recovery, so the Locked question below does not replace a Recover question just
    // asked.
    if (refused_ || readOnly_) {
        tell(told, refusal);
    } else {
        offerRecovery(told, refusal);
    }
    if (readOnly_) {
        ask(Question::Locked, {},
            {path_ + " is open in another sectoredit, process " + std::to_string(holder_.pid) +
                 ", since " + doc::local_time_text(holder_.since * 1000000000LL) + ".",
             "Open it read-only (saving and autosave off), or edit it anyway?"});
    }
}

namespace {

// The recovery files other editors of this map (or untitled maps in this
// folder) left when they ended, BASE.PID.recovery by a process no longer
// running: the newest first.
std::vector<std::string> left_recoveries(const std::string& base, long me) {
    // base must be an absolute path, as recoveryBase() gives it, so that a slash is found. For
    // /maps/a.txt the folder is /maps and name is "a.txt."; the file a.txt.312.recovery then
    // yields the process id 312.
    const std::size_t slash = base.find_last_of('/');
    const std::string folder = base.substr(0, slash), name = base.substr(slash + 1) + ".";
    const std::string tail = ".recovery";
    std::vector<std::pair<std::int64_t, std::string>> found;
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    for (dirent* entry = dir ? ::readdir(dir) : nullptr; entry != nullptr; entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        // The length must exceed both parts together, so that at least one character is left for
        // the id: a.txt.recovery has 14 characters against 6 + 9 = 15 and is passed over.
        if (file.size() <= name.size() + tail.size() || file.compare(0, name.size(), name) != 0 ||
            file.compare(file.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        const std::string pid = file.substr(name.size(), file.size() - name.size() - tail.size());
        // Nine digits at most fit std::stol and a 32-bit pid_t: 999999999 is below 2147483647.
        if (pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const long id = std::stol(pid);
        // Signal 0 sends nothing and just tells whether the process exists; EPERM means it does,
        // under another user. An id of 0 asks about this editor's own process group and so is
        // passed over too.
        if (id == me || ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM) {
            continue; // this editor's, or another's still at work
        }
        struct stat info {};
        const std::string full = folder + "/" + file;
        if (::lstat(full.c_str(), &info) == 0) {
            found.emplace_back(
                std::int64_t(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec, full);
        }
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    std::sort(found.rbegin(), found.rend());
    std::vector<std::string> out;
    for (auto& entry : found) {
        out.push_back(std::move(entry.second));
    }
    return out;
}

} // namespace

// A recovery file newer than the map (or without one) is offered back,
// saying what it holds; one that holds no map is reported. MAP.recovery is
// looked at only by the editor that holds the map's lock: another's is the
// work of an editor still running.
void FileSide::offerRecovery(std::string& told, bool& refusal) {
    // The file this editor would write itself is tried first, then the others in order, until one
    // gives something other than None. An unusable file ends the search too.
    doc::Recovery recovery = doc::find_recovery(recoveryPath(), read_, session_.document());
    std::string found = recoveryPath();
    std::vector<std::string> others;
    if (path_.empty() || sharedName_) {
        others.push_back(recoveryBase() + ".recovery");
    }
    for (std::string& left : left_recoveries(recoveryBase(), me_.pid)) {
        others.push_back(std::move(left));
    }
    for (const std::string& other : others) {
        if (recovery.kind != doc::Recovery::Kind::None) {
            break;
        }
        recovery = doc::find_recovery(other, read_, session_.document());
        found = other;
    }
    if (recovery.kind == doc::Recovery::Kind::Unusable) {
        told += " The recovery file is not offered: " + recovery.reason + ".";
        refusal = true;
    } else if (recovery.kind == doc::Recovery::Kind::Unwritable) {
        told += " No recovery file can be kept for it: " + recovery.reason + ".";
        refusal = true;
    }
    tell(told, refusal);
    if (recovery.kind == doc::Recovery::Kind::Offer) {
        // Remembered because it need not be recoveryPath(): the answer and the next save must find
        // this very file. The document waits in recovered_ until the question is answered.
        foundRecovery_ = found;
        recovered_ = std::move(recovery.document);
        std::vector<std::string> text = {found + " holds unsaved work newer than the map."};
        text.insert(text.end(), recovery.details.begin(), recovery.details.end());
        ask(Question::Recover, {}, std::move(text));
    }
}

// Settles whether the plain MAP.recovery name may be used (sharedName_), what is to be released
// later (lockHeld_) and whether saving is barred (readOnly_). When taking the lock fails, editing
// goes on without one and lockHeld_ stays empty.
void FileSide::lockMap(std::string& told) {
    const std::string lock = lock_path(path_);
    const LockTaken taken = take_lock(lock, me_);
    switch (taken.kind) {
    case LockTaken::Kind::TakenOver:
        told += " Took over " + lock + ", left by " +
                (taken.owner.pid > 0
                     ? "process " + std::to_string(taken.owner.pid) + ", which no longer runs."
                     : "no editor that still runs.");
        [[fallthrough]];
    case LockTaken::Kind::Taken:
        sharedName_ = true;
        lockHeld_ = lock;
        break;
    case LockTaken::Kind::Held:
        holder_ = taken.owner;
        readOnly_ = true;
        break;
    case LockTaken::Kind::Failed:
        sharedName_ = true; // a folder not written to, say: saving there will say so
        break;
    }
}

void FileSide::releaseLock() {
    if (!lockHeld_.empty()) {
        release_lock(lockHeld_, me_);
    }
    lockHeld_.clear();
}

// path_ is set at once, so title() names the map before it is read. Until openPending() reads it,
// pendingOpen_ keeps checkDisk() from comparing the new path with the old map's read_.
void FileSide::openLater(const std::string& path) {
    path_ = path;
    pending_ = path;
    pendingOpen_ = true;
    if (!path.empty()) {
        session_.status("Opening " + path + "...");
    }
}

void FileSide::openPending() {
    if (pendingOpen_) {
        open(pending_);
    }
}

// Does nothing while a question stands: a new one would replace it, and the answer to Changed
// works from disk_, which must stay what the question described.
void FileSide::checkDisk() {
    if (path_.empty() || refused_ || pendingOpen_ || question_ != Question::None) {
        return;
    }
    doc::FileRead now;
    const doc::DiskState state = doc::compare_with_disk(path_, read_, &now);
    // Each state of the disk is told once: a cancelled question stays
    // cancelled until the next save, or until the file changes again.
    if (now.present == disk_.present && now.bytes == disk_.bytes && now.error == disk_.error) {
        return;
    }
    // Stored before asking, since the question's text and a reload are both made from disk_. After
    // open() disk_ is empty, so the first check of a file that is there finds a difference and, if
    // it still equals read_, just stores it.
    disk_ = std::move(now);
    if (state == doc::DiskState::Changed) {
        askChanged(false);
    } else if (state == doc::DiskState::Gone) {
        tell(path_ + " was removed by another program; a save writes it again.");
    }
}

std::string FileSide::endBySignal(int signal) {
    const std::string name =
        std::string("signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
    if (!session_.edited()) {
        releaseLock();
        return "ended by " + name + "; nothing was unsaved.";
    }
    // The recovery file may already hold this revision, and writing is then skipped.
    // writeRecovery() sets recoveredRevision_ on success alone, so the same comparison afterwards
    // tells whether the work was kept.
    if (recoveredRevision_ != session_.revision()) {
        writeRecovery();
    }
    const std::string kept =
        recoveredRevision_ != session_.revision()
            ? "ended by " + name + "; the unsaved work could not be kept."
            : "ended by " + name + "; the unsaved work is in " + recoveryPath() + ".";
    releaseLock();
    return kept;
}

void FileSide::save() {
    if (path_.empty()) {
        saveAs();
    } else {
        saveThenCarryOut(path_);
    }
}

void FileSide::saveAs() {
    ask(Question::SaveAs, path_);
}

void FileSide::publish() {
    // The map's name with .html for .txt (and for .map.txt, the map type's).
    std::string page = path_.empty() ? "untitled.txt" : path_;
    // The longer ending comes first: a.map.txt gives a.html, where trying .txt first would give
    // a.map.html. A name with neither ending keeps what it has, so notes.md gives notes.md.html.
    for (const char* ending : {".map.txt", ".txt"}) {
        const std::string end = ending;
        if (page.size() > end.size() && page.compare(page.size() - end.size(), end.size(), end) == 0) {
            page.resize(page.size() - end.size());
            break;
        }
    }
    ask(Question::Publish, page + ".html");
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

// Opens the first path alone. A file that cannot be read is refused before the question about
// unsaved changes, so nothing is saved or discarded in vain.
void FileSide::dropped(const std::vector<std::string>& paths) {
    if (paths.empty() || refusedAtOpen(paths.front())) {
        return;
    }
    if (paths.size() > 1) {
        tell("One map at a time: opening " + paths.front() + ".");
    }
    afterUnsaved(After::Open, paths.front());
}

void FileSide::openRecent(const std::string& path) {
    // Checked here because open() would start a new map under a path that has no file.
    if (!path_exists(path)) {
        tell("Not opened: " + path + " no longer exists; remove it from the recent files.", true);
        return;
    }
    if (!refusedAtOpen(path)) {
        afterUnsaved(After::Open, path);
    }
}

void FileSide::forgetRecent(const std::string& path) {
    remove_recent(recent_, path);
    // A path is held once here, and used() takes it out again when the map is opened or saved.
    if (std::find(forgotten_.begin(), forgotten_.end(), path) == forgotten_.end()) {
        forgotten_.push_back(path);
    }
    if (onRecentChanged) {
        onRecentChanged();
    }
}

void FileSide::used(const std::string& path) {
    const std::string full = absolute_path(path, current_folder());
    add_recent(recent_, full);
    remove_recent(forgotten_, full);
    if (onRecentChanged) {
        onRecentChanged();
    }
}

// What cannot be read at all (a folder, a FIFO) is not opened in place of
// the map shown; a file that is no map opens, refused, with its problems.
bool FileSide::refusedAtOpen(const std::string& path) {
    const doc::FileRead read = doc::read_file(path);
    if (read.error.empty()) {
        return false;
    }
    tell("Not opened: " + read.error + ".", true);
    return true;
}

// True once the file is written and the session marked saved. False means the path was empty, a
// refusal was told, or Changed was asked, whose answer may come back with over set to skip the
// comparison with the disk.
bool FileSide::saveTo(const std::string& path, bool over) {
    if (path.empty()) {
        return false;
    }
    // By any name: "./map.txt" is the same file as "map.txt".
    const bool itself = !path_.empty() && !overwrittenInput(path, {path_}).empty();
    if (readOnly_ && itself) {
        tell("Not saved: " + path + " is open read-only, since another sectoredit (process " +
                 std::to_string(holder_.pid) + ") edits it; Save As writes elsewhere.",
             true);
        return false;
    }
    if (refused_ && itself) {
        tell("Not saved: " + path + " is kept as it was read (" + refusedReason_ +
                 "); save under another name.",
             true);
        return false;
    }
    if (itself && !over) {
        doc::FileRead now;
        if (doc::compare_with_disk(path_, read_, &now) == doc::DiskState::Changed) {
            disk_ = std::move(now);
            askChanged(true);
            return false;
        }
    }
    const std::string text = doc::write_document(session_.document());
    std::string error;
    std::string warning;
    // A failed write returns with path_, read_, the lock and the unsaved mark as they were.
    if (!writeFileAtomically(path, text, Link::WriteThrough, error, warning)) {
        tell("Not saved: " + error, true);
        return false;
    }
    // The order matters: removeRecovery() works out the old map's recovery name from path_ and
    // sharedName_, so it has to run before either changes.
    if (path != path_) {
        removeRecovery();
        releaseLock();
        sharedName_ = false;
        path_ = path;
        refused_ = false;
        readOnly_ = false;
        std::string told; // a map saved under a name another editor has open is the author's call
        lockMap(told);
        // If another editor holds the new name, lockMap() has set readOnly_. It is cleared, but
        // sharedName_ stays false, so the recovery file gets this process's id in its name and
        // does not collide with the other editor's.
        readOnly_ = false;
    }
    // The text just written becomes the state to compare with; otherwise the next checkDisk()
    // would report it as another program's change.
    read_ = doc::written_file(path, text);
    disk_ = read_;
    session_.markSaved();
    used(path);
    removeRecovery();
    const std::vector<doc::Problem>& problems = session_.derived().problems;
    const std::size_t errors =
        std::count_if(problems.begin(), problems.end(),
                      [](const doc::Problem& p) { return p.severity == Severity::Error; });
    tell("Saved " + path + (errors > 0 ? " with " + std::to_string(errors) + " errors." : ".") +
         (warning.empty() ? "" : " " + warning + "."));
    return true;
}

// Changed is the one failure that keeps after_: closing with Save may ask Changed, and saving over
// the file then writes the map and still closes. Other failures drop the action, so that a later
// save does not carry it out unexpectedly.
void FileSide::saveThenCarryOut(const std::string& path, bool over) {
    if (saveTo(path, over)) {
        carryOut(after_);
    } else if (question_ != Question::Changed) {
        after_ = After::Nothing;
    }
}

void FileSide::askChanged(bool saving) {
    changedOnSave_ = saving;
    std::vector<std::string> text = {
        path_ +
        (read_.present ? " was changed by another program since it was read"
                       : " was written by another program since it was opened as a new map") +
        (session_.edited() ? ", and the map here has unsaved changes." : ".")};
    for (std::string& line : changedInWords()) {
        text.push_back(std::move(line));
    }
    text.push_back("Reload it (your work stays one undo away), save your map over it, save your "
                   "map under another name, or cancel?");
    ask(Question::Changed, {}, std::move(text));
}

// What the other program changed, as sectormap diff says it: from the map
// as it was read (none for a new map) to the disk's.
std::vector<std::string> FileSide::changedInWords() const {
    doc::Document was, now;
    std::string reason;
    // For a new map read_ is not present, was stays empty and the whole of the disk's map counts
    // as added. If the map as read does not open, there are no words and the question is asked
    // without them.
    if (read_.present && !doc::open_document(read_.bytes, path_, was, reason)) {
        return {};
    }
    if (!disk_.error.empty()) {
        return {disk_.error};
    }
    if (!doc::open_document(disk_.bytes, path_, now, reason)) {
        return {"It holds no map the viewer loads now: " + reason};
    }
    std::vector<std::string> lines = doc::in_words(doc::differences(was, now));
    if (!lines.empty()) {
        lines.front() = "What changed: " + lines.front();
    }
    return lines;
}

std::string FileSide::recoveryBase() const {
    return absolute_path(path_.empty() ? std::string("untitled.txt") : path_, current_folder());
}

// For /maps/a.txt and process 312 this is /maps/a.txt.recovery with the shared name, and
// /maps/a.txt.312.recovery without it. The second is also used once a file found under the shared
// name was declined, as autosaving would write over the work to be kept.
std::string FileSide::recoveryPath() const {
    const std::string shared = recoveryBase() + ".recovery";
    const bool own = sharedName_ && !path_.empty() && !(declined_ && foundRecovery_ == shared);
    return own ? shared : recoveryBase() + "." + std::to_string(me_.pid) + ".recovery";
}

std::string FileSide::title() const {
    const std::string name = path_.empty() ? "untitled" : baseName(path_);
    return name + (session_.edited() ? " *" : "") + (readOnly_ ? " (read-only)" : "") +
           " - sectoredit";
}

void FileSide::writeRecovery() {
    std::string error;
    std::string unused; // a hard link is no concern of the recovery file's
    if (writeFileAtomically(recoveryPath(), doc::write_document(session_.document()), Link::Replace,
                            error, unused)) {
        // Set on success alone, so a failed write is tried again at the next interval.
        recoveredRevision_ = session_.revision();
        wroteRecovery_ = true;
    } else {
        tell("The recovery file could not be written: " + error, true);
    }
}

// Removes this editor's own file and the one it was offered. The own name is worked out first,
// because clearing declined_ can turn recoveryPath() back to the shared name. A file that is not
// there is no error.
void FileSide::removeRecovery() {
    std::remove(recoveryPath().c_str());
    if (!foundRecovery_.empty()) {
        std::remove(foundRecovery_.c_str());
        foundRecovery_.clear();
        declined_ = false;
    }
}

// With lastRecovery_ at 100, a tick at 129.9 does nothing; one at 130 starts the next interval and
// writes if there are edits the recovery file lacks. True means that a write was tried, not that
// it worked. open() takes the time from now_.
bool FileSide::tick(double now) {
    now_ = now;
    if (lastRecovery_ < 0.0) {
        lastRecovery_ = now;
    }
    if (now - lastRecovery_ < RECOVERY_INTERVAL) {
        return false;
    }
    lastRecovery_ = now;
    if (session_.edited() && !readOnly_ && recoveredRevision_ != session_.revision()) {
        writeRecovery();
        return true;
    }
    return false;
}

// Replaces whatever question stood. Counting asked_ up makes the dialogs open again even when the
// same question comes twice running.
void FileSide::ask(Question question, std::string suggested, std::vector<std::string> text) {
    question_ = question;
    suggested_ = std::move(suggested);
    questionText_ = std::move(text);
    for (const std::string& line : questionText_) {
        std::fprintf(stderr, "sectoredit: %s\n", line.c_str());
    }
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
    // Cleared first: open() can ask questions of its own, and a save made while answering them
    // must not run the action a second time. what is a copy, so callers may pass after_ itself.
    after_ = After::Nothing;
    // Leaving a map with nothing unsaved: a recovery file this run wrote
    // holds nothing the map does not (one it found and was told to keep
    // stays).
    if (what != After::Nothing && !session_.edited() && wroteRecovery_) {
        std::remove(recoveryPath().c_str());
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

// As in the other answer functions, a reply to a question no longer standing is ignored, and
// question_ is cleared before acting, since the action may ask the next one.
void FileSide::answer(Answer answer) {
    if (question_ != Question::Unsaved) {
        return;
    }
    question_ = Question::None;
    switch (answer) {
    case Answer::Save:
        if (path_.empty()) {
            // after_ stays set, so the waiting action follows once the map has been saved under a
            // name.
            ask(Question::SaveAs);
        } else {
            saveThenCarryOut(path_);
        }
        break;
    case Answer::Discard:
        // This editor's own: a recovery file it found and was told to keep stays.
        std::remove(recoveryPath().c_str());
        carryOut(after_);
        break;
    case Answer::Cancel:
        after_ = After::Nothing;
        break;
    }
}

void FileSide::answerPath(const std::string& path) {
    const Question question = question_;
    if (question != Question::SaveAs && question != Question::Open &&
        question != Question::Publish) {
        return;
    }
    question_ = Question::None;
    if (path.empty()) {
        // Publishing is no save, so cancelling it leaves a waiting action alone; cancelling Save
        // as or Open drops it.
        after_ = question == Question::Publish ? after_ : After::Nothing;
    } else if (question == Question::Publish) {
        std::string told = "Not published: the editor cannot make web pages";
        const bool written = onPublish && onPublish(path, told);
        tell(told, !written);
    } else if (question == Question::SaveAs) {
        // Another file already there was never read here: writing over it
        // is the author's call, not the editor's.
        struct stat info {};
        const bool itself = !path_.empty() && !overwrittenInput(path, {path_}).empty();
        // A new name, the map's own file, or something that is no regular file goes straight on to
        // saveTo(), which has checks of its own. after_ is kept through the Replace question.
        if (!itself && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            replacing_ = path;
            ask(Question::Replace, path,
                {path + " already exists, and this editor has not read it.",
                 "Replace it with your map?"});
            return;
        }
        saveThenCarryOut(path);
    } else if (!refusedAtOpen(path)) {
        afterUnsaved(After::Open, path);
    }
}

void FileSide::answerReplace(bool replace) {
    if (question_ != Question::Replace) {
        return;
    }
    question_ = Question::None;
    if (replace) {
        saveThenCarryOut(replacing_);
    } else {
        after_ = After::Nothing;
        tell("Not saved: " + replacing_ + " is left as it was.");
    }
    // Cleared last, as saveThenCarryOut() works with a reference to it.
    replacing_.clear();
}

void FileSide::answerRecover(RecoverAnswer answer) {
    if (question_ != Question::Recover) {
        return;
    }
    question_ = Question::None;
    if (answer == RecoverAnswer::Keep) {
        // From here recoveryPath() avoids the shared name if that is the file kept; foundRecovery_
        // stays set so that a save removes it.
        declined_ = true;
        tell(foundRecovery_ + " is kept until the map is saved.");
        return;
    }
    if (answer == RecoverAnswer::Discard) {
        std::remove(foundRecovery_.c_str());
        tell("Removed " + foundRecovery_ + ": its work is gone.");
        foundRecovery_.clear();
        return;
    }
    // The recovery file is left in place: foundRecovery_ still names it, and removeRecovery()
    // deletes it when the map is saved.
    session_.replace(std::move(recovered_), "recover unsaved work");
    recovered_ = {};
    if (onRecovered) {
        onRecovered();
    }
    tell("Recovered from " + recoveryPath() + "; save to keep it.");
}

// No lock is taken either way. Read-only leaves readOnly_ set, which bars saving under this name
// and autosaving. Editing anyway clears it, and as sharedName_ is still false, the recovery file
// carries this process's id, apart from the other editor's.
void FileSide::answerLocked(bool anyway) {
    if (question_ != Question::Locked) {
        return;
    }
    question_ = Question::None;
    const std::string other = "process " + std::to_string(holder_.pid);
    if (!anyway) {
        tell("Opened " + path_ + " read-only: " + other +
             " edits it. Save As writes your changes elsewhere.");
        return;
    }
    readOnly_ = false;
    tell("Editing " + path_ + " while " + other +
         " edits it too: a save over the other's asks "
         "first; your unsaved work goes to " +
         recoveryPath() + ".");
}

void FileSide::answerChanged(ChangedAnswer answer) {
    if (question_ != Question::Changed) {
        return;
    }
    question_ = Question::None;
    switch (answer) {
    case ChangedAnswer::Reload: {
        after_ = After::Nothing;
        doc::Document reloaded;
        long line = 0;
        // The reasons go in order: a file that cannot be read, faulty text, then a map that does
        // not open. With one of them the session and read_ stay as they are, so a later save still
        // asks.
        std::string reason = doc::text_fault(disk_.bytes, line);
        if (!disk_.error.empty()) {
            reason = disk_.error;
        } else if (!reason.empty()) {
            reason = path_ + ":" + std::to_string(line) + ": error: " + reason;
        } else {
            doc::open_document(disk_.bytes, path_, reloaded, reason);
        }
        if (!reason.empty()) {
            tell("Not reloaded: " + reason, true);
            return;
        }
        // One step, saved: the document is the file again, and an undo
        // gives the author's work back (unsaved).
        session_.replace(std::move(reloaded), "reload " + baseName(path_));
        session_.markSaved();
        read_ = disk_;
        tell("Reloaded " + path_ +
             " as the other program left it; undo (Ctrl+Z) gives your work "
             "back.");
        break;
    }
    case ChangedAnswer::SaveOver:
        // over skips the comparison that led here, which would ask the same again. after_ is still
        // set, so a waiting close or open follows the save.
        saveThenCarryOut(path_, true);
        break;
    case ChangedAnswer::SaveAs:
        ask(Question::SaveAs, path_);
        break;
    case ChangedAnswer::Cancel:
        // read_ keeps the old file, so a save asks again, while disk_ keeps checkDisk() quiet
        // until the file changes once more.
        after_ = After::Nothing;
        tell(changedOnSave_ ? "Not saved: " + path_ + " stays as the other program left it."
                            : path_ + " stays as the other program left it; a save asks again.");
        break;
    }
}

// Gives the answer that changes no file: cancel where there is one, Keep for Recover and read-only
// for Locked.
void FileSide::dismiss() {
    switch (question_) {
    case Question::Unsaved:
        answer(Answer::Cancel);
        break;
    case Question::SaveAs:
    case Question::Open:
    case Question::Publish:
        answerPath("");
        break;
    case Question::Recover:
        answerRecover(RecoverAnswer::Keep);
        break;
    case Question::Changed:
        answerChanged(ChangedAnswer::Cancel);
        break;
    case Question::Replace:
        answerReplace(false);
        break;
    case Question::Locked:
        answerLocked(false);
        break;
    case Question::None:
        break;
    }
}
