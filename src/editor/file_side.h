// The editor's file side: which file the document is, opening it, saving
// it, the recovery file, and the questions these raise (unsaved changes, a
// path to save under or to open, work to recover). The questions are asked
// here and answered by the dialogs (file_dialogs.h), which only show them.
#pragma once

#include "editor/session.h"
#include "map/check.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileSide {
  public:
    enum class Question { None, Unsaved, SaveAs, Open, Recover };
    enum class Answer { Save, Discard, Cancel };

    explicit FileSide(Session& session) : session_(session) {}

    // Opens `path` now (a new map there when there is no such file; an
    // untitled map when it is empty). Writes nothing.
    void open(const std::string& path);

    // What the commands ask for.
    void save();   // under its path, or asks for one
    void saveAs(); // asks for a path
    void openAnother();
    void newMap();
    void requestClose();
    // Files dropped on the window: the first is opened.
    void dropped(const std::vector<std::string>& paths);

    // Writes the recovery file every so often while there are unsaved
    // changes; true when it wrote.
    bool tick(double now);

    // The question being asked, and a new number each time one is asked.
    Question question() const { return question_; }
    std::uint64_t asked() const { return asked_; }
    // The path a path question starts from.
    const std::string& suggestedPath() const { return suggested_; }
    void answer(Answer answer);               // to Unsaved
    void answerPath(const std::string& path); // to SaveAs or Open; empty is Cancel
    void answerRecover(bool recover);         // to Recover
    void dismiss();                           // whatever is asked: Cancel

    const std::string& path() const { return path_; }
    std::string recoveryPath() const;
    std::string title() const;
    bool quit() const { return quit_; }

    // The file at path() is no map the viewer loads: it is kept as it is,
    // its problems listed, and never saved over.
    bool refused() const { return refused_; }
    const std::string& refusedReason() const { return refusedReason_; }
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

    // Told when another document replaces the one shown: opened from a
    // file, or recovered.
    std::function<void()> onOpened;
    std::function<void()> onRecovered;

  private:
    enum class After { Nothing, Close, Open, New };

    bool saveTo(const std::string& path);
    void writeRecovery();
    void removeRecovery();
    void ask(Question question, std::string suggested = {});
    void afterUnsaved(After what, std::string path = {});
    void carryOut(After what);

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
    std::string recoveredText_;

    double now_ = 0.0;
    double lastRecovery_ = -1.0;
    std::uint64_t recoveredRevision_ = 0;
    bool wroteRecovery_ = false; // this run wrote the map's recovery file
    bool quit_ = false;
};
