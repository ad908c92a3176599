// The checker reads the file through the loader's own reader (map_reader.h),
// so errors are what the loader refuses, and then looks at the tables as the
// viewer's lookup and mesh builder will use them. Unlike the loader it reads
// on after a failure, to find every problem.
//
// Choices of the report:
// - A record that fails still claims its slot, as it does in the loader, so
//   the slot numbers in the messages are those the file gives. The failed
//   slot keeps whatever its conversions stored; no warning is drawn from it.
// - Warnings about a sector's shape skip a sector whose record or one of
//   whose wall records failed, whose walls leave the table, or whose walls lie
//   past the wall records (they read as zero); references that leave the
//   tables are never followed.
// - Two sectors overlap when their outlines (the walls' start points in wall
//   order) share area: touching, or sharing an edge, is no overlap. The area
//   is exact for outlines that do not cross themselves, convex or not
//   (shared_area); one that does is warned about on its own. The warning is
//   placed at the centre of the shared area, inside both when both are
//   convex. Sectors with fewer than 3 walls are left out.
// - A sector whose outline does not close, but would if its walls started
//   one later (or one earlier), is told once, with the later sectors that are
//   off by the same wall: one wall inserted or removed further up shifts them
//   all. The rest of the report reads those sectors' walls where they close,
//   so the shift gives no cascade of unclosed outlines, missing portals back
//   and unused walls.
// - The problems of the whole map, no sector at all or the start point in no
//   sector, are given line 1.
#include "map/check.h"

#include "files/input_file.h"
#include "map/float_text.h"
#include "map/geometry.h"
#include "map/reader.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace map_reader;

constexpr long WHOLE_MAP_LINE = 1;
const glm::vec2 START_POINT{1.0f, 1.0f};
constexpr std::size_t NONE = static_cast<std::size_t>(-1);
constexpr double PI = 3.14159265358979323846;

std::string number(std::size_t n) {
    return std::to_string(n);
}

std::string point_text(glm::vec2 p) {
    return "(" + floatText(p.x) + ", " + floatText(p.y) + ")";
}

// "1", "1 and 2", "1, 2 and 3"
std::string list_text(const std::vector<std::size_t>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += i + 1 == items.size() ? " and " : ", ";
        }
        text += number(items[i]);
    }
    return text;
}

glm::vec2 midpoint(const Wall& wall) {
    return {to_float((static_cast<double>(wall.start.x) + wall.end.x) / 2),
            to_float((static_cast<double>(wall.start.y) + wall.end.y) / 2)};
}

class Checker {
  public:
    explicit Checker(MapCheck& check) : check_(check), map_(check.map) {}

    bool read(FILE* file, const char* path, std::string& reason);
    void analyse();

  private:
    std::size_t report(Severity severity, long line, std::string text) {
        check_.diagnostics.push_back({severity, line, std::move(text)});
        return check_.diagnostics.size() - 1;
    }
    void report_at(Severity severity, long line, std::string text, glm::vec2 where) {
        check_.diagnostics.push_back({severity, line, std::move(text), true, where});
    }
    void warn(long line, std::string text) { report(Severity::Warning, line, std::move(text)); }
    void warn_at(long line, std::string text, glm::vec2 where) {
        report_at(Severity::Warning, line, std::move(text), where);
    }

    void read_piece(const Piece& piece);
    void read_record(long line, const char* text);
    void end_line();

    void references();
    void find_shifts();
    void tell_shift(std::size_t s);
    void sector(std::size_t s);
    void outline_shape(std::size_t s);
    void portals(std::size_t s);
    void overlaps();
    void wall_use();
    void start_point();

    const Wall& wall(std::size_t i) const { return map_.walls.items[i]; }
    // The sector as the report reads it: its walls moved where a shift says.
    const Sector& range(std::size_t s) const { return ranges_[s]; }
    bool walls_read(std::size_t first, std::size_t n) const;
    bool closes(std::size_t first, std::size_t n) const;
    glm::vec2 centre(const Sector& sector) const;
    Outline outline(const Sector& sector) const;
    bool boxes_share_area(const Sector& a, const Sector& b) const;

