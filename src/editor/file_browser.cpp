/*
 * Keeps the rows of one folder, a highlight among them and a text field, and decides what Enter
 * means. show rebuilds the rows and drops the highlight but leaves the field alone, so callers
 * that want new text there set it afterwards. setField and setHighlighted raise counters by which
 * the dialog can notice a change. enter compares the field with the highlighted row first, then
 * with the filters, and last reads it as a path.
 */
#include "editor/file_browser.h"

#include <algorithm>
#include <cctype>

namespace {

// Judges the text alone, without looking at the disk: "maps/" counts, "maps" does not.
bool names_folder(const std::string& text) {
    return text == ".." || text == "." || (!text.empty() && text.back() == '/');
}

std::string missingText(const std::string& path) {
    return path + " no longer exists: Delete (or Remove) takes it off the list.";
}

// The size test comes first, as std::equal would otherwise read past the end of a shorter text.
bool startsWithAnyCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

void FileBrowser::start(Purpose purpose, const std::string& current,
                        const std::vector<std::string>& recent, const std::string& cwd) {
    purpose_ = purpose;
    recent_ = purpose == Purpose::Open ? recent : std::vector<std::string>();
    message_.clear();
    const std::string path = current.empty() ? std::string() : absolute_path(current, cwd);
    // A new map is offered the name the map type knows (*.map.txt).
    name_ = path.empty() ? "untitled.map.txt" : name_of(path);
    std::string folder = path.empty() ? absolute_path(".", cwd) : folder_of(path);
    if (!is_folder(folder)) {
        // The map's folder may be gone; the browser then opens in the working directory.
        folder = absolute_path(".", cwd);
    }
    show(folder);
    setField(purpose == Purpose::SaveAs ? name_ : std::string());
    // The map being edited is highlighted in its folder, the field left as
    // it is: Enter does not open it again by accident.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Only File rows are tried, so a recent file with the same path does not take the
        // highlight.
        if (rows_[i].kind == RowKind::File && rows_[i].path == path) {
            setHighlighted(int(i));
        }
    }
}

void FileBrowser::setShown(Shown shown) {
    // Must be tested before shown_ is replaced, because rowText uses it. Text the user typed does
    // not match the row and is left alone.
    const bool rowInField = highlighted_ >= 0 && field_ == rowText(rows_[std::size_t(highlighted_)]);
    shown_ = std::move(shown);
    if (rowInField) {
        setField(rowText(rows_[std::size_t(highlighted_)]));
    }
}

void FileBrowser::setHighlighted(int row) {
    highlighted_ = row;
    ++highlightSet_;
}

std::string FileBrowser::rowText(const Row& row) const {
    switch (row.kind) {
    case RowKind::Parent:
        return "../";
    case RowKind::Folder:
    case RowKind::File:
        return shown_(row.label);
    case RowKind::Recent:
        // A missing file puts nothing in the field, so Enter has no path to take.
        return row.missing ? std::string() : shown_(row.path);
    }
    return "";
}

void FileBrowser::page(int direction, int rowsInView) {
    // One row less than the view holds, so a row stays in sight as a guide: 10 rows move by 9. At
    // least 1, so a tiny view still moves.
    move(direction * std::max(1, rowsInView - 1));
}

std::optional<std::string> FileBrowser::complete(const std::string& typed) {
    // Text with a slash is a path, not the start of a name in this folder.
    if (typed.empty() || typed.find('/') != std::string::npos) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if ((row.kind == RowKind::Folder || row.kind == RowKind::File) &&
            startsWithAnyCase(shown_(row.label), typed)) {
            setHighlighted(int(i));
            return shown_(row.label);
        }
    }
    return std::nullopt;
}

