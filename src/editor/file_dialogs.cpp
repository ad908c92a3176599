/*
 * Shows the question the file side has standing as a modal ImGui dialog and hands back the answer.
 * key() notes Enter, Escape and a picked choice in confirm_, dismiss_ and pick_, and draw() uses
 * them and clears them at its end. draw() opens a popup when asked() has changed, then draws the
 * one that is open: choices() for questions answered with buttons, drawBrowser() for those
 * answered with a path. Both close the popup before they answer, since an answer may ask the next
 * question, which opens at the following draw.
 */
#include "editor/file_dialogs.h"

#include "editor/dialogs.h"
#include "editor/fonts.h"
#include "editor/panels.h"
#include "editor/question_keys.h"
#include "editor/shown_text.h"
#include "files/folders.h"

#include <cstdio>
#include <imgui.h>

namespace {

// A title is also the popup's ImGui ID, so OpenPopup() and BeginPopupModal() must be given the
// same text.
const char* const UNSAVED = "Unsaved changes";
const char* const SAVE_AS = "Save as";
const char* const OPEN = "Open a map";
const char* const RECOVER = "Recover unsaved work?";
const char* const CHANGED = "Changed by another program";
const char* const REPLACE = "Replace the file?";
const char* const LOCKED = "Open in another editor";
const char* const PUBLISH = "Publish as web page";

// The questions answered with a path, in the file browser.
bool asksForPath(FileSide::Question question) {
    using Question = FileSide::Question;
    return question == Question::Open || question == Question::SaveAs ||
           question == Question::Publish;
}

// The browser's size at content scale 1: room for some twenty rows.
constexpr float BROWSER_WIDTH = 640.0f;
constexpr float BROWSER_ROWS_HEIGHT = 340.0f;

// Puts the browser's field into the text field while it is being edited
// (ImGui keeps its own copy of an active field's text), and completes what
// is typed with the first name that starts so, the rest selected, so that
// typing on replaces it and Enter takes the name (in Open: a name typed to
// save under is only looked for, as completing it would change it).
struct FieldSync {
    FileBrowser* browser;
    bool* pending;
    int* typedLength; // the field's length after the last edit
    bool completes;
};

// InputText() calls this for the active field, with the Edit event after a change and otherwise
// with the Always event. Text set by the browser waits for a call that is not an edit.
int syncField(ImGuiInputTextCallbackData* data) {
    auto* sync = static_cast<FieldSync*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
        // With map.txt in the folder, typing "a" after "m" makes the length 2, and the field
        // becomes "map.txt" with "p.txt" selected. The length kept stays 2, the typed part.
        // Backspace then removes the selection, 2 is not more than 2, and nothing is completed
        // again; typing "p" instead gives 3 and completes anew.
        const bool grew = data->BufTextLen > *sync->typedLength;
        *sync->typedLength = data->BufTextLen;
        const std::string typed(data->Buf, std::size_t(data->BufTextLen));
        if (grew && data->CursorPos == data->BufTextLen) {
            // complete() runs in the save and publish dialogs too; the test of completes after it
            // decides whether the field's text may change.
            if (const std::optional<std::string> name = sync->browser->complete(typed);
                sync->completes && name && name->size() > typed.size()) {
                // The name as it is written, whatever the case typed.
                data->DeleteChars(0, data->BufTextLen);
                data->InsertChars(0, name->c_str());
                data->SelectionStart = int(typed.size());
                data->SelectionEnd = data->CursorPos = data->BufTextLen;
            }
        }
        return 0;
    }
    if (*sync->pending) {
        *sync->pending = false;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, sync->browser->field().c_str());
        *sync->typedLength = data->BufTextLen;
    }
    return 0;
}

// Unformatted, since the lines hold paths and reasons in which a % must not be read as a format.
void questionText(const FileSide& files) {
    for (const std::string& line : files.questionText()) {
        ImGui::TextUnformatted(line.c_str());
    }
}

} // namespace