    MapCheck& check_;
    MapState& map_;
    Section section_ = NO_SECTION;
    bool sector_read_[SECTOR_CAPACITY] = {}; // the record read whole, its numbers finite
    bool wall_read_[WALL_CAPACITY] = {};
    bool usable_[SECTOR_CAPACITY] = {}; // its outline can be looked at
    Sector ranges_[SECTOR_CAPACITY] = {};
    int shift_[SECTOR_CAPACITY] = {}; // +1: its walls start one later; -1: one earlier
    bool zero_length_told_[WALL_CAPACITY] = {};

    // The line being read in pieces: its diagnostic, written when it ends.
    std::size_t long_line_ = NONE;
    std::size_t pieces_ = 0;
    std::size_t length_ = 0;

    // Records past a full table: the first one's diagnostic, and how many.
    std::size_t sectors_full_ = NONE;
    std::size_t sectors_left_out_ = 0;
    std::size_t walls_full_ = NONE;
    std::size_t walls_left_out_ = 0;
};

bool Checker::read(FILE* file, const char* path, std::string& reason) {
    map_.sectors.count = 1;
    map_.walls.count = 0;
    LineReader reader(file);
    Piece piece;
    while (reader.next(piece)) {
        if (!piece.continues) {
            pieces_ = 0;
            length_ = 0;
            if (!piece.ends_line) {
                // Kept ahead of what the line's pieces give, which it explains.
                long_line_ = report(Severity::Warning, piece.line, "");
            }
        }
        ++pieces_;
        length_ += piece.length;
        read_piece(piece);
        if (piece.ends_line) {
            end_line();
        }
    }
    if (reader.failed()) {
        reason = std::string("cannot read ") + path + ": " + std::strerror(reader.error());
        return false;
    }
    end_line();

    auto too_many = [&](std::size_t diagnostic, std::size_t left_out, const char* what,
                        std::size_t capacity) {
        if (diagnostic == NONE) {
            return;
        }
        std::string text = std::string("too many ") + what + ": the table holds " +
                           number(capacity) + "; this record ";
        text += left_out == 1 ? "does not fit"
                              : "and the " + number(left_out - 1) + " after it do not fit";
        check_.diagnostics[diagnostic].text = text;
    };
    too_many(sectors_full_, sectors_left_out_, "sectors", SECTOR_CAPACITY - 1);
    too_many(walls_full_, walls_left_out_, "walls", WALL_CAPACITY);
    auto& all = check_.diagnostics;
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const Diagnostic& d) { return d.text.empty(); }),
        all.end());
    return true;
}

void Checker::end_line() {
    if (long_line_ == NONE) {
        return;
    }
    if (pieces_ > 1) {
        check_.diagnostics[long_line_].text =
            "line of " + number(length_) + " characters (its line end included) is read in " +
            number(pieces_) + " pieces of at most 1023, each handled as a line of its own";
    }
    // Otherwise 1023 characters ended the file without a newline: one piece
    // after all, and the diagnostic, left empty, is dropped.
    long_line_ = NONE;
}

void Checker::read_piece(const Piece& piece) {
    switch (classify(piece.text)) {
    case LineKind::Blank:
    case LineKind::Comment:
        return;
    case LineKind::Section:
        if (!select_section(piece.text, section_)) {
            const char* after = section_ == SECTOR_SECTION ? "are still read as sectors"
                                : section_ == WALL_SECTION ? "are still read as walls"
                                                           : "are still skipped";
            warn(piece.line,
                 std::string("section line names neither [SECTOR] nor [WALL]: the records after "
                             "it ") +
                     after);
        }
        return;
    case LineKind::Record:
        if (section_ == NO_SECTION) {
            warn(piece.line, "record line before any section: the viewer skips it");
            return;
        }
        read_record(piece.line, piece.text);
        return;
    }
}

void Checker::read_record(long line, const char* text) {
    const bool sectors = section_ == SECTOR_SECTION;
    const Record record = sectors ? read_sector(map_, text) : read_wall(map_, text);
    if (record.result == RecordResult::TableFull) {
        std::size_t& left_out = sectors ? sectors_left_out_ : walls_left_out_;
        if (left_out++ == 0) {
            (sectors ? sectors_full_ : walls_full_) = report(Severity::Error, line, "");
        }
        return;
    }
    (sectors ? check_.sector_line : check_.wall_line)[record.slot] = line;
    const std::string field = std::string(sectors ? "sector record: " : "wall record: ") +
                              (sectors ? SECTOR_FIELDS : WALL_FIELDS)[record.field];
    switch (record.result) {
    case RecordResult::Read:
        (sectors ? sector_read_ : wall_read_)[record.slot] = true;
        return;
    case RecordResult::Unconverted:
        report(Severity::Error, line, field + " is missing or not a number");
        return;
    case RecordResult::NotFinite:
        report(Severity::Error, line, field + " is not a finite number");
        return;
    case RecordResult::TooLarge:
        report(Severity::Error, line, field + " does not fit a 32-bit integer");
        return;
    case RecordResult::TableFull:
        return;
    }
}

