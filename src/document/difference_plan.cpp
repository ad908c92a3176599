// The plan of what changed, from above with map x to the right and map y
// downwards, as the other plans are drawn. Kinds differ by fill pattern and
// line style as well as by colour: added rooms cross-hatched inside a thick
// line, changed ones hatched inside a dashed line, removed ones a dotted
// outline with no fill, the rest plain grey.
#include "document/differences.h"

#include "map/float_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace doc {

namespace {

// Turns two documents and the list of differences between them into one standalone SVG string. The
// list gives the second document's sectors their kinds and flags those of the first that are gone;
// the outlines to be shown then set the extent, from which one scale and the page size follow. Map
// coordinates pass through that scale and the number formatter into the text stream. Outlines and
// legend take their looks from the same style function, so they agree.
constexpr double SIZE = 800.0;   // pixels the longer side of the map gets
constexpr double MARGIN = 30.0;  // around the plan
constexpr double LEGEND = 40.0;  // the legend's band under the plan
const char* const FONT = "DejaVu Sans, Verdana, sans-serif";

// Prints two decimals, then strips trailing zeros and a bare point: 12.5 goes from 12.50 to 12.5,
// and 480 from 480.00 through "480." to 480. The point stops the stripping, so the zero of 480
// itself survives.
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    // A tiny negative such as -0.001 prints as -0.00 and is stripped to -0, hence this case.
    return s == "-0" ? "0" : s;
}

enum class Kind { Same, Changed, Added, Removed };

// The stroke member holds whole SVG attributes, width and dashes included, pasted unquoted into
// the element; fill is only the attribute's value.
struct Style {
    const char* fill;
    const char* stroke;
    const char* label;
};

// The url fills refer to pattern ids defined in the SVG header by differences_svg, so an id has to
// change in both places.
Style style(Kind k) {
    switch (k) {
    case Kind::Added:
        return {"url(#added)", "stroke=\"#1a1a1a\" stroke-width=\"3.5\"", "added"};
    case Kind::Changed:
        return {"url(#changed)", "stroke=\"#1a1a1a\" stroke-width=\"2.5\" stroke-dasharray=\"9 4\"",
                "changed"};
    case Kind::Removed:
        return {"none", "stroke=\"#555555\" stroke-width=\"2\" stroke-dasharray=\"2 4\"",
                "removed"};
    case Kind::Same:
        break;
    }
    return {"#e4e4e4", "stroke=\"#9a9a9a\" stroke-width=\"1\"", "unchanged"};
}

} // namespace

