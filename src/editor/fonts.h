// The editor's font: ImGui's default one at the content scale, and merged
// into it, for names in scripts it lacks (a folder of 地图), the glyphs of a
// system font that has them, found with fontconfig. Only the code points of
// the names shown are added, when they are first shown, so that the editor
// starts as fast as with the default font alone; the atlas is built again
// between two frames. What no installed font has stays shown as its code
// (shown_text.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Fonts {
  public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    // Gives back what fontconfig keeps once it has been asked.
    ~Fonts();

    // The atlas at this content scale, with the glyphs found so far.
    void apply(float scale);
    // Whether the atlas draws the code point.
    bool has(unsigned codePoint) const;
    // Code points of names about to be shown: those the atlas lacks are
    // looked for at the next rebuild().
    void want(const std::vector<unsigned>& codePoints);
    // Between frames: looks for what was wanted and, when a font has any
    // of it, builds the atlas again (the GL texture is then the caller's
    // to make anew). True when the atlas changed.
    bool rebuild();
    // A new number each time the atlas changes.
    std::uint64_t revision() const { return revision_; }

  private:
    struct Extra {
        std::string file;
        int index = 0;
        std::set<unsigned> codePoints;
        std::vector<unsigned short> ranges; // ImGui's, kept while the atlas lives
    };
    float scale_ = 1.0f;
    std::set<unsigned> lookedFor_;
    std::vector<unsigned> pending_;
    std::vector<Extra> extras_;
    std::uint64_t revision_ = 0;
    bool fontconfigStarted_ = false;
};

// The editor's one font atlas, as ImGui has one.
Fonts& editorFonts();

// Text from outside (names, paths, messages naming them) as one line the
// atlas draws (shown_text.h), what it lacks asked for; and a text's width
// in the current font.
std::string drawable(const std::string& text);
float textWidth(const std::string& text);