void Checker::analyse() {
    references();
    find_shifts();
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        sector(s);
    }
    overlaps();
    wall_use();
    start_point();
    std::stable_sort(check_.diagnostics.begin(), check_.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

// The loader's own checks, each problem once (a wall may lie in two ranges).
void Checker::references() {
    bool told[WALL_CAPACITY] = {};
    find_reference_problems(map_, [&](const ReferenceProblem& problem) {
        char text[160];
        describe(map_, problem, text, sizeof text);
        if (problem.kind == ReferenceProblem::WALLS_PAST_TABLE) {
            report(Severity::Error, check_.sector_line[problem.sector], text);
        } else if (!told[problem.wall]) {
            told[problem.wall] = true;
            const long line = check_.wall_line[problem.wall];
            if (wall_read_[problem.wall]) {
                report_at(Severity::Error, line, text, midpoint(wall(problem.wall)));
            } else {
                report(Severity::Error, line, text);
            }
        }
        return true;
    });
}

bool Checker::walls_read(std::size_t first, std::size_t n) const {
    if (first + n > map_.walls.count) {
        return false;
    }
    for (std::size_t i = first; i < first + n; ++i) {
        if (!wall_read_[i]) {
            return false;
        }
    }
    return true;
}

bool Checker::closes(std::size_t first, std::size_t n) const {
    for (std::size_t k = 0; k < n; ++k) {
        if (wall(first + k).end != wall(first + (k + 1) % n).start) {
            return false;
        }
    }
    return true;
}

void Checker::find_shifts() {
    for (std::size_t s = 0; s < map_.sectors.count; ++s) {
        ranges_[s] = map_.sectors.items[s];
    }
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        const Sector& sector = map_.sectors.items[s];
        const std::size_t first = sector.first_wall;
        const std::size_t n = sector.wall_count;
        if (!sector_read_[s] || !walls_fit(sector) || n < 3 ||
            (walls_read(first, n) && closes(first, n))) {
            continue;
        }
        for (const int d : {1, -1}) {
            if ((d < 0 && first == 0) || !walls_read(first + d, n) || !closes(first + d, n)) {
                continue;
            }
            shift_[s] = d;
            ranges_[s].first_wall = first + d;
            break;
        }
    }
}

// At the first sector of a run shifted the same way; the others are named there.
void Checker::tell_shift(std::size_t s) {
    const int d = shift_[s];
    if (s > 1 && shift_[s - 1] == d) {
        return;
    }
    std::vector<std::size_t> same;
    for (std::size_t t = s + 1; t < map_.sectors.count && shift_[t] == d; ++t) {
        same.push_back(t);
    }
    const std::size_t first = map_.sectors.items[s].first_wall;
    const std::size_t start = ranges_[s].first_wall;
    // A wall one later leaves the first out; one earlier takes one in.
    const std::size_t odd = d > 0 ? first : start;
    std::string text = "sector " + number(s) + "'s walls start at " + number(start) + "? ";
    text +=
        d > 0 ? "its first wall " + number(first) + " does not join its outline"
              : "its outline closes from wall " + number(start) + " on, not from " + number(first);
    if (!same.empty()) {
        text += std::string(", and ") + (same.size() == 1 ? "sector " : "sectors ") +
                list_text(same) + (same.size() == 1 ? " is" : " are") + " off by one wall too";
    }
    text += ": the rest of this report reads ";
    text += same.empty() ? "its" : "their";
    text += d > 0 ? " walls one later" : " walls one earlier";
    warn_at(check_.sector_line[s], text, midpoint(wall(odd)));
}

glm::vec2 Checker::centre(const Sector& sector) const {
    double x = 0, y = 0;
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        x += wall(i).start.x;
        y += wall(i).start.y;
    }
    const double n = static_cast<double>(sector.wall_count);
    return {to_float(x / n), to_float(y / n)};
}

