#include "editor/file_dialogs.h"

#include "editor/dialogs.h"
#include "editor/panels.h"
#include "files/folders.h"

#include <cstdio>
#include <imgui.h>

namespace {

const char* const UNSAVED = "Unsaved changes";
const char* const SAVE_AS = "Save as";
const char* const OPEN = "Open a map";
const char* const RECOVER = "Recover unsaved work?";
const char* const CHANGED = "Changed by another program";
const char* const REPLACE = "Replace the file?";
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

// Puts the browser's field into the text field while it is being edited:
// ImGui keeps its own copy of an active field's text.
struct FieldSync {
    const FileBrowser* browser;
    bool* pending;
};

int syncField(ImGuiInputTextCallbackData* data) {
    auto* sync = static_cast<FieldSync*>(data->UserData);
    if (*sync->pending) {
        *sync->pending = false;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, sync->browser->field().c_str());
    }
    return 0;
}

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
        } else if (event.key == EditorKey::Backspace && browser_.field().empty()) {
            browser_.goUp();
        } else if (event.key == EditorKey::Delete && browser_.field().empty() && row >= 0 &&
                   browser_.rows()[std::size_t(row)].missing) {
            const std::string path = browser_.rows()[std::size_t(row)].path;
            browser_.forget(path);
            files_.forgetRecent(path);
        }
    }
    if (!typing) {
        letter_ = event.key;
    }
}

void FileDialogs::draw(float scale, double now) {
    using Question = FileSide::Question;
    const Question asked = files_.question();
    if (files_.asked() != shown_ && asked != Question::None) {
        shown_ = files_.asked();
        const char* name = asked == Question::Unsaved   ? UNSAVED
                           : asked == Question::SaveAs  ? SAVE_AS
                           : asked == Question::Open    ? OPEN
                           : asked == Question::Recover ? RECOVER
                           : asked == Question::Replace ? REPLACE
                           : asked == Question::Publish ? PUBLISH
                                                        : CHANGED;
        ImGui::OpenPopup(name);
        if (asksForPath(asked)) {
            browsing_ = asked;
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
        const bool saveIt = ImGui::Button("Save (S)") || letter_ == EditorKey::S;
        ImGui::SameLine();
        const bool discard = ImGui::Button("Discard (D)") || letter_ == EditorKey::D;
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel (Esc)") || dismiss_;
        const bool stale = asked != Question::Unsaved;
        if (saveIt || discard || cancel || stale) {
            ImGui::CloseCurrentPopup();
        }
        if (!stale && (saveIt || discard || cancel)) {
            files_.answer(saveIt    ? FileSide::Answer::Save
                          : discard ? FileSide::Answer::Discard
                                    : FileSide::Answer::Cancel);
        }
        ImGui::EndPopup();
    }

    drawBrowser(scale);

    centreNextDialog();
    if (ImGui::BeginPopupModal(RECOVER, nullptr, flags)) {
        questionText(files_);
        const bool recover = ImGui::Button("Recover (R)") || letter_ == EditorKey::R;
        ImGui::SameLine();
        const bool keep = ImGui::Button("Open the saved map (Esc)") || dismiss_;
        const bool stale = asked != Question::Recover;
        if (recover || keep || stale) {
            ImGui::CloseCurrentPopup();
        }
        if (!stale && (recover || keep)) {
            files_.answerRecover(recover);
        }
        ImGui::EndPopup();
    }
    centreNextDialog();
    if (ImGui::BeginPopupModal(CHANGED, nullptr, flags)) {
        questionText(files_);
        using Changed = FileSide::ChangedAnswer;
        const bool reload = ImGui::Button("Reload (R)") || letter_ == EditorKey::R;
        ImGui::SameLine();
        const bool over = ImGui::Button("Save over it (O)") || letter_ == EditorKey::O;
        ImGui::SameLine();
        const bool saveAs = ImGui::Button("Save as (A)") || letter_ == EditorKey::A;
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel (Esc)") || dismiss_;
        const bool stale = asked != Question::Changed;
        if (reload || over || saveAs || cancel || stale) {
            ImGui::CloseCurrentPopup();
        }
        if (!stale && (reload || over || saveAs || cancel)) {
            files_.answerChanged(reload   ? Changed::Reload
                                 : over   ? Changed::SaveOver
                                 : saveAs ? Changed::SaveAs
                                          : Changed::Cancel);
        }
        ImGui::EndPopup();
    }
    centreNextDialog();
    if (ImGui::BeginPopupModal(REPLACE, nullptr, flags)) {
        questionText(files_);
        const bool replace = ImGui::Button("Replace (R)") || letter_ == EditorKey::R;
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel (Esc)") || dismiss_;
        const bool stale = asked != Question::Replace;
        if (replace || cancel || stale) {
            ImGui::CloseCurrentPopup();
        }
        if (!stale && (replace || cancel)) {
            files_.answerReplace(replace);
        }
        ImGui::EndPopup();
    }
    confirm_ = dismiss_ = false;
    letter_ = EditorKey::None;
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
    std::string forget;
    static_cast<void>(ImGui::BeginChild("rows", ImVec2(0.0f, BROWSER_ROWS_HEIGHT * scale), true));
    const std::vector<FileBrowser::Row>& rows = browser_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FileBrowser::Row& row = rows[i];
        if (row.kind == FileBrowser::RowKind::Recent &&
            (i == 0 || rows[i - 1].kind != FileBrowser::RowKind::Recent)) {
            ImGui::Separator();
            ImGui::TextDisabled("Recent files");
        }
        ImGui::PushID(int(i));
        const bool highlighted = int(i) == browser_.highlighted();
        const std::string label = row.missing ? row.label + " (missing)" : row.label;
        if (row.missing) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
        }
        const float width = row.missing ? ImGui::GetContentRegionAvail().x - 90.0f * scale : 0.0f;
        if (ImGui::Selectable(label.c_str(), highlighted, ImGuiSelectableFlags_AllowDoubleClick,
                              ImVec2(width, 0.0f))) {
            browser_.highlight(int(i));
            take = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            focusField_ = true;
        }
        if (row.missing) {
            ImGui::PopStyleColor();
            ImGui::SameLine();
            if (ImGui::SmallButton("Remove")) {
                forget = row.path;
            }
        }
        if (highlighted && scrolledTo_ != browser_.fieldSet()) {
            ImGui::SetScrollHereY();
            scrolledTo_ = browser_.fieldSet();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (!forget.empty()) {
        browser_.forget(forget);
        files_.forgetRecent(forget);
        focusField_ = true;
    }
    if (!browser_.error().empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
        ImGui::TextWrapped("%s", browser_.error().c_str());
        ImGui::PopStyleColor();
    }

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
    FieldSync sync{&browser_, &fieldPending_};
    const bool entered =
        ImGui::InputText("##path", path_, sizeof path_,
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways,
                         syncField, &sync);
    browser_.type(path_);
    const bool confirmed =
        ImGui::Button(open ? "Open" : publish ? "Publish" : "Save") || entered || confirm_ || take;
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel (Esc)") || dismiss_;
    if (confirmed && !cancel) {
        chosen = browser_.enter();
        focusField_ = true;
    }
    const bool stale = asked != browsing_;
    if (chosen || cancel || stale) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    if (!stale && (chosen || cancel)) {
        files_.answerPath(cancel ? std::string() : *chosen);
    }
}
