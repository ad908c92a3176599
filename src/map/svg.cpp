// The plan, seen from above with map x to the right and map y downwards, so
// the viewer's start view (along map -y) looks up the page. One map unit is
// the same number of pixels in both directions.
#include "map/svg.h"

#include "map/check.h"
#include "map/float_text.h"
#include "map/map.h"
#include "svg_symbols.h"
#include "svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

using namespace map_svg;

constexpr glm::vec2 START_POINT{1.0f, 1.0f}; // the eye starts over it; the ball drops onto it
constexpr float BALL_DROP_HEIGHT = 5.0f;

constexpr double PLAN_SIZE = 880.0; // pixels the longer side of the map gets, at most
constexpr double MAX_SCALE = 64.0;  // pixels per map unit, so that small maps stay small
constexpr double MIN_EXTENT = 2.0;  // map units around a map that is a point
constexpr double MARGIN = 44.0;     // around the plan: grid labels and marks at the edge
constexpr double PANEL_WIDTH = 460.0;
constexpr std::size_t TEXT_WIDTH = 60; // characters per line in the panel
constexpr double PI = 3.14159265358979323846;

const char* const FONT = "DejaVu Sans, Verdana, sans-serif";
const char* const INK = "#1a1a1a";
const char* const NO_FLOOR_FILL = "#d0d0d0";

const char* const SOLID_STYLE = "stroke=\"#1a1a1a\" stroke-width=\"3.5\"";
const char* const PORTAL_STYLE = "stroke=\"#4a5a6a\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
// Each floor's own edge, under the walls: it parts sectors of one floor
// colour where no wall does (overlaps, and between the dashes of a portal).
const char* const OUTLINE_STYLE =
    "stroke=\"#ffffff\" stroke-width=\"1.5\" stroke-linejoin=\"round\"";
constexpr double HEIGHTS_FONT_SIZE = 10.0;
constexpr double HEIGHTS_LINE = 12.0;           // from one baseline to the next
constexpr double HEIGHTS_CHARACTER_WIDTH = 6.0; // a generous average at that size
const char* const STRAY_STYLE = "stroke=\"#c0399b\" stroke-width=\"1.5\" stroke-dasharray=\"1 4\"";

// Asked before a point is scaled or compared, since one NaN or infinity would spoil the page's box
// and the coordinates written from it.
bool finite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The walls of a sector that lie in the table, by wall number.
std::vector<std::size_t> sectorWalls(const Sector& sector) {
    std::vector<std::size_t> walls;
    // The last test is first_wall + i < WALL_CAPACITY, written without a sum that could wrap
    // round; the test before it keeps the subtraction from wrapping. A range of 5 walls that
    // starts 2 before the end of the table gives 2.
    for (std::size_t i = 0;
         i < sector.wall_count && i < WALL_CAPACITY && sector.first_wall < WALL_CAPACITY - i; ++i) {
        walls.push_back(sector.first_wall + i);
    }
    return walls;
}

// 1, 2 or 5 times a power of ten, the smallest such at least `least`.
double niceStep(double least) {
    // least must be above zero for the logarithm. For 0.3 the power is 0.1; 0.1 and 0.2 are too
    // small, so 0.5 is the answer.
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (power * factor >= least) {
            return power * factor;
        }
    }
    // Reached when least lies above 5 times the power: 7 gives 10.
    return power * 10.0;
}

class Plan {
  public:
    explicit Plan(const MapCheck& check) : check_(check), map_(check.map) {
        // The counts are cut to the capacities, so that the loops up to these ends stay inside the
        // arrays.
        sectorEnd_ = std::min(map_.sectors.count, SECTOR_CAPACITY);
        wallEnd_ = std::min(map_.walls.count, WALL_CAPACITY);
        // Slots count from 1, since a portal of 0 means a solid wall.
        for (std::size_t s = 1; s < sectorEnd_; ++s) {
            for (std::size_t w : sectorWalls(map_.sectors.items[s])) {
                usedWalls_.insert(w);
            }
            const float floor = map_.sectors.items[s].floor_height;
            // A NaN has no place in an order, so it would upset the sort below.
            if (std::isfinite(floor)) {
                floors_.push_back(floor);
            }
        }
        std::sort(floors_.begin(), floors_.end(), std::greater<float>());
        // unique drops equal values only where they are neighbours, so it relies on the sort:
        // heights 0, 2, 0 become 2, 0, 0 and then 2, 0.
        floors_.erase(std::unique(floors_.begin(), floors_.end()), floors_.end());
        // Comes last because it reads wallEnd_ and usedWalls_.
        fitToPage();
    }