void Checker::sector(std::size_t s) {
    const Sector& sector = range(s);
    const long line = check_.sector_line[s];
    const std::string name = "sector " + number(s);
    if (!sector_read_[s] || !walls_fit(sector)) {
        return;
    }
    const std::string heights = name + "'s ceiling " + floatText(sector.ceiling_height) +
                                " is at or below its floor " + floatText(sector.floor_height);
    const bool low_ceiling = sector.ceiling_height <= sector.floor_height;
    const std::size_t first = sector.first_wall;
    const std::size_t n = sector.wall_count;
    bool walls_read = true;
    for (std::size_t i = first; i < first + n && i < map_.walls.count; ++i) {
        walls_read = walls_read && wall_read_[i];
    }
    if (n == 0 || first + n > map_.walls.count || !walls_read) {
        if (n == 0) {
            warn(line, name + " has no walls: it has no floor or ceiling and contains no point");
        } else if (first + n > map_.walls.count) {
            warn(line, name + " uses walls " + number(first) + ".." + number(first + n - 1) +
                           ", but the file gives " + number(map_.walls.count) +
                           " wall records: the walls past them read as zero");
        }
        if (low_ceiling) {
            warn(line, heights);
        }
        return;
    }

    usable_[s] = true;
    if (shift_[s] != 0) {
        tell_shift(s);
    }
    const glm::vec2 middle = centre(sector);
    if (n < 3) {
        warn_at(line,
                name + " has only " + number(n) + (n == 1 ? " wall" : " walls") +
                    ": it gets no floor or ceiling",
                middle);
    }
    if (low_ceiling) {
        warn_at(line, heights, middle);
    } else if (sector.ceiling_height - sector.floor_height < EYE_HEIGHT) {
        const float room = sector.ceiling_height - sector.floor_height;
        warn_at(line,
                name + "'s ceiling " + floatText(sector.ceiling_height) + " is only " +
                    floatText(room) + " above its floor " + floatText(sector.floor_height) +
                    ": the eye, " + floatText(EYE_HEIGHT) + " above the floor, ends up " +
                    floatText(EYE_HEIGHT - room) + " above the ceiling",
                middle);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = first + k;
        const Wall& w = wall(i);
        if (w.start == w.end && !zero_length_told_[i]) {
            zero_length_told_[i] = true;
            warn_at(check_.wall_line[i], "wall " + number(i) + " has zero length", w.start);
        }
        const std::size_t next = k + 1 < n ? i + 1 : first;
        if (w.end != wall(next).start) {
            warn_at(check_.wall_line[i],
                    "wall " + number(i) + " ends at " + point_text(w.end) + ", but " +
                        (k + 1 < n ? "the next wall" : "the first wall") + " of " + name +
                        " starts at " + point_text(wall(next).start) +
                        ": the outline is not closed",
                    w.end);
        }
    }
    if (n >= 3) {
        outline_shape(s);
    }
    portals(s);
}