void FileDialogs::key(const InputEvent& event, bool typing) {
    if (event.kind != InputKind::KeyDown) {
        return;
    }
    if (event.key == EditorKey::Enter) {
        confirm_ = true;
    }
    if (event.key == EditorKey::Escape) {
        dismiss_ = true;
    }
    const FileSide::Question asked = files_.question();
    if (asksForPath(asked)) {
        const int row = browser_.highlighted();
        if (event.key == EditorKey::Up || event.key == EditorKey::Down) {
            browser_.move(event.key == EditorKey::Up ? -1 : 1);
        } else if (event.key == EditorKey::PageUp || event.key == EditorKey::PageDown) {
            browser_.page(event.key == EditorKey::PageUp ? -1 : 1, rowsInView_);
        } else if (event.key == EditorKey::Home) {
            browser_.first();
        } else if (event.key == EditorKey::End) {
            browser_.last();
        } else if (event.key == EditorKey::Backspace && browser_.field().empty()) {
            // field() is still what the last draw() left, so the Backspace that removes the last
            // character does not go up as well; the next one does.
            browser_.goUp();
        } else if (event.key == EditorKey::Delete && browser_.field().empty() && row >= 0 &&
                   browser_.rows()[std::size_t(row)].missing) {
            // A copy, because the row it comes from may be gone after forget(), and forgetRecent()
            // still needs the path.
            const std::string path = browser_.rows()[std::size_t(row)].path;
            browser_.forget(path);
            files_.forgetRecent(path);
        }
    }
    if (!typing) {
        pick_ = question_pick(asked, event.key, event.mods);
    }
}

void FileDialogs::draw(float scale, double now) {
    using Question = FileSide::Question;
    const Question asked = files_.question();
    // asked() counts questions, so the same question asked twice opens twice, while one already
    // shown is not opened again in each frame.
    if (files_.asked() != shown_ && asked != Question::None) {
        shown_ = files_.asked();
        const char* name = asked == Question::Unsaved   ? UNSAVED
                           : asked == Question::SaveAs  ? SAVE_AS
                           : asked == Question::Open    ? OPEN
                           : asked == Question::Recover ? RECOVER
                           : asked == Question::Replace ? REPLACE
                           : asked == Question::Locked  ? LOCKED
                           : asked == Question::Publish ? PUBLISH
                                                        : CHANGED;
        ImGui::OpenPopup(name);
        if (asksForPath(asked)) {
            // Kept apart from question(), which may change while the browser is still open: the
            // popup's title and the test for a stale question depend on it.
            browsing_ = asked;
            browser_.setShown(drawable);
            fontsSeen_ = editorFonts().revision();
            browser_.start(asked == Question::Open ? FileBrowser::Purpose::Open
                                                   : FileBrowser::Purpose::SaveAs,
                           files_.suggestedPath(), files_.recent(), current_folder());
        }
        fadeUntil_ = now + DIALOG_FADE_SECONDS;
    }
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove;

    // Every button is drawn, then the first choice made is given as the
    // answer. A dialog whose question is no longer asked just closes.
    centreNextDialog();
    if (ImGui::BeginPopupModal(UNSAVED, nullptr, flags)) {
        const std::string& path = files_.path();
        ImGui::Text("%s has unsaved changes.", path.empty() ? "The map" : path.c_str());
        choices(Question::Unsaved);
        ImGui::EndPopup();
    }

    drawBrowser(scale);

    for (const auto& [question, title] :
         {std::pair{Question::Recover, RECOVER}, std::pair{Question::Changed, CHANGED},
          std::pair{Question::Replace, REPLACE}, std::pair{Question::Locked, LOCKED}}) {
        centreNextDialog();
        if (ImGui::BeginPopupModal(title, nullptr, flags)) {
            questionText(files_);
            choices(question);
            ImGui::EndPopup();
        }
    }
    // A key counts for one draw. Left set, the Enter that confirmed a path could also answer the
    // question that follows it.
    confirm_ = dismiss_ = false;
    pick_ = -1;
}

