/*
 * Shows text from outside in one ImGui atlas that grows as new characters turn up. During a frame
 * drawable() tests code points against the atlas and passes the misses to want(), which queues
 * them. Between frames rebuild() asks fontconfig for fonts that have them, records file, index and
 * code points in extras_, and calls apply() to build the atlas anew. Because extras_ persists, an
 * apply() at another scale loads the same glyphs again.
 */
#include "editor/fonts.h"

#include "editor/shown_text.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr float FONT_PIXELS = 13.0f;

// Formats ImGui's rasteriser reads.
bool readable(const std::string& file) {
    // The part after the last dot decides, in lower case: a name ending in .TTF passes, while
    // .pcf.gz gives gz and a name without a dot gives nothing, so both are refused.
    const std::size_t dot = file.rfind('.');
    std::string type = dot == std::string::npos ? "" : file.substr(dot + 1);
    std::transform(type.begin(), type.end(), type.begin(), ::tolower);
    return type == "ttf" || type == "otf" || type == "ttc" || type == "otc";
}

// The whole file in memory ImGui may free, or null.
void* loaded(const std::string& file, int& size) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        return nullptr;
    }
    if (bytes.empty()) {
        return nullptr;
    }
    // The atlas later releases the buffer with ImGui's own allocator, so it has to come from
    // MemAlloc and not from new or malloc.
    void* data = ImGui::MemAlloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    size = int(bytes.size());
    return data;
}

// The default font holds Latin-1 only; the history's steps show changes
// with an arrow ("floor 0 → 0.25"): a glyph of its own in the atlas, its
// pixels drawn once the atlas is built.
int addArrowRect(ImFont* font, float size) {
    const int width = std::max(5, int(std::lround(size * 0.55f)));
    const int height = std::max(5, int(std::lround(size)));
    return ImGui::GetIO().Fonts->AddCustomRectFontGlyph(font, 0x2192, width, height,
                                                         float(width) + 1.0f);
}

// Must run after the atlas is built, since only then does the rectangle have its place in the
// texture. At 13 pixels it is 7 wide and 13 high: the shaft fills row 7 with its tip at x 6, and
// the head runs back to x 3 on rows 4 and 10.
void drawArrow(int rect) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(rect);
    if (pixels == nullptr || r == nullptr) {
        return;
    }
    const int width = r->Width, height = r->Height;
    const int middle = height / 2 + 1, head = std::max(2, width / 2);
    auto set = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            unsigned char* p = pixels + 4 * ((r->Y + y) * atlasWidth + r->X + x);
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    };
    for (int x = 0; x < width; ++x) {
        set(x, middle);
    }
    for (int k = 1; k <= head; ++k) {
        set(width - 1 - k, middle - k);
        set(width - 1 - k, middle + k);
    }
}

} // namespace

Fonts& editorFonts() {
    static Fonts fonts;
    return fonts;
}

std::string drawable(const std::string& text) {
    // What it lacks is looked for before the next frame (a map opened from
    // the command line names its path in the status line).
    std::vector<unsigned> lacking;
    const std::string shown = shown_text(text, [&lacking](unsigned c) {
        const bool has = editorFonts().has(c);
        if (!has) {
            lacking.push_back(c);
        }
        return has;
    });
    if (!lacking.empty()) {
        editorFonts().want(lacking);
    }
    return shown;
}

float textWidth(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x;
}

Fonts::~Fonts() {
    if (fontconfigStarted_) {
        FcFini();
    }
}