    void write(std::ostream& out) const {
        // The panel is written into a buffer first: its height is needed for the opening svg tag,
        // but its elements belong at the end of the page.
        std::ostringstream panel;
        const double panelHeight = writePanel(panel);
        const double width = planWidth_ + PANEL_WIDTH;
        const double height = std::max(planHeight_, panelHeight);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(width)
            << "\" height=\"" << num(height) << "\" viewBox=\"0 0 " << num(width) << ' '
            << num(height) << "\" font-family=\"" << FONT << "\">\n"
            << "<title>Plan of the map from above: map x to the right, map y down</title>\n"
            << "<rect width=\"" << num(width) << "\" height=\"" << num(height)
            << "\" fill=\"#ffffff\"/>\n";
        // SVG paints in document order, so each layer covers those before it: walls lie over
        // floors, slot numbers over walls, and the problem marks over the rest of the plan.
        writeGrid(out);
        writeSectors(out);
        writeWalls(out);
        writeSlots(out);
        writeStart(out);
        writeMarks(out);
        out << panel.str() << "</svg>\n";
    }

  private:
    // Everything that has a place is on the page: the walls, the start point
    // and the placed diagnostics.
    void fitToPage() {
        // Starting from the start point gives the box a real extent to grow from, even in a map
        // without walls.
        double minX = START_POINT.x, maxX = START_POINT.x;
        double minY = START_POINT.y, maxY = START_POINT.y;
        const auto take = [&](glm::vec2 p) {
            if (finite(p)) {
                minX = std::min(minX, double(p.x)), maxX = std::max(maxX, double(p.x));
                minY = std::min(minY, double(p.y)), maxY = std::max(maxY, double(p.y));
            }
        };
        // A sector's range may reach past the loaded walls. writeWalls draws those walls too, so
        // they count here as well.
        for (std::size_t w = 0; w < WALL_CAPACITY; ++w) {
            if (w < wallEnd_ || usedWalls_.count(w) > 0) {
                take(map_.walls.items[w].start);
                take(map_.walls.items[w].end);
            }
        }
        for (const Diagnostic& d : check_.diagnostics) {
            if (d.placed) {
                take(d.where);
            }
        }
        // A side that is too short is widened evenly at both ends: an extent of 0.5 gets 0.75 on
        // each side and becomes 2. This also keeps the division for the scale away from zero.
        const double padX = std::max(0.0, MIN_EXTENT - (maxX - minX)) / 2.0;
        const double padY = std::max(0.0, MIN_EXTENT - (maxY - minY)) / 2.0;
        minX_ = minX - padX;
        minY_ = minY - padY;
        maxX_ = maxX + padX;
        maxY_ = maxY + padY;
        // The longer side decides, and one scale serves both directions. A map 20 units long gets
        // 880 / 20 = 44 pixels per unit; one of 10 units would get 88 and is held at 64.
        scale_ = std::min(MAX_SCALE, PLAN_SIZE / std::max(maxX_ - minX_, maxY_ - minY_));
        planWidth_ = (maxX_ - minX_) * scale_ + 2.0 * MARGIN;
        planHeight_ = (maxY_ - minY_) * scale_ + 2.0 * MARGIN;
    }

    // Both y axes grow downwards, so nothing is flipped; the box's corner (minX_, minY_) lands at
    // (MARGIN, MARGIN).
    Point at(glm::vec2 p) const {
        return {MARGIN + (double(p.x) - minX_) * scale_, MARGIN + (double(p.y) - minY_) * scale_};
    }