std::string differences_svg(const Document& a, const Document& b,
                            const std::vector<Difference>& changes) {
    // Indexed as b.sectors is; a sector that no difference names stays Same.
    std::vector<Kind> kinds(b.sectors.size(), Kind::Same);
    std::vector<bool> removed(a.sectors.size(), false);
    for (const Difference& d : changes) {
        // A sector in b decides first: without a partner in a it is added, with one it is changed.
        // Only otherwise is the sector in a marked removed, and a difference naming neither marks
        // nothing.
        if (d.sector_b != NO_MATCH && d.sector_b < kinds.size()) {
            kinds[d.sector_b] = d.sector_a == NO_MATCH ? Kind::Added : Kind::Changed;
        } else if (d.sector_a != NO_MATCH && d.sector_a < removed.size()) {
            removed[d.sector_a] = true;
        }
    }
    // The extent of both maps, so that what was removed shows too.
    double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
    auto extend = [&](const DocSector& s) {
        for (glm::vec2 p : s.points) {
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                lo_x = std::min(lo_x, double(p.x));
                lo_y = std::min(lo_y, double(p.y));
                hi_x = std::max(hi_x, double(p.x));
                hi_y = std::max(hi_y, double(p.y));
            }
        }
    };
    for (const DocSector& s : b.sectors) {
        extend(s);
    }
    for (std::size_t i = 0; i < a.sectors.size(); ++i) {
        if (removed[i]) {
            extend(a.sectors[i]);
        }
    }
    // With no finite corner the bounds are still inverted. Both axes are updated together, so
    // testing x is enough.
    if (!(lo_x <= hi_x)) {
        lo_x = lo_y = 0.0;
        hi_x = hi_y = 2.0;
    }
    // The floor of 1 keeps the division below from meeting zero when all corners coincide.
    const double extent = std::max({hi_x - lo_x, hi_y - lo_y, 1.0});
    // A map 20 units across gets 800 / 20 = 40 pixels a unit; below 12.5 units the cap of 64
    // holds, so a 4-unit map is 256 pixels wide.
    const double scale = std::min(SIZE / extent, 64.0);
    const double width = (hi_x - lo_x) * scale + 2 * MARGIN;
    const double height = (hi_y - lo_y) * scale + 2 * MARGIN;
    // The legend's four entries start at x = 30, 140, 250 and 360, so a small map still needs a
    // page wide enough for the last one.
    const double page_width = std::max(width, 480.0);
    auto px = [&](double x) { return num(MARGIN + (x - lo_x) * scale); };
    auto py = [&](double y) { return num(MARGIN + (y - lo_y) * scale); };

    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(page_width)
        << "\" height=\"" << num(height + LEGEND) << "\" viewBox=\"0 0 " << num(page_width) << " "
        << num(height + LEGEND) << "\">\n"
        << "  <defs>\n"
        << "    <pattern id=\"added\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
           "<rect width=\"8\" height=\"8\" fill=\"#cfe8cf\"/>"
           "<path d=\"M0 0L8 8M8 0L0 8\" stroke=\"#1a1a1a\" stroke-width=\"1\"/></pattern>\n"
        << "    <pattern id=\"changed\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
           "<rect width=\"8\" height=\"8\" fill=\"#f4e3b5\"/>"
           "<path d=\"M0 8L8 0\" stroke=\"#1a1a1a\" stroke-width=\"1\"/></pattern>\n"
        << "  </defs>\n"
        << "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    auto polygon = [&](const DocSector& s, Kind kind, const std::string& label) {
        const Style st = style(kind);
        out << "  <g><title>" << label << " (" << st.label << ")</title><polygon points=\"";
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            out << (k ? " " : "") << px(s.points[k].x) << "," << py(s.points[k].y);
        }
        out << "\" fill=\"" << st.fill << "\" " << st.stroke << " stroke-linejoin=\"round\"/>";
        double cx = 0, cy = 0;
        for (glm::vec2 p : s.points) {
            // The label sits at the mean of the corners. Dividing inside the loop means an outline
            // without corners never divides by zero.
            cx += p.x / static_cast<double>(s.points.size());
            cy += p.y / static_cast<double>(s.points.size());
        }
        out << "<text x=\"" << px(cx) << "\" y=\"" << py(cy)
            << "\" font-family=\"" << FONT
            << "\" font-size=\"12\" text-anchor=\"middle\" dominant-baseline=\"middle\" "
               "fill=\"#1a1a1a\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">"
            << label << "</text></g>\n";
    };
    // Unchanged first, so that what changed is drawn over their shared edges.
    for (Kind pass : {Kind::Same, Kind::Changed, Kind::Added}) {
        for (std::size_t j = 0; j < b.sectors.size(); ++j) {
            if (kinds[j] == pass) {
                polygon(b.sectors[j], pass, std::to_string(j + 1));
            }
        }
    }
    for (std::size_t i = 0; i < a.sectors.size(); ++i) {
        if (removed[i]) {
            // Numbers count from 1; this one is the sector's place in a, and "was" tells it from
            // the numbers of b.
            polygon(a.sectors[i], Kind::Removed, "was " + std::to_string(i + 1));
        }
    }
    // The legend.
    double x = MARGIN;
    const double y = height + 8;
    for (Kind k : {Kind::Added, Kind::Changed, Kind::Removed, Kind::Same}) {
        const Style st = style(k);
        out << "  <rect x=\"" << num(x) << "\" y=\"" << num(y) << "\" width=\"28\" height=\"18\" "
            << "fill=\"" << st.fill << "\" " << st.stroke << "/>\n"
            << "  <text x=\"" << num(x + 36) << "\" y=\"" << num(y + 14) << "\" font-family=\""
            << FONT << "\" font-size=\"13\" fill=\"#1a1a1a\">" << st.label << "</text>\n";
        x += 110;
    }
    out << "</svg>\n";
    return out.str();
}

} // namespace doc
