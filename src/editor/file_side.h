// The editor's file side: which file the document is, opening it, saving
// it, the recovery file, and the questions these raise (unsaved changes, a
// path to save under or to open, work to recover, a file another program
// changed). The questions are asked here and answered by the dialogs
// (file_dialogs.h), which only show them.
//
// It never writes over what it did not read: what was read (or last saved)
// is kept, and before every save over the file and whenever the window gets
// the focus it is compared with the disk. A file that is no map text (a PNG,
// NUL bytes) or no map the viewer loads is refused: listed, never saved
// over. Its messages also go to standard error, for the terminal the editor
// was started from.
#pragma once

#include "document/map_file.h"
#include "editor/session.h"
#include "files/map_lock.h"
#include "map/check.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileSide {
  public:
    enum class Question { None, Unsaved, SaveAs, Open, Recover, Changed, Replace, Locked, Publish };
    enum class Answer { Save, Discard, Cancel };
    // To Changed: the other program's file becomes the document (one step:
    // undo gives the author's work back), the author's work is written over
    // it, is saved under another name, or nothing happens.
    enum class ChangedAnswer { Reload, SaveOver, SaveAs, Cancel };
    // To Recover: the recovery file's work becomes the document (one step),
    // the file is removed, or it is kept until the map is saved.
    enum class RecoverAnswer { Recover, Discard, Keep };

    // `me` is this editor as its lock says (another process's in tests).
    explicit FileSide(Session& session, LockOwner me = this_process())
        : session_(session), me_(std::move(me)) {}
    ~FileSide();
    FileSide(const FileSide&) = delete;
    FileSide& operator=(const FileSide&) = delete;

    // Opens `path` now (a new map there when there is no such file; an
    // untitled map when it is empty). Writes nothing.
    void open(const std::string& path);
    // Names `path` as the file to open (for the title) and opens it at
    // openPending(), once the window shows: a large file takes a while.
    void openLater(const std::string& path);
    void openPending();

    // The window got the focus: another program may have changed the file.
    void checkDisk();

    // A signal ends the editor: the unsaved work goes to the recovery file
    // first. What happened, for standard error.
    std::string endBySignal(int signal);

    // What the commands ask for.
    void save();   // under its path, or asks for one
    void saveAs(); // asks for a path
    void publish(); // asks for the path of a web page of the map (onPublish writes it)
    void openAnother();
    void newMap();
    void requestClose();
    // Files dropped on the window: the first is opened.
    void dropped(const std::vector<std::string>& paths);

    // The recent files, absolute paths, the most recent first: a map
    // opened or saved goes first. One no longer there is not opened (it
    // would start a new map): it can only be forgotten.
    const std::vector<std::string>& recent() const { return recent_; }
    void setRecent(std::vector<std::string> recent) { recent_ = std::move(recent); }
    // Those taken off the list in this run (and not used again since).
    const std::vector<std::string>& forgotten() const { return forgotten_; }
    void openRecent(const std::string& path);
    void forgetRecent(const std::string& path);

    // Writes the recovery file every so often while there are unsaved
    // changes; true when it wrote.
    bool tick(double now);

    // The question being asked, and a new number each time one is asked.
    Question question() const { return question_; }
    std::uint64_t asked() const { return asked_; }
    // The path a path question starts from.
    const std::string& suggestedPath() const { return suggested_; }
    void answer(Answer answer);               // to Unsaved
    void answerPath(const std::string& path); // to SaveAs, Open or Publish; empty is Cancel
    void answerRecover(RecoverAnswer answer); // to Recover
    void answerChanged(ChangedAnswer answer); // to Changed
    void answerReplace(bool replace);         // to Replace: a Save As onto a file not read
    void answerLocked(bool anyway);           // to Locked: edit it anyway, or read-only
    void dismiss();                           // whatever is asked: Cancel

    const std::string& path() const { return path_; }
    // Where this editor's unsaved work goes, a whole path: MAP.recovery
    // while it holds the map's lock and no declined recovery file is
    // there, else MAP.PID.recovery (untitled.txt.PID.recovery in the
    // folder it started in for an untitled map), so that no two editors
    // share one.
    std::string recoveryPath() const;
    // Another editor has the map open: nothing is saved over it and no
    // recovery file is written every so often, until Save As names another.
    bool readOnly() const { return readOnly_; }
    std::string title() const;
    bool quit() const { return quit_; }

    // The file at path() is no map the viewer loads: it is kept as it is,
    // its problems listed, and never saved over.
    bool refused() const { return refused_; }
    const std::string& refusedReason() const { return refusedReason_; }
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

    // What a Recover or Changed dialog says, a sentence a line.
    const std::vector<std::string>& questionText() const { return questionText_; }

    // Told when another document replaces the one shown: opened from a
    // file, or recovered.
    std::function<void()> onOpened;
    std::function<void()> onRecovered;
    // Told when the recent files changed.
    std::function<void()> onRecentChanged;
    // Told the path the author chose for the map's web page: writes it, and
    // gives what to tell and whether it was written.
    std::function<bool(const std::string& path, std::string& told)> onPublish;

  private:
    enum class After { Nothing, Close, Open, New };

    // False when it did not save, or asked first (Changed) because the file
    // is not what was read; `over` saves over it anyway.
    bool saveTo(const std::string& path, bool over = false);
    // saveTo, then what was waiting for the save; `after_` goes unless a
    // question about the save is pending.
    void saveThenCarryOut(const std::string& path, bool over = false);
    bool refusedAtOpen(const std::string& path);
    void askChanged(bool saving);
    void tell(const std::string& text, bool refusal = false);
    std::vector<std::string> changedInWords() const;
    void writeRecovery();
    void removeRecovery();
    std::string recoveryBase() const;
    void lockMap(std::string& told);
    void releaseLock();
    void offerRecovery(std::string& told, bool& refusal);
    void ask(Question question, std::string suggested = {}, std::vector<std::string> text = {});
    void afterUnsaved(After what, std::string path = {});
    void carryOut(After what);
    void used(const std::string& path);

    Session& session_;
    std::string path_;
    bool refused_ = false;
    std::string refusedReason_;
    std::vector<Diagnostic> diagnostics_;

    Question question_ = Question::None;
    std::uint64_t asked_ = 0;
    std::string suggested_;
    After after_ = After::Nothing;
    std::string afterPath_;
    std::string replacing_; // the file a Save As would write over
    std::vector<std::string> questionText_;
    doc::Document recovered_;

    doc::FileRead read_;  // what was read of path_, or last written there
    doc::FileRead disk_;  // what was found there when it was not read_
    std::string pending_; // the path openPending() opens
    bool pendingOpen_ = false;
    bool changedOnSave_ = false; // the Changed question came from a save

    double now_ = 0.0;
    double lastRecovery_ = -1.0;
    std::uint64_t recoveredRevision_ = 0;
    bool wroteRecovery_ = false; // this run wrote the map's recovery file
    // A recovery file found and not taken (declined, or offered): it stays
    // until a save or a discard, and this editor writes its own elsewhere.
    std::string foundRecovery_;
    bool declined_ = false;

    LockOwner me_;
    // This editor writes MAP.recovery: it took lock_path(path_) (and may
    // have let it go, ending), or none can be kept there.
    bool sharedName_ = false;
    std::string lockHeld_; // the lock file it holds
    LockOwner holder_;     // Locked: the editor that holds it
    bool readOnly_ = false;
    bool quit_ = false;
    std::vector<std::string> recent_;
    std::vector<std::string> forgotten_;
};