    // By rank rather than by value, so that close heights still differ.
    std::string floorColour(float floor) const {
        const auto found = std::find(floors_.begin(), floors_.end(), floor);
        // A height that is not finite was left out of floors_, so it ends here with the neutral
        // fill.
        if (found == floors_.end()) {
            return NO_FLOOR_FILL;
        }
        // floors_ runs from the highest down, so the rank is counted from its end: among 3, 1, 0
        // the height 1 has rank 1 and is drawn at 1 / 2 of the ramp.
        const double rank = static_cast<double>(floors_.end() - found - 1);
        // A single height takes the middle of the ramp, which also avoids dividing 0 by 0.
        return rampColour(floors_.size() > 1 ? rank / static_cast<double>(floors_.size() - 1)
                                             : 0.5);
    }

    // The line is left out when it is not above 0. The number has to stay first and be followed by
    // the first space, because writePanel removes it by cutting there.
    static std::string describe(std::size_t number, const Diagnostic& d) {
        return std::to_string(number) + ". " +
               (d.line > 0 ? "line " + std::to_string(d.line) + ": " : "") +
               severityName(d.severity) + ": " + d.text;
    }

    void writeGrid(std::ostream& out) const {
        // Grid lines are at least 28 pixels apart, to leave room for their labels: at 64 pixels
        // per unit 28 / 64 = 0.4375 gives a step of 0.5, which is 32 pixels.
        const double step = niceStep(28.0 / scale_);
        out << "<g id=\"grid\" stroke=\"#e4e4e4\" stroke-width=\"1\" font-size=\"10\" "
               "fill=\"#8a8a8a\">\n";
        // k counts steps and each place is k * step, so rounding errors do not add up along the
        // axis. With minX_ = -0.7 and a step of 0.5, the first k is ceil(-1.4) = -1, the line at
        // -0.5.
        for (double k = std::ceil(minX_ / step); k * step <= maxX_; ++k) {
            const double x = MARGIN + (k * step - minX_) * scale_;
            out << "<line x1=\"" << num(x) << "\" y1=\"" << num(MARGIN) << "\" x2=\"" << num(x)
                << "\" y2=\"" << num(planHeight_ - MARGIN) << "\"/>";
            text(out, {x, MARGIN - 6.0}, "text-anchor=\"middle\"",
                 floatText(static_cast<float>(k * step)));
            out << '\n';
        }
        for (double k = std::ceil(minY_ / step); k * step <= maxY_; ++k) {
            const double y = MARGIN + (k * step - minY_) * scale_;
            out << "<line x1=\"" << num(MARGIN) << "\" y1=\"" << num(y) << "\" x2=\""
                << num(planWidth_ - MARGIN) << "\" y2=\"" << num(y) << "\"/>";
            // A text's y is its baseline, so the label is lowered a little to stand level with its
            // line.
            text(out, {MARGIN - 6.0, y + 3.5}, "text-anchor=\"end\"",
                 floatText(static_cast<float>(k * step)));
            out << '\n';
        }
        out << "</g>\n";
    }

    // The floor's polygon: the walls' start points in wall order, as the
    // viewer fans it. Empty when there is no floor or a corner is no number.
    std::vector<Point> corners(const Sector& sector) const {
        std::vector<Point> points;
        for (std::size_t w : sectorWalls(sector)) {
            // One bad corner drops the whole polygon; skipping just that corner would draw a shape
            // that the map does not have.
            if (!finite(map_.walls.items[w].start)) {
                return {};
            }
            points.push_back(at(map_.walls.items[w].start));
        }
        return points.size() >= 3 ? points : std::vector<Point>{};
    }

