// The file side's questions shown as dialogs: unsaved changes (save, discard,
// cancel), a file to save under or to open (the file browser), work to
// recover, a file another program changed (reload, save over it, save as,
// cancel), and a map another editor has open (read-only, or anyway). They only show the question
// the file side asks and give it the answer.
#pragma once

#include "editor/file_browser.h"
#include "editor/file_side.h"
#include "editor/input.h"

#include <cstdint>
#include <string>
#include <utility>

class FileDialogs {
  public:
    explicit FileDialogs(FileSide& files) : files_(files) {}

    // A key while a dialog is shown: a question of choices takes the keys
    // of question_keys.h; in the file browser Enter confirms the path and
    // Escape cancels. In the
    // browser Up and Down move through the rows, Backspace in an empty
    // field shows the parent folder, and Delete forgets the missing recent
    // file highlighted; Page Up and Down go a page, Home and End to the
    // first and last row.
    void key(const InputEvent& event, bool typing);

    void draw(float scale, double now);

    // A dialog fades the window behind it in over a few frames.
    bool animating(double now) const { return now < fadeUntil_; }

  private:
    void drawBrowser(float scale);
    // The question's buttons, and its answer when one is chosen.
    void choices(FileSide::Question question);

    FileSide& files_;
    FileBrowser browser_;
    FileSide::Question browsing_ = FileSide::Question::None; // what the browser answers
    std::uint64_t fieldSynced_ = 0; // the browser's field as last put in path_
    bool fieldPending_ = false;     // ... and still to be put in the active text field
    bool focusField_ = false;
    std::uint64_t scrolledTo_ = 0; // the highlight last scrolled into view
    int rowsInView_ = 1;           // a page, for Page Up and Down
    int typedLength_ = 0;          // the field's length after the last edit
    std::uint64_t fontsSeen_ = 0;  // the fonts' revision the names were shown with
    std::pair<std::size_t, std::string> glyphsAskedFor_; // the rows the font was asked to draw
    std::uint64_t shown_ = 0;      // the question last opened as a dialog
    char path_[1024] = {};
    bool confirm_ = false;
    bool dismiss_ = false;
    int pick_ = -1; // the choice a key picked (question_keys.h)
    double fadeUntil_ = 0.0;
};