// The outline the floor fan covers: the walls' start points in wall order.
void Checker::outline_shape(std::size_t s) {
    const Sector& sector = range(s);
    const long line = check_.sector_line[s];
    const std::string name = "sector " + number(s) + "'s outline";
    const std::string consequence = ": the floor and ceiling fan covers it wrongly";

    // Repeated corners (zero-length walls, already told) make no turn.
    std::vector<glm::vec2> q;
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        if (q.empty() || wall(i).start != q.back()) {
            q.push_back(wall(i).start);
        }
    }
    while (q.size() > 1 && q.front() == q.back()) {
        q.pop_back();
    }
    const std::size_t m = q.size();
    if (m < 3) {
        warn_at(line, name + " encloses no area", q[0]);
        return;
    }
    auto at = [&](std::size_t i) { return q[i % m]; };

    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 2; j < m; ++j) {
            if (i == 0 && j == m - 1) {
                continue; // neighbours: they share q[0]
            }
            glm::vec2 point;
            if (cross_properly(at(i), at(i + 1), at(j), at(j + 1), point)) {
                warn_at(line, name + " crosses itself at " + point_text(point) + consequence,
                        point);
                return;
            }
        }
    }

    double area = 0, turning = 0;
    std::size_t first_left = NONE, first_right = NONE, fold = NONE;
    for (std::size_t i = 0; i < m; ++i) {
        const glm::vec2 a = at(i + m - 1), b = at(i), c = at(i + 1);
        area += orient({0.0f, 0.0f}, b, c);
        const double e1x = static_cast<double>(b.x) - a.x, e1y = static_cast<double>(b.y) - a.y;
        const double e2x = static_cast<double>(c.x) - b.x, e2y = static_cast<double>(c.y) - b.y;
        const double cross = e1x * e2y - e1y * e2x;
        const double dot = e1x * e2x + e1y * e2y;
        turning += std::atan2(cross, dot);
        if (cross > 0 && first_left == NONE) {
            first_left = i;
        } else if (cross < 0 && first_right == NONE) {
            first_right = i;
        } else if (cross == 0 && dot < 0 && fold == NONE) {
            fold = i;
        }
    }
    std::size_t reflex = fold;
    if (reflex == NONE && std::fabs(turning) > 3 * PI) {
        // Turning all one way, but round more than once: it overlaps itself.
        warn_at(line, name + " runs round more than once" + consequence, q[0]);
        return;
    }
    if (reflex == NONE && first_left != NONE && first_right != NONE) {
        reflex = area < 0 ? first_left : first_right;
    }
    if (reflex != NONE) {
        // Not crossing itself, the outline is covered exactly when no
        // triangle of the fan runs the other way round.
        const glm::vec2 p0 = wall(sector.first_wall).start;
        bool exact = true;
        for (std::size_t i = sector.first_wall + 1; i + 1 < sector.first_wall + sector.wall_count;
             ++i) {
            const double turn = orient(p0, wall(i).start, wall(i + 1).start);
            exact = exact && (area < 0 ? turn <= 0 : turn >= 0);
        }
        warn_at(line,
                name + " is not convex at " + point_text(q[reflex]) +
                    (exact ? ", but the floor and ceiling fan from its first corner " +
                                 point_text(p0) + " still covers it exactly"
                           : ": the floor and ceiling fan from its first corner " + point_text(p0) +
                                 " covers it wrongly"),
                q[reflex]);
    }
}

void Checker::portals(std::size_t s) {
    const Sector& sector = range(s);
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        const Wall& w = wall(i);
        const long line = check_.wall_line[i];
        const std::string name = "wall " + number(i) + " is a portal ";
        if (w.portal <= 0 || w.portal >= static_cast<int32_t>(SECTOR_CAPACITY)) {
            continue; // solid, or an error already
        }
        const std::size_t p = static_cast<std::size_t>(w.portal);
        if (p >= map_.sectors.count) {
            warn_at(line,
                    name + "onto slot " + number(p) +
                        ", which no sector record fills: its floor and ceiling read as 0",
                    midpoint(w));
            continue;
        }
        if (p == s) {
            warn_at(line, name + "onto its own sector " + number(s), midpoint(w));
            continue;
        }
        const Sector& neighbour = range(p);
        bool back = false;
        if (walls_fit(neighbour)) {
            for (std::size_t j = neighbour.first_wall;
                 j < neighbour.first_wall + neighbour.wall_count; ++j) {
                back = back || (wall(j).start == w.end && wall(j).end == w.start &&
                                wall(j).portal == static_cast<int32_t>(s));
            }
        }
        if (!back) {
            warn_at(line,
                    name + "from sector " + number(s) + " to sector " + number(p) +
                        ", but no wall of sector " + number(p) + " runs back from " +
                        point_text(w.end) + " to " + point_text(w.start) + " with portal " +
                        number(s),
                    midpoint(w));
        }
    }
}

Outline Checker::outline(const Sector& sector) const {
    Outline corners;
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        corners.push_back(wall(i).start);
    }
    return corners;
}