    // Higher slots first, so that where sectors overlap, the one the viewer
    // finds (the lower slot) is on top.
    void writeSectors(std::ostream& out) const {
        out << "<g id=\"sectors\" stroke=\"none\">\n";
        // The test looks at s before it is lowered, so the body sees sectorEnd_ - 1 down to 1.
        // When sectorEnd_ is 0 or 1 the body does not run.
        for (std::size_t s = sectorEnd_; s-- > 1;) {
            const Sector& sector = map_.sectors.items[s];
            const std::vector<Point> points = corners(sector);
            if (points.empty()) {
                continue;
            }
            // The title element is what a browser shows as a tooltip; the id carries the slot
            // number.
            out << "<g id=\"sector-" << s << "\" class=\"sector\"><title>"
                << xml("sector " + std::to_string(s) + " (line " +
                       std::to_string(check_.sector_line[s]) + "): floor " +
                       floatText(sector.floor_height) + ", ceiling " +
                       floatText(sector.ceiling_height))
                << "</title><polygon fill=\"" << floorColour(sector.floor_height)
                << "\" fill-opacity=\"0.9\" fill-rule=\"evenodd\" " << OUTLINE_STYLE
                << " points=\"";
            for (std::size_t i = 0; i < points.size(); ++i) {
                out << (i == 0 ? "" : " ") << num(points[i].x) << ',' << num(points[i].y);
            }
            out << "\"/></g>\n";
        }
        out << "</g>\n";
    }

    using Segments = std::set<std::tuple<long, long, long, long>>;

    void writeWall(std::ostream& out, std::size_t w, const char* kind, const std::string& what,
                   const char* style, Segments& drawn) const {
        const Wall& wall = map_.walls.items[w];
        // Also guards the rounding below: lround has no defined result for a NaN or an infinity.
        if (!finite(wall.start) || !finite(wall.end)) {
            return;
        }
        const Point a = at(wall.start);
        const Point b = at(wall.end);
        // A portal and its twin back from the neighbour lie on one segment: drawn once.
        const auto key = [](Point p, Point q) {
            // Ends are compared in quarter pixels, so small differences between two copies of a
            // corner do not matter: 9.99 and 10.01 both give 40.
            return std::make_tuple(std::lround(p.x * 4), std::lround(p.y * 4), std::lround(q.x * 4),
                                   std::lround(q.y * 4));
        };
        // Taking the smaller of the two directions gives one key whichever way the wall runs, so A
        // to B and B to A count as the same segment. insert() tells whether the key was new.
        if (!drawn.insert(std::min(key(a, b), key(b, a))).second) {
            return;
        }
        const long line = check_.wall_line[w];
        out << "<g class=\"" << kind << "\"><title>"
            << xml("wall " + std::to_string(w) +
                   (line > 0 ? " (line " + std::to_string(line) + ")" : "") + ": " + what)
            << "</title><line x1=\"" << num(a.x) << "\" y1=\"" << num(a.y) << "\" x2=\"" << num(b.x)
            << "\" y2=\"" << num(b.y) << "\" " << style << "/></g>\n";
    }

    void writeWalls(std::ostream& out) const {
        Segments drawn;
        out << "<g id=\"walls\" stroke-linecap=\"round\" fill=\"none\">\n";
        // Stops at the loaded walls: the rest of the table would otherwise count as walls that no
        // sector uses.
        for (std::size_t w = 0; w < wallEnd_; ++w) {
            if (usedWalls_.count(w) == 0) {
                writeWall(out, w, "stray", "used by no sector", STRAY_STYLE, drawn);
            }
        }
        // Solid walls after portals, so that a solid wall over a portal shows.
        for (bool solid : {false, true}) {
            for (std::size_t s = 1; s < sectorEnd_; ++s) {
                for (std::size_t w : sectorWalls(map_.sectors.items[s])) {
                    // The number is just printed, not used as an index, so a portal that names no
                    // sector slot can still be drawn.
                    const int32_t portal = map_.walls.items[w].portal;
                    if (solid && portal == 0) {
                        writeWall(out, w, "solid", "solid, sector " + std::to_string(s),
                                  SOLID_STYLE, drawn);
                    } else if (!solid && portal != 0) {
                        writeWall(out, w, "portal",
                                  "portal from sector " + std::to_string(s) + " to " +
                                      std::to_string(portal),
                                  PORTAL_STYLE, drawn);
                    }
                }
            }
        }
        out << "</g>\n";
    }