// The index of a button is the number answer_question() takes, and pick_ counts the same way. A
// click goes before a key.
void FileDialogs::choices(FileSide::Question question) {
    const std::vector<QuestionChoice>& all = question_choices(question);
    int chosen = -1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0) {
            ImGui::SameLine();
        }
        // Button() stands first in the condition so that the buttons after a clicked one are still
        // drawn.
        if (ImGui::Button(all[i].label) && chosen < 0) {
            chosen = int(i);
        }
    }
    if (chosen < 0) {
        chosen = pick_;
    }
    // Read before answering, since the answer can put another question in its place. A stale
    // dialog closes and gives no answer, even if a button was clicked.
    const bool stale = files_.question() != question;
    if (chosen >= 0 || stale) {
        ImGui::CloseCurrentPopup();
    }
    if (!stale && chosen >= 0) {
        answer_question(files_, question, chosen);
    }
}

void FileDialogs::drawBrowser(float scale) {
    using Question = FileSide::Question;
    const Question asked = files_.question();
    const bool open = browsing_ == Question::Open;
    const bool publish = browsing_ == Question::Publish;
    const char* name = open ? OPEN : publish ? PUBLISH : SAVE_AS;
    centreNextDialog();
    ImGui::SetNextWindowSize(ImVec2(BROWSER_WIDTH * scale, 0.0f));
    if (!ImGui::BeginPopupModal(name, nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
        return;
    }
    const bool appearing = ImGui::IsWindowAppearing();
    ImGui::TextUnformatted(browser_.folder().c_str());
    bool every = browser_.filter() == FileFilter::Every;
    if (ImGui::Checkbox("every file (type * or *.txt)", &every)) {
        browser_.setFilter(every ? FileFilter::Every : FileFilter::Maps);
        focusField_ = true;
    }

    // The rows: a click highlights one (its text goes in the field), a
    // double click takes it.
    std::optional<std::string> chosen;
    bool take = false;
    // Filled by a row's Remove button and acted on after the list is drawn: drawRow() holds a
    // reference to the rows, which forgetting one may change.
    std::string forget;
    static_cast<void>(ImGui::BeginChild("rows", ImVec2(0.0f, BROWSER_ROWS_HEIGHT * scale), true));
    const std::vector<FileBrowser::Row>& rows = browser_.rows();
    if (rows.size() != glyphsAskedFor_.first || browser_.folder() != glyphsAskedFor_.second) {
        // The font gains what the names shown need, and nothing more.
        glyphsAskedFor_ = {rows.size(), browser_.folder()};
        std::vector<unsigned> wanted;
        for (const FileBrowser::Row& row : rows) {
            for (const CodePoint& c : code_points(row.label)) {
                if (!c.invalid && c.value >= 0x80) {
                    wanted.push_back(c.value);
                }
            }
        }
        editorFonts().want(wanted);
    }
    const float rowHeight = ImGui::GetTextLineHeightWithSpacing();
    // Measured inside the child window, so the height is the list's: 340 with rows of 17 gives a
    // page of 20. At least 1, so that a page key still moves in a very small list.
    rowsInView_ = std::max(1, int(ImGui::GetWindowHeight() / rowHeight));
    // The folder's rows, of which only those in view are drawn; then the
    // recent files under their heading (ten at most).
    int listed = 0;
    while (listed < int(rows.size()) && rows[std::size_t(listed)].kind != FileBrowser::RowKind::Recent) {
        ++listed;
    }
    const int highlighted = browser_.highlighted();
    // Scrolls once for each change of highlight; done in each frame, it would undo the user's own
    // scrolling.
    if (scrolledTo_ != browser_.highlightSet()) {
        scrolledTo_ = browser_.highlightSet();
        if (highlighted < 0) {
            ImGui::SetScrollY(0.0f);
        } else if (highlighted < listed) {
            // Rows have one fixed height, so a row's place is known without drawing it. Row 30
            // with rows of 17 and a view of 324 has its top at 510; out of view from scroll 0, it
            // is centred by scrolling to 510 - 153.5 = 356.5.
            const float top = float(highlighted) * rowHeight;
            const float view = ImGui::GetWindowHeight() - 2.0f * ImGui::GetStyle().WindowPadding.y;
            if (top < ImGui::GetScrollY() || top + rowHeight > ImGui::GetScrollY() + view) {
                ImGui::SetScrollY(top - 0.5f * (view - rowHeight));
            }
        } else {
            // Past the end on purpose: ImGui limits the scroll to the real end, and the twelve
            // extra rows cover recent files and a heading that the last frame's maximum may not
            // include yet.
            ImGui::SetScrollY(ImGui::GetScrollMaxY() + rowHeight * 12.0f);
        }
    }
    const auto drawRow = [&](std::size_t i) {
        const FileBrowser::Row& row = rows[i];
        ImGui::PushID(int(i));
        const std::string name = drawable(row.label) + (row.missing ? " (missing)" : "");
        if (row.missing) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
        }
        const float width = ImGui::GetContentRegionAvail().x - (row.missing ? 90.0f * scale : 0.0f);
        const std::string label = cut_to_width(name, width, textWidth);
        if (ImGui::Selectable(label.c_str(), int(i) == highlighted,
                              ImGuiSelectableFlags_AllowDoubleClick, ImVec2(width, 0.0f))) {
            browser_.highlight(int(i));
            // The first click of a double click comes through here too and just highlights; the
            // second sets take, which confirms below as Enter does.
            take = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            focusField_ = true;
        }
        if (label != name && ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(BROWSER_WIDTH * scale);
            ImGui::TextUnformatted(name.c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
        if (row.missing) {
            ImGui::PopStyleColor();
            ImGui::SameLine();
            if (ImGui::SmallButton("Remove")) {
                forget = row.path;
            }
        }
        ImGui::PopID();
    };
    ImGuiListClipper clipper;
    clipper.Begin(listed, rowHeight);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            drawRow(std::size_t(i));
        }
    }
    clipper.End();
    if (listed < int(rows.size())) {
        ImGui::Separator();
        ImGui::TextDisabled("Recent files");
        for (std::size_t i = std::size_t(listed); i < rows.size(); ++i) {
            drawRow(i);
        }
    }
    ImGui::EndChild();
    if (!forget.empty()) {
        browser_.forget(forget);
        files_.forgetRecent(forget);
        focusField_ = true;
    }
    if (!browser_.error().empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
        ImGui::TextWrapped("%s", drawable(browser_.error()).c_str());
        ImGui::PopStyleColor();
    }

    if (editorFonts().revision() != fontsSeen_) {
        fontsSeen_ = editorFonts().revision();
        browser_.setShown(drawable);
    }
    // Text the browser set goes two ways: into path_, which InputText() shows while the field is
    // inactive, and through fieldPending_ into ImGui's copy of an active one. A path over 1023
    // bytes is cut.
    if (browser_.fieldSet() != fieldSynced_) {
        fieldSynced_ = browser_.fieldSet();
        fieldPending_ = true;
        std::snprintf(path_, sizeof path_, "%s", browser_.field().c_str());
    }
    ImGui::TextUnformatted(open      ? "Open (a new map when there is no such file):"
                           : publish ? "Write the web page (one HTML file that walks the map) as:"
                                     : "Save the map as:");
    if (appearing || focusField_) {
        ImGui::SetKeyboardFocusHere();
        focusField_ = false;
    }
    ImGui::SetNextItemWidth(-1.0f);
    FieldSync sync{&browser_, &fieldPending_, &typedLength_, open};
    const bool entered = ImGui::InputText(
        "##path", path_, sizeof path_,
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways |
            ImGuiInputTextFlags_CallbackEdit,
        syncField, &sync);
    browser_.type(path_);
    // The button is first so that it is drawn whatever else is true. One Enter can arrive as both
    // entered and confirm_; together they make one confirmation.
    const bool confirmed =
        ImGui::Button(open ? "Open" : publish ? "Publish" : "Save") || entered || confirm_ || take;
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel (Esc)") || dismiss_;
    // A cancel in the same frame wins. When enter() gives no path, the dialog stays open with the
    // field focused again.
    if (confirmed && !cancel) {
        chosen = browser_.enter();
        focusField_ = true;
    }
    // asked was read at the top; if it is no longer the question browsed for, the popup closes and
    // its path goes nowhere.
    const bool stale = asked != browsing_;
    if (chosen || cancel || stale) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    if (!stale && (chosen || cancel)) {
        // An empty path means cancel. The answer is given after EndPopup(), as it may open a map
        // or ask again.
        files_.answerPath(cancel ? std::string() : *chosen);
    }
}