// Outlines whose bounding boxes share no area share none either: most pairs
// of a map are ruled out here, before the exact test.
bool Checker::boxes_share_area(const Sector& a, const Sector& b) const {
    auto box = [&](const Sector& s, glm::vec2& low, glm::vec2& high) {
        low = high = wall(s.first_wall).start;
        for (std::size_t i = s.first_wall; i < s.first_wall + s.wall_count; ++i) {
            for (glm::vec2 p : {wall(i).start, wall(i).end}) {
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        }
    };
    glm::vec2 la, ha, lb, hb;
    box(a, la, ha);
    box(b, lb, hb);
    return la.x < hb.x && lb.x < ha.x && la.y < hb.y && lb.y < ha.y;
}

void Checker::overlaps() {
    for (std::size_t b = 2; b < map_.sectors.count; ++b) {
        const Sector& later = range(b);
        if (!usable_[b] || later.wall_count < 3) {
            continue;
        }
        const Outline b_outline = outline(later);
        const double b_area = std::fabs(twice_signed_area(b_outline)) / 2;
        for (std::size_t a = 1; a < b; ++a) {
            const Sector& earlier = range(a);
            if (!usable_[a] || earlier.wall_count < 3 || !boxes_share_area(earlier, later)) {
                continue;
            }
            const Outline a_outline = outline(earlier);
            const double a_area = std::fabs(twice_signed_area(a_outline)) / 2;
            const SharedArea shared = shared_area(a_outline, b_outline);
            // Rounding leaves crumbs of area along shared edges.
            if (!(shared.area > 1e-9 * std::max(a_area, b_area))) {
                continue;
            }
            warn_at(check_.sector_line[b],
                    "sector " + number(b) + " overlaps sector " + number(a) + " over an area of " +
                        floatText(to_float(shared.area)) + ": the lower slot, " + number(a) +
                        ", wins where they overlap",
                    {to_float(shared.at.x), to_float(shared.at.y)});
        }
    }
}

void Checker::wall_use() {
    std::vector<std::size_t> users[WALL_CAPACITY];
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        const Sector& sector = range(s);
        if (!walls_fit(sector)) {
            continue;
        }
        for (std::size_t i = sector.first_wall;
             i < sector.first_wall + sector.wall_count && i < map_.walls.count; ++i) {
            users[i].push_back(s);
        }
    }
    for (std::size_t i = 0; i < map_.walls.count; ++i) {
        if (!wall_read_[i]) {
            continue;
        }
        const long line = check_.wall_line[i];
        if (users[i].empty()) {
            warn_at(line, "wall " + number(i) + " is in no sector's range: the viewer ignores it",
                    midpoint(wall(i)));
        } else if (users[i].size() > 1) {
            warn_at(line,
                    "wall " + number(i) + " is in the ranges of sectors " + list_text(users[i]) +
                        ": each of them uses it",
                    midpoint(wall(i)));
        }
    }
}

// The viewer's lookup, leaving out sectors whose walls leave the table.
void Checker::start_point() {
    if (map_.sectors.count < 2) {
        warn_at(WHOLE_MAP_LINE,
                "the map has no sector: the viewer shows nothing but the ball, and the player "
                "starts outside the map, the eye at height 1",
                START_POINT);
        return;
    }
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        const Sector& sector = map_.sectors.items[s];
        if (sector.wall_count != 0 && walls_fit(sector) &&
            sector_contains(map_, sector, START_POINT.x, START_POINT.y)) {
            return;
        }
    }
    warn_at(WHOLE_MAP_LINE,
            "the start point (1, 1) is in no sector: the player starts outside the map, the eye "
            "at height 1",
            START_POINT);
}

} // namespace

std::size_t MapCheck::count(Severity severity) const {
    std::size_t n = 0;
    for (const Diagnostic& d : diagnostics) {
        n += d.severity == severity ? 1 : 0;
    }
    return n;
}

bool check_map_stream(FILE* file, const char* path, MapCheck& check, std::string& reason) {
    check = MapCheck{};
    Checker checker(check);
    if (!checker.read(file, path, reason)) {
        return false;
    }
    checker.analyse();
    return true;
}

bool check_map_text(const std::string& text, const char* path, MapCheck& check,
                    std::string& reason) {
    FILE* file = map_reader::open_text(text);
    if (file == nullptr) {
        check = MapCheck{};
        reason = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = check_map_stream(file, path, check, reason);
    std::fclose(file);
    return ok;
}

bool check_map(const char* path, MapCheck& check, std::string& reason) {
    std::string text;
    ReadFailure failure;
    if (!readMapFile(path, text, failure)) {
        check = MapCheck{};
        reason = failure.message(path);
        return false;
    }
    return check_map_text(text, path, check, reason);
}

std::string format_diagnostic(const char* path, const Diagnostic& diagnostic) {
    return std::string(path) + ":" + std::to_string(diagnostic.line) +
           (diagnostic.severity == Severity::Error ? ": error: " : ": warning: ") + diagnostic.text;
}

std::string format_summary(const MapCheck& check) {
    const std::size_t errors = check.count(Severity::Error);
    const std::size_t warnings = check.count(Severity::Warning);
    return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
           std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}
