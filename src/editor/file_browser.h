// The file browser that Open and Save As show: a folder's folders and map
// files (or every file), its parent, the recent files (for Open), and a
// field for a name or a path typed relative to the folder shown. Without
// ImGui: the dialog (file_dialogs.cpp) draws the rows and the field and
// turns keys and clicks into the calls below.
//
// Everything goes through the field: Up and Down (or a click) put the row
// they land on there ("../", "maps/", "hall.txt", a recent file's path), and
// Enter (or a double click) takes it: a folder is shown, "*" and "*.txt"
// choose the filter, anything else is the file chosen. A row goes in the
// field as it is shown (shown_text.h: a newline escaped, a character the
// font lacks as its code), and Enter on that text takes the row itself.
//
// Typing the first letters of a name highlights the first row that starts
// with them (in any case), and the dialog completes the field with it.
#pragma once

#include "files/folders.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FileBrowser {
  public:
    enum class Purpose { Open, SaveAs };
    enum class RowKind { Parent, Folder, File, Recent };
    struct Row {
        RowKind kind = RowKind::File;
        std::string label;
        std::string path;     // absolute
        bool missing = false; // a recent file that is no longer there
    };

    // Shows the folder of `current` (the map's path, relative to `cwd` or
    // absolute), or `cwd` for an untitled map. Save As starts with the map's
    // name in the field.
    void start(Purpose purpose, const std::string& current, const std::vector<std::string>& recent,
               const std::string& cwd);

    Purpose purpose() const { return purpose_; }
    const std::string& folder() const { return listing_.folder; }
    // Why the folder cannot be read, or why the last Enter did nothing.
    const std::string& error() const { return listing_.error.empty() ? message_ : listing_.error; }
    FileFilter filter() const { return filter_; }
    void setFilter(FileFilter filter);

    const std::vector<Row>& rows() const { return rows_; }
    int highlighted() const { return highlighted_; }

    const std::string& field() const { return field_; }
    // The field as typed; a new number each time the browser changes it.
    void type(const std::string& text) { field_ = text; }
    std::uint64_t fieldSet() const { return fieldSet_; }

    // How a name is shown (shown_text.h); when it changes (the font
    // gained glyphs), a row's text still in the field is shown anew.
    using Shown = std::function<std::string(const std::string&)>;
    void setShown(Shown shown);

    // Up (-1), Down (+1), Page Up and Down (a page of `rowsInView`), Home
    // and End, or a click: the row is highlighted and its text put in the
    // field.
    void move(int delta);
    void page(int direction, int rowsInView);
    void first() { highlight(0); }
    void last() { highlight(int(rows_.size()) - 1); }
    void highlight(int row);
    // A new number each time the highlight moves (the dialog scrolls to it).
    std::uint64_t highlightSet() const { return highlightSet_; }
    // Typing: the first folder or file whose shown name starts with `typed`
    // (in any case) is highlighted, the field left alone; its shown name,
    // or none when no name starts so.
    std::optional<std::string> complete(const std::string& typed);
    // Enter or a double click: the absolute path chosen, or none when the
    // field named a folder (now shown), a filter, or nothing to take.
    std::optional<std::string> enter();
    // Backspace in an empty field, or the parent's button.
    void goUp();
    // A recent file taken off the list here (the file side forgets it too).
    void forget(const std::string& path);

  private:
    void show(const std::string& folder);
    void setField(const std::string& text);
    void setHighlighted(int row);
    std::string rowText(const Row& row) const;

    Purpose purpose_ = Purpose::Open;
    FileFilter filter_ = FileFilter::Maps;
    FolderListing listing_;
    std::vector<std::string> recent_;
    std::vector<Row> rows_;
    int highlighted_ = -1;
    std::uint64_t highlightSet_ = 0;
    Shown shown_ = [](const std::string& name) { return name; };
    std::string field_;
    std::string name_; // Save As: the file's name, back in the field after a folder is shown
    std::uint64_t fieldSet_ = 0;
    std::string message_;
};