    // The area's centroid, or the points' mean where there is no area.
    static Point middle(const std::vector<Point>& points) {
        Point mean{0, 0};
        for (const Point& p : points) {
            mean.x += p.x / double(points.size());
            mean.y += p.y / double(points.size());
        }
        double area = 0, cx = 0, cy = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The sums are taken relative to the mean, which keeps the products small and so loses
            // less precision far from the origin.
            const Point p{points[i].x - mean.x, points[i].y - mean.y};
            const Point& next = points[(i + 1) % points.size()];
            const Point q{next.x - mean.x, next.y - mean.y};
            const double cross = p.x * q.y - q.x * p.y;
            // The sum of the cross products is twice the signed area, so the centroid's usual
            // divisor of 6 areas becomes 3 * area below. The sign cancels there, and either
            // winding gives the same point.
            area += cross;
            cx += (p.x + q.x) * cross;
            cy += (p.y + q.y) * cross;
        }
        // Less than half a square pixel counts as no area; dividing by so little would throw the
        // point far away from the walls.
        if (std::fabs(area) < 1.0) {
            return mean;
        }
        return {mean.x + cx / (3.0 * area), mean.y + cy / (3.0 * area)};
    }

    // The floor and ceiling under the slot number, small, where the sector
    // has room for them: its corners' box holds both lines.
    void writeHeights(std::ostream& out, const Sector& sector, const std::vector<Point>& points,
                      Point below) const {
        const std::string floorText = "floor " + floatText(sector.floor_height);
        const std::string ceilingText = "ceiling " + floatText(sector.ceiling_height);
        double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        for (const Point& p : points) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        // The text is not measured, so its width is estimated from the longer line: "ceiling 3"
        // has 9 characters, which makes 54 pixels, and so needs 27 on either side of the centre.
        const double widest =
            HEIGHTS_CHARACTER_WIDTH * double(std::max(floorText.size(), ceilingText.size()));
        const double lastBaseline = below.y + 2.0 * HEIGHTS_LINE;
        // below is the baseline of the slot number, and the two lines go 12 and 24 pixels under
        // it. The box must leave 2 pixels at each side, 3 under the last baseline and 24 above the
        // number; otherwise neither line is written.
        if (points.size() < 3 || below.x - widest / 2 < left + 2 ||
            below.x + widest / 2 > right - 2 || lastBaseline > bottom - 3 || below.y - 24 < top) {
            return;
        }
        out << "<g class=\"heights\" font-size=\"" << num(HEIGHTS_FONT_SIZE)
            << "\" font-weight=\"normal\">";
        // The first of each pair is the row, which becomes the distance under the slot number.
        for (const auto& [line, content] :
             {std::pair(1.0, floorText), std::pair(2.0, ceilingText)}) {
            text(out, {below.x, below.y + line * HEIGHTS_LINE}, std::string("fill=\"") + INK + "\"",
                 content);
        }
        out << "</g>";
    }

    // The start's ring and arrow, and room around them that no label takes.
    static constexpr double START_CLEARANCE = START_RADIUS + 3.0;

    // The slot number centred at `centre` (its baseline 4.5 below) and the
    // heights that may stand under it, as a box, meet the start's clearance.
    static bool labelsMeetStart(const Sector& sector, const std::string& slot, Point centre,
                                Point start) {
        const std::size_t longest =
            std::max(("floor " + floatText(sector.floor_height)).size(),
                     ("ceiling " + floatText(sector.ceiling_height)).size());
        const double half =
            std::max(4.5 * double(slot.size()) + 2.0, HEIGHTS_CHARACTER_WIDTH * double(longest) / 2);
        const double baseline = centre.y + 4.5;
        const double top = baseline - 13.0, bottom = baseline + 2.0 * HEIGHTS_LINE + 3.0;
        const double nearestX = std::clamp(start.x, centre.x - half, centre.x + half);
        const double nearestY = std::clamp(start.y, top, bottom);
        return distance({nearestX, nearestY}, start) < START_CLEARANCE;
    }

    // The slot number in the middle of the floor, or of the walls of a sector
    // with no floor, and its heights under it: moved below the start point's
    // symbols when they would meet them.
    void writeSlots(std::ostream& out) const {
        const Point start = at(START_POINT);
        out << "<g id=\"slots\" font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\">\n";
        for (std::size_t s = 1; s < sectorEnd_; ++s) {
            const Sector& sector = map_.sectors.items[s];
            std::vector<Point> points = corners(sector);
            if (points.empty()) {
                for (std::size_t w : sectorWalls(sector)) {
                    for (glm::vec2 p : {map_.walls.items[w].start, map_.walls.items[w].end}) {
                        if (finite(p)) {
                            points.push_back(at(p));
                        }
                    }
                }
            }
            if (points.empty()) {
                continue;
            }
            Point centre = middle(points);
            if (labelsMeetStart(sector, std::to_string(s), centre, start)) {
                centre.y = start.y + START_CLEARANCE + 8.5; // the number's top just under it
            }
            const Point baseline{centre.x, centre.y + 4.5};
            out << "<g class=\"slot\">";
            text(out, baseline, "fill=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\"",
                 std::to_string(s), "#ffffff");
            text(out, baseline, std::string("fill=\"") + INK + "\"", std::to_string(s));
            out << "</g>";
            writeHeights(out, sector, corners(sector), baseline);
            out << "\n";
        }
        out << "</g>\n";
    }

    void writeStart(std::ostream& out) const {
        const Point p = at(START_POINT);
        // The titles here and the label in the panel's key spell out the coordinates 1 and 1
        // themselves, so they have to change together with START_POINT.
        out << "<g id=\"ball-drop\"><title>the ball drops from (1, " << floatText(BALL_DROP_HEIGHT)
            << ", 1)</title>";
        ballRing(out, p);
        out << "</g>\n<g id=\"start\"><title>start (1, 1), looking up the page</title>";
        startSymbol(out, p);
        out << "</g>\n";
    }

    // Marks that would cover one another or the start point move out to a
    // free place nearby, on a leader from the point they mark.
    void writeMarks(std::ostream& out) const {
        // spot is the point the diagnostic names, mark the centre of its badge; the two are equal
        // unless the badge had to move.
        struct Placed {
            std::size_t index;
            Point spot;
            Point mark;
        };
        std::vector<Placed> placed;
        // Circles already in use, as centre and radius. The start symbol goes in first, so the
        // search below keeps marks off it while there is a free place.
        std::vector<std::pair<Point, double>> taken = {{at(START_POINT), START_RADIUS}};
        for (std::size_t i = 0; i < check_.diagnostics.size(); ++i) {
            const Diagnostic& d = check_.diagnostics[i];
            if (!d.placed || !finite(d.where)) {
                continue;
            }
            const double r = markRadius(i + 1);
            const Point spot = at(d.where);
            // Two circles are clear of each other when their centres are at least both radii
            // apart; the half pixel lets circles that just touch pass in spite of rounding.
            const auto isFree = [&](Point c) {
                return std::all_of(taken.begin(), taken.end(), [&](const auto& t) {
                    return distance(c, t.first) >= r + t.second - 0.5;
                });
            };
            Point mark = spot;
            // Ring n offers 8n places at 2.2 * r * n pixels from the point, starting up and to the
            // right, since y grows downwards. For a radius of 10 the first ring lies 22 pixels
            // out. The nearest ring with a free place wins; when all four are full, the mark stays
            // on its own point and overlaps.
            for (int ring = 1; ring <= 4 && !isFree(mark); ++ring) {
                for (int k = 0; k < 8 * ring; ++k) {
                    const double angle = -PI / 4.0 + 2.0 * PI * k / (8.0 * ring);
                    const Point c{spot.x + 2.2 * r * ring * std::cos(angle),
                                  spot.y + 2.2 * r * ring * std::sin(angle)};
                    if (isFree(c)) {
                        mark = c;
                        break;
                    }
                }
            }
            // Later marks have to avoid this one, so the earlier diagnostics in the list get the
            // nearer places.
            taken.push_back({mark, r});
            placed.push_back({i, spot, mark});
        }
        out << "<g id=\"problems\">\n<g id=\"leaders\" stroke=\"#555555\" fill=\"#555555\">\n";
        // All leaders are written before the first badge, so that no leader crosses over a number.
        for (const Placed& p : placed) {
            if (distance(p.mark, p.spot) > 0.5) {
                out << "<line x1=\"" << num(p.spot.x) << "\" y1=\"" << num(p.spot.y) << "\" x2=\""
                    << num(p.mark.x) << "\" y2=\"" << num(p.mark.y)
                    << "\" stroke-width=\"1\"/><circle cx=\"" << num(p.spot.x) << "\" cy=\""
                    << num(p.spot.y) << "\" r=\"2.5\" stroke=\"none\"/>\n";
            }
        }
        out << "</g>\n";
        for (const Placed& p : placed) {
            writeMark(out, p.index, p.mark, "placed");
        }
        out << "</g>\n";
    }

    // Every diagnostic has one mark: on the plan where it is placed, in the
    // panel's list otherwise.
    void writeMark(std::ostream& out, std::size_t index, Point p, const char* where) const {
        const Diagnostic& d = check_.diagnostics[index];
        // index counts from 0 and the shown number from 1: the first diagnostic has the id
        // problem-1, and the panel's list numbers it the same way.
        out << "<g id=\"problem-" << index + 1 << "\" class=\"problem " << where << ' '
            << severityName(d.severity) << "\"><title>" << xml(describe(index + 1, d))
            << "</title>";
        badge(out, p, index + 1, d.severity);
        out << "</g>\n";
    }

    // The side panel: what the page shows, the key, the scale and the list
    // of problems. Gives the height it takes.
    double writePanel(std::ostream& out) const {
        const double x = planWidth_ + 8.0;
        const double symbol = x + 17.0;
        // y is the pen that moves down the panel. heading and sampleWall move it on themselves,
        // but label does not, so whoever calls label adds the height of the row.
        double y = 34.0;
        const auto heading = [&](const std::string& content) {
            text(out, {x, y},
                 std::string("font-size=\"14\" font-weight=\"bold\" fill=\"") + INK + "\"",
                 xml(content));
            out << '\n';
            y += 22.0;
        };
        const auto label = [&](const std::string& content) {
            text(out, {x + 40.0, y + 4.0}, std::string("font-size=\"12\" fill=\"") + INK + "\"",
                 xml(content));
            out << '\n';
        };
        const auto sampleWall = [&](const char* style, const std::string& content) {
            out << "<line x1=\"" << num(x + 4) << "\" y1=\"" << num(y) << "\" x2=\"" << num(x + 30)
                << "\" y2=\"" << num(y) << "\" stroke-linecap=\"round\" " << style << "/>";
            label(content);
            y += 20.0;
        };

        out << "<g id=\"panel\">\n";
        // Slot 0 is not counted as a sector; the test keeps an empty table from wrapping round to
        // a huge number.
        const std::size_t sectors = sectorEnd_ > 0 ? sectorEnd_ - 1 : 0;
        heading(std::to_string(sectors) + (sectors == 1 ? " sector, " : " sectors, ") +
                std::to_string(wallEnd_) + (wallEnd_ == 1 ? " wall" : " walls"));

        heading("Floor height");
        out << "<g id=\"legend\">\n";
        // One swatch for each distinct height, highest first, coloured by the same floorColour as
        // the plan, so the legend cannot drift from it.
        for (float floor : floors_) {
            out << "<rect x=\"" << num(x + 4) << "\" y=\"" << num(y - 7)
                << "\" width=\"26\" height=\"14\" fill=\"" << floorColour(floor)
                << "\" stroke=\"#808080\" stroke-width=\"0.75\"/>";
            label(floatText(floor));
            y += 18.0;
        }
        if (floors_.empty()) {
            label("no sectors");
            y += 18.0;
        }
        out << "</g>\n";
        y += 10.0;

        heading("Key");
        sampleWall(SOLID_STYLE, "solid wall");
        sampleWall(PORTAL_STYLE, "portal");
        sampleWall(STRAY_STYLE, "wall no sector uses");
        startSymbol(out, {symbol, y});
        label("start (1, 1), looking up the page");
        y += 28.0;
        ballRing(out, {symbol, y});
        label("where the ball drops, from height " + floatText(BALL_DROP_HEIGHT));
        y += 28.0;
        for (Severity severity : {Severity::Error, Severity::Warning}) {
            out << "<circle cx=\"" << num(symbol) << "\" cy=\"" << num(y) << "\" r=\""
                << num(MARK_RADIUS) << "\" fill=\"" << severityInk(severity) << "\"/>";
            label(severity == Severity::Error ? "error, numbered as check lists it" : "warning");
            y += 22.0;
        }
        // The bar is a round number of map units and at least 100 pixels long: at 44 pixels per
        // unit 100 / 44 = 2.27 gives 5 units, a bar of 220 pixels.
        const double bar = niceStep(100.0 / scale_);
        out << "<path d=\"M" << num(x + 4) << ',' << num(y - 1) << "V" << num(y + 4) << "H"
            << num(x + 4 + bar * scale_) << "V" << num(y - 1) << "\" fill=\"none\" stroke=\"" << INK
            << "\" stroke-width=\"1.5\"/>";
        text(out, {x + 12 + bar * scale_, y + 8.0},
             std::string("font-size=\"12\" fill=\"") + INK + "\"",
             floatText(static_cast<float>(bar)) + (bar == 1.0 ? " map unit" : " map units"));
        out << '\n';
        y += 40.0;

        const std::size_t errors = check_.count(Severity::Error);
        const std::size_t warnings = check_.count(Severity::Warning);
        heading(check_.diagnostics.empty()
                    ? "No problems found"
                    : "Problems: " + std::to_string(errors) +
                          (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
                          (warnings == 1 ? " warning" : " warnings"));
        for (std::size_t i = 0; i < check_.diagnostics.size(); ++i) {
            const Diagnostic& d = check_.diagnostics[i];
            // The same test as in writeMarks. A diagnostic that is marked on the plan gets a plain
            // badge here, and the others get their writeMark here, so no problem id appears twice
            // on the page.
            const bool placed = d.placed && finite(d.where);
            const Point at{symbol, y - 4.0};
            if (placed) {
                badge(out, at, i + 1, d.severity);
            } else {
                writeMark(out, i, at, "unplaced");
            }
            // The number is the badge's, so the text is describe()'s without it.
            std::string entry = describe(i + 1, d);
            entry.erase(0, entry.find(' ') + 1);
            if (!placed) {
                entry += " (not at one place on the plan)";
            }
            out << "<text class=\"problem-text\" stroke=\"none\" font-size=\"12\" fill=\"" << INK
                << "\">";
            double row = y;
            // Each wrapped line is a tspan with its own x and y, since SVG 1.1 text does not break
            // lines by itself. The escaping comes after the wrapping, so that the width counts
            // shown characters and no entity is split.
            for (const std::string& line : wrap(entry, TEXT_WIDTH)) {
                out << "<tspan x=\"" << num(x + 40) << "\" y=\"" << num(row) << "\">" << xml(line)
                    << "</tspan>";
                row += 15.0;
            }
            out << "</text>\n";
            // The next entry starts below whichever is taller, the text or the badge. A single
            // line needs 15 pixels and a badge of radius 8 needs 16, so y would move on by 16 + 6
            // = 22.
            y = std::max(row, y + 2.0 * markRadius(i + 1)) + 6.0;
        }
        out << "</g>\n";
        // write() compares this with the plan's height, and the taller of the two sets the height
        // of the page.
        return y + 10.0;
    }

    const MapCheck& check_;
    const MapState& map_;
    std::size_t sectorEnd_ = 0; // one past the last slot in the table
    std::size_t wallEnd_ = 0;
    // The walls in at least one sector's range, including those past wallEnd_; a loaded wall that
    // is missing here is drawn as a stray.
    std::set<std::size_t> usedWalls_;
    std::vector<float> floors_; // the distinct floor heights, highest first
    // The box in map units that the plan shows, with the padding for small maps but without the
    // margin.
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    double scale_ = 1; // pixels per map unit
    double planWidth_ = 0, planHeight_ = 0;
};

} // namespace

// The Plan lasts for this one statement, so its references do not outlive check.
void write_svg(std::ostream& out, const MapCheck& check) {
    Plan(check).write(out);
}