void Fonts::apply(float scale) {
    scale_ = scale;
    ImGuiIO& io = ImGui::GetIO();
    // Clearing drops the earlier fonts. The default font has to come next, because a merged font
    // goes into the one added before it and has() looks only at the first.
    io.Fonts->Clear();
    ImFontConfig font;
    font.SizePixels = FONT_PIXELS * scale;
    const int arrow = addArrowRect(io.Fonts->AddFontDefault(&font), font.SizePixels);
    for (Extra& extra : extras_) {
        int size = 0;
        void* data = loaded(extra.file, size);
        if (data == nullptr) {
            continue;
        }
        extra.ranges.clear();
        for (unsigned c : extra.codePoints) {
            // ImGui takes inclusive pairs of first and last, ended by a zero. The set is in
            // ascending order, so a neighbour just extends the last pair: 56FE, 5730 and 5731
            // become 56FE, 56FE, 5730, 5731, 0.
            if (!extra.ranges.empty() && extra.ranges.back() + 1u == c) {
                extra.ranges.back() = static_cast<unsigned short>(c);
            } else {
                extra.ranges.push_back(static_cast<unsigned short>(c));
                extra.ranges.push_back(static_cast<unsigned short>(c));
            }
        }
        extra.ranges.push_back(0);
        ImFontConfig merged;
        merged.MergeMode = true;
        merged.FontNo = extra.index;
        merged.FontDataOwnedByAtlas = true;
        io.Fonts->AddFontFromMemoryTTF(data, size, FONT_PIXELS * scale, &merged,
                                       extra.ranges.data());
    }
    io.Fonts->Build();
    drawArrow(arrow);
    ++revision_;
}

bool Fonts::has(unsigned codePoint) const {
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // The lookup without fallback gives null for a missing glyph, where the plain one would hand
    // back a substitute. Merged glyphs count too, as they live in the first font.
    return codePoint <= 0xFFFF && !atlas->Fonts.empty() &&
           atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(codePoint)) != nullptr;
}

// lookedFor_ lets each code point through once, so one that no font has does not start a
// fontconfig search every frame.
void Fonts::want(const std::vector<unsigned>& codePoints) {
    for (unsigned c : codePoints) {
        // ImGui's glyphs are 16-bit here: the rest stays a code.
        if (c <= 0xFFFF && !has(c) && lookedFor_.insert(c).second) {
            pending_.push_back(c);
        }
    }
}

bool Fonts::rebuild() {
    if (pending_.empty()) {
        return false;
    }
    std::vector<unsigned> wanted;
    // Emptied before the search, so that a fruitless one is not repeated at the next call.
    wanted.swap(pending_);
    if (!FcInit()) {
        return false;
    }
    fontconfigStarted_ = true;
    FcCharSet* chars = FcCharSetCreate();
    for (unsigned c : wanted) {
        FcCharSetAddChar(chars, c);
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    bool added = false;
    // Each code point from the best font that has it.
    for (int i = 0; sorted != nullptr && i < sorted->nfont && !wanted.empty(); ++i) {
        FcChar8* file = nullptr;
        FcCharSet* has = nullptr;
        int index = 0;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            !readable(reinterpret_cast<const char*>(file))) {
            continue;
        }
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        // Splits what is still wanted: if this font has the first and third of three code points,
        // those go to found and the second to left, for which the next font is tried.
        std::vector<unsigned> left;
        std::set<unsigned> found;
        for (unsigned c : wanted) {
            (FcCharSetHasChar(has, c) ? found.insert(c).second : (left.push_back(c), false));
        }
        if (found.empty()) {
            continue;
        }
        const std::string path = reinterpret_cast<const char*>(file);
        // One file can hold several faces, so an entry is matched by file and index together; a
        // face used before only gains code points.
        auto extra = std::find_if(extras_.begin(), extras_.end(), [&](const Extra& e) {
            return e.file == path && e.index == index;
        });
        if (extra == extras_.end()) {
            extras_.push_back({path, index, {}, {}});
            extra = extras_.end() - 1;
        }
        extra->codePoints.insert(found.begin(), found.end());
        wanted.swap(left);
        added = true;
    }
    if (sorted != nullptr) {
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(chars);
    if (added) {
        apply(scale_);
    }
    return added;
}
