#include "editor/file_dialogs.h"

#include "editor/dialogs.h"

#include <cstdio>
#include <imgui.h>

namespace {

const char* const UNSAVED = "Unsaved changes";
const char* const SAVE_AS = "Save as";
const char* const OPEN = "Open a map";
const char* const RECOVER = "Recover unsaved work?";
const char* const CHANGED = "Changed by another program";
const char* const REPLACE = "Replace the file?";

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
                                                        : CHANGED;
        ImGui::OpenPopup(name);
        std::snprintf(path_, sizeof path_, "%s", files_.suggestedPath().c_str());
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

    const auto pathDialog = [&](Question which, const char* name, const char* prompt,
                                const char* verb) {
        centreNextDialog();
        if (!ImGui::BeginPopupModal(name, nullptr, flags)) {
            return;
        }
        ImGui::TextUnformatted(prompt);
        if (ImGui::IsWindowAppearing()) {
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(420.0f * scale);
        const bool entered =
            ImGui::InputText("##path", path_, sizeof path_, ImGuiInputTextFlags_EnterReturnsTrue);
        const bool confirmed = ImGui::Button(verb) || entered || confirm_;
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel (Esc)") || dismiss_;
        const bool stale = asked != which;
        if (confirmed || cancel || stale) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
        if (!stale && (confirmed || cancel)) {
            files_.answerPath(dismiss_ || !confirmed ? std::string() : std::string(path_));
        }
    };
    pathDialog(Question::SaveAs, SAVE_AS, "Save the map as:", "Save");
    pathDialog(Question::Open, OPEN,
               "Open the map (a new one when there is no such file):", "Open");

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