void FileBrowser::show(const std::string& folder) {
    listing_ = list_folder(folder, filter_);
    rows_.clear();
    if (folder != "/") {
        rows_.push_back({RowKind::Parent, "../", parent_folder(folder), false});
    }
    // The root becomes empty so that its children read "/maps" and not "//maps".
    const std::string base = folder == "/" ? "" : folder;
    for (const FolderEntry& entry : listing_.entries) {
        rows_.push_back({entry.folder ? RowKind::Folder : RowKind::File,
                         entry.name + (entry.folder ? "/" : ""), base + "/" + entry.name, false});
    }
    for (const std::string& path : recent_) {
        rows_.push_back({RowKind::Recent, path, path, !path_exists(path)});
    }
    // The old index would name another row in the new list.
    highlighted_ = -1;
}

void FileBrowser::setFilter(FileFilter filter) {
    filter_ = filter;
    show(listing_.folder);
}

void FileBrowser::setField(const std::string& text) {
    field_ = text;
    ++fieldSet_;
}

// With no highlight, down starts at the first row and up at the last. Otherwise the move stops at
// the ends: from row 3 of 5, a step of 9 lands on row 4.
void FileBrowser::move(int delta) {
    if (rows_.empty()) {
        return;
    }
    const int last = int(rows_.size()) - 1;
    highlight(highlighted_ < 0 ? (delta > 0 ? 0 : last)
                               : std::clamp(highlighted_ + delta, 0, last));
}

void FileBrowser::highlight(int row) {
    if (row < 0 || row >= int(rows_.size())) {
        return;
    }
    // In Save As the row's text is about to replace the field, so a file name there is kept first.
    // Type "hall2.txt", move to "../" and press Enter: the parent is shown with "hall2.txt" back
    // in the field.
    if (purpose_ == Purpose::SaveAs && !field_.empty() && !names_folder(field_) &&
        !is_folder(absolute_path(field_, listing_.folder))) {
        name_ = field_;
    }
    setHighlighted(row);
    const Row& chosen = rows_[std::size_t(row)];
    message_.clear();
    // A file no longer there would open as a new map: it can only go.
    setField(rowText(chosen));
    if (chosen.missing) {
        message_ = missingText(chosen.path);
    }
}

std::optional<std::string> FileBrowser::enter() {
    message_.clear();
    if (field_.empty()) {
        if (highlighted_ >= 0 && rows_[std::size_t(highlighted_)].missing) {
            message_ = missingText(rows_[std::size_t(highlighted_)].path);
        }
        return std::nullopt;
    }
    // The highlighted row's text as shown: that row, whatever its name holds.
    if (highlighted_ >= 0 && rows_[std::size_t(highlighted_)].kind != RowKind::Parent &&
        !rows_[std::size_t(highlighted_)].missing &&
        field_ == rowText(rows_[std::size_t(highlighted_)])) {
        // A copy, since show clears the rows it came from.
        const std::string path = rows_[std::size_t(highlighted_)].path;
        if (is_folder(path)) {
            show(path);
            setField(purpose_ == Purpose::SaveAs ? name_ : std::string());
            return std::nullopt;
        }
        return path;
    }
    // Reached only when the field is not the highlighted row's text, so a highlighted file really
    // named "*" is still taken as a file.
    if (field_ == "*" || field_ == "*.txt") {
        setFilter(field_ == "*" ? FileFilter::Every : FileFilter::Maps);
        setField(purpose_ == Purpose::SaveAs ? name_ : std::string());
        return std::nullopt;
    }
    const std::string path = absolute_path(field_, listing_.folder);
    if (is_folder(path)) {
        show(path);
        setField(purpose_ == Purpose::SaveAs ? name_ : std::string());
        return std::nullopt;
    }
    // Written as a folder but none on disk: refused, or "maps/" would be returned as a file.
    if (names_folder(field_)) {
        message_ = path + " is no folder.";
        return std::nullopt;
    }
    // The path need not exist; nothing here checks that it does.
    return path;
}

void FileBrowser::goUp() {
    if (listing_.folder != "/") {
        // The field keeps its text, also in Save As.
        show(parent_folder(listing_.folder));
    }
}

void FileBrowser::forget(const std::string& path) {
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    const std::string typed = field_;
    // Rebuilt so the row disappears; this drops the highlight too, while fieldSet_ does not
    // change.
    show(listing_.folder);
    field_ = typed;
}
