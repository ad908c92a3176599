// The document on arbitrary bytes. The first byte chooses what the rest is:
// - even: a map file. Every map the viewer loads opens; its save loads into
//   the document's compiled tables, reopens to the same document and writes
//   the same bytes again and draws as the file did; fixing everything keeps
//   it loadable and reports what it changed. Pasted, it is refused, or its
//   sectors load as a map of their own, paired.
// - odd: a sequence of operations from an empty document, three bytes each.
//   After every step the save loads, the checker has nothing to say (but for
//   the start point while no sector covers it, a ceiling under the eye, and
//   coordinates far out: no walls nearly coincide, whatever was turned,
//   scaled or typed),
//   every portal has its twin and the limits hold; undoing every step gives
//   back the empty document.
//   Three of the documents made on the way, as base, ours and theirs, merge
//   into one that loads, with every shared edge paired.
// The run stops (abort) when a promise is broken.
#include "fuzz_input.h"

#include "document/clipboard.h"
#include "document/differences.h"
#include "document/document.h"
#include "document/merge.h"
#include "document/heights.h"
#include "document/history.h"
#include "document/holes.h"
#include "document/openings.h"
#include "document/operations.h"
#include "document/problems.h"
#include "document/stairs.h"
#include "document/start.h"
#include "document/tidy.h"
#include "document/transform.h"
#include "map/check.h"
#include "map/map.h"
#include "map/mesh.h"
#include "map/reader.h"

#include <glm/common.hpp>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool load_text(const std::string& text, MapState& map) {
    map = MapState{};
    std::string message;
    return load_map_text(map, text, "saved.map", message);
}

// The save loads, into the compiled tables.
MapState require_loads(const doc::Document& d) {
    doc::Compiled compiled;
    std::string reason;
    require(doc::compile_document(d, compiled, reason));
    MapState loaded;
    require(load_text(doc::write_document(d), loaded));
    require(same_tables(loaded, compiled.map));
    return compiled.map;
}

void require_paired(const doc::Document& d);

void require_sound(const doc::Document& d) {
    const MapState map = require_loads(d);
    bool covered = false;
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const Sector& sector = map.sectors.items[s];
        covered = covered ||
                  (sector.wall_count > 0 && map_reader::sector_contains(map, sector, 1.0f, 1.0f));
    }
    for (const doc::Problem& p : doc::find_problems(d)) {
        // A ceiling under the eye is the author's choice, which the height operations allow.
        const bool low_ceiling =
            p.target == doc::Problem::Sector && p.severity == Severity::Warning &&
            p.sector < d.sectors.size() &&
            d.sectors[p.sector].ceiling - d.sectors[p.sector].floor < EYE_HEIGHT;
        // Shapes scaled or moved far out are coarse there, which the checker tells.
        const bool far_out = p.text.find("is past 16777216 (2^24)") != std::string::npos ||
                             p.text.find("squared length overflows a float") != std::string::npos;
        require((p.target == doc::Problem::Map && !covered) || low_ceiling || far_out);
    }
    require_paired(d);
}

void require_paired(const doc::Document& d) {
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (std::size_t k = 0; k < d.sectors[s].walls.size(); ++k) {
            const doc::DocWall& w = d.sectors[s].walls[k];
            const auto twin = doc::twin_of(d, {s, k});
            require(twin.has_value() == (w.portal != 0 || w.sealed));
            if (twin && !w.sealed) {
                require(w.portal == static_cast<int32_t>(twin->sector + 1));
            }
        }
    }
}

class Bytes {
  public:
    Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
    float coordinate() { return static_cast<float>(static_cast<int>(next() % 17) - 8); }
    glm::vec2 point() { return {coordinate(), coordinate()}; }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One operation chosen and fed by the bytes; false when refused. The bytes
// are read one statement at a time, never as arguments of one call, whose
// order the language leaves to the compiler: an input replays the same
// steps whatever built the target.
bool step(doc::Document& d, Bytes& in) {
    const unsigned op = in.next() % 24;
    const std::size_t n = d.sectors.size();
    auto sector = [&]() { return n == 0 ? 0 : in.next() % n; };
    auto point = [&]() {
        const std::size_t s = sector();
        const std::size_t m = n == 0 ? 1 : d.sectors[s].points.size();
        return doc::PointRef{s, m == 0 ? 0 : in.next() % m};
    };
    // Wall k starts at point k: any point names the wall that starts there.
    auto wall = [&]() {
        const doc::PointRef p = point();
        return doc::WallRef{p.sector, p.point};
    };
    auto valid = [&](doc::PointRef p) {
        return p.sector < n && p.point < d.sectors[p.sector].points.size();
    };
    const doc::Surface surfaces[] = {doc::Surface::floor, doc::Surface::ceiling,
                                     doc::Surface::both};
    switch (op) {
    case 12: {
        const std::size_t a = sector();
        const std::size_t b = sector();
        const doc::Surface surface = surfaces[in.next() % 3];
        const float by = (static_cast<float>(in.next() % 9) - 4) * 0.25f;
        return doc::shift_heights(d, {a, b}, surface, by).ok;
    }
    case 13: {
        const doc::PointRef wall = point(); // the wall from that point
        doc::StepOptions options;
        options.step = (static_cast<float>(in.next() % 5) - 2) * 0.25f;
        options.raise_ceilings = in.next() % 2 == 0;
        const std::size_t count = in.next() % 6;
        return doc::split_into_steps(d, wall.sector, wall.point, count, options).ok;
    }
    case 14: {
        std::vector<std::size_t> chosen;
        for (unsigned k = in.next() % 5; k > 0; --k) {
            chosen.push_back(sector());
        }
        doc::StepOptions options;
        options.step = (static_cast<float>(in.next() % 5) - 2) * 0.5f;
        return doc::make_stairs(d, chosen, options).ok;
    }
    case 15: {
        std::vector<std::size_t> chosen;
        for (unsigned k = in.next() % 6; k > 0; --k) {
            chosen.push_back(sector());
        }
        const doc::Surface surface = surfaces[in.next() % 3];
        return doc::ramp(d, chosen, surface).ok;
    }
    case 16: {
        const bool whole = in.next() % 2 == 0;
        const std::size_t s = sector();
        return (whole ? doc::tidy_walls(d) : doc::tidy_walls(d, {s})).ok;
    }
    case 17: {
        const glm::vec2 at = in.point() * 0.5f;
        const doc::Facing facing = static_cast<doc::Facing>(in.next() % 4);
        return doc::set_start(d, at, facing).ok;
    }
    case 18: {
        const std::size_t s = sector();
        const char* texts[] = {"+0.25", "-1", "2", "=-0.5", "x"};
        const auto value = doc::parse_height_value(texts[in.next() % 5]);
        const doc::Surface surface = surfaces[in.next() % 3];
        return value && doc::apply_height_value(d, {s}, surface, *value).ok;
    }
    case 0:
    case 1: {
        std::vector<glm::vec2> points;
        const unsigned count = 3 + in.next() % 5;
        for (unsigned i = 0; i < count; ++i) {
            points.push_back(in.point());
        }
        doc::DrawOptions options;
        options.split_concave = op == 1;
        return doc::draw_sector(d, points, options).ok;
    }
    case 2: {
        const doc::PointRef first = point();
        const doc::PointRef second = point();
        const glm::vec2 delta = in.point() * 0.25f;
        return doc::move_points(d, {first, second}, delta).ok;
    }
    case 3: {
        const doc::PointRef p = point();
        const glm::vec2 to = in.point();
        return doc::place_point(d, p, to).ok;
    }
    case 4: {
        // Half the bytes here move a sector, the others choose a transform.
        const unsigned how = in.next() % 16;
        if (how < 8) {
            const std::size_t s = sector();
            const glm::vec2 delta = in.point() * 0.5f;
            return doc::move_sectors(d, {s}, delta).ok;
        }
        const doc::Transform transforms[] = {
            doc::Transform::rotated(90),
            doc::Transform::rotated(-90),
            doc::Transform::rotated(30),
            doc::Transform::scaled(2),
            doc::Transform::scaled(0.5),
            doc::Transform::mirrored(doc::Transform::Axis::vertical),
            doc::Transform::mirrored(doc::Transform::Axis::horizontal),
            doc::Transform::moved(in.point() * 0.25f)};
        const doc::Transform& t = transforms[how % 8];
        if (how < 12) {
            const std::vector<std::size_t> chosen = {sector(), sector()};
            return doc::transform_sectors(d, chosen, t, 1.0f).ok;
        }
        const std::vector<doc::PointRef> chosen = {point(), point()};
        return doc::transform_points(d, chosen, t, 0.5f).ok;
    }
    case 5: {
        const doc::WallRef w = wall();
        if (!valid({w.sector, w.wall})) {
            return doc::split_wall(d, w, {0, 0}).ok;
        }
        const glm::vec2 a = d.sectors[w.sector].points[w.wall];
        const glm::vec2 b = doc::wall_end(d.sectors[w.sector], w.wall);
        return doc::split_wall(d, w, (a + b) * 0.5f).ok;
    }
    case 6:
        return doc::delete_points(d, {point()}).ok;
    case 7:
        return doc::delete_walls(d, {wall()}).ok;
    case 8:
        return doc::delete_sectors(d, {sector()}).ok;
    case 9: {
        const std::size_t a = sector();
        const std::size_t b = sector();
        return doc::join_sectors(d, a, b).ok;
    }
    case 10: {
        const std::size_t s = sector();
        const float floor = static_cast<float>(in.next() % 5);
        const float ceiling = floor + 1 + static_cast<float>(in.next() % 3);
        return doc::set_heights(d, {s}, floor, ceiling).ok;
    }
    case 11: { // a duplicate through the clipboard's text
        const std::size_t first = sector();
        const std::size_t second = sector();
        const glm::vec2 at = in.point();
        doc::Document pasted;
        return doc::read_pasted(doc::copy_text(d, {first, second}), pasted).ok &&
               doc::paste_sectors(d, pasted, doc::paste_offset(pasted, at)).ok;
    }
    case 19: {
        // A transform typed in: angles and factors that leave corners off the
        // grid, moves by tenths; a turn may be undone by the opposite turn at
        // once, which leaves the shape a float or so off the grid.
        const double angles[] = {30, -30, 45, 15, 7.5, 120, 10, -60};
        const double factors[] = {1.0 / 3, 3, 0.7, 1.5, 1.25, 0.1};
        const float grids[] = {1.0f, 0.5f, 4.0f};
        const unsigned how = in.next() % 4;
        const unsigned value = in.next();
        const float grid = grids[in.next() % 3];
        doc::Transform t = doc::Transform::rotated(angles[value % 8]);
        if (how == 1) {
            t = doc::Transform::scaled(factors[value % 6]);
        } else if (how == 2) {
            const float x = static_cast<float>(static_cast<int>(value % 21) - 10) * 0.1f;
            const float y = static_cast<float>(static_cast<int>(in.next() % 21) - 10) * 0.1f;
            t = doc::Transform::moved({x, y});
        }
        const bool whole = in.next() % 2 == 0;
        const std::vector<std::size_t> sectors = {sector(), sector()};
        const std::vector<doc::PointRef> points = {point(), point(), point()};
        auto apply = [&](const doc::Transform& how) {
            return whole ? doc::transform_sectors(d, sectors, how, grid)
                         : doc::transform_points(d, points, how, grid);
        };
        if (how != 3) {
            return apply(t).ok;
        }
        // Turned and back: two steps, the second on what the first left,
        // which is sound whether the second is done or refused.
        if (!apply(t).ok) {
            return false;
        }
        require_sound(d);
        apply(doc::Transform::rotated(-t.degrees));
        return true;
    }
    case 20: { // a rectangle on the grid, its corners counter-clockwise
        const glm::vec2 a = in.point() * 0.5f;
        const glm::vec2 b = in.point() * 0.5f;
        const glm::vec2 low = glm::min(a, b), high = glm::max(a, b);
        return doc::draw_sector(d, {low, {high.x, low.y}, high, {low.x, high.y}}).ok;
    }
    case 21: { // a hole: points on a finer grid, often inside a sector
        std::vector<glm::vec2> points;
        const unsigned count = 3 + in.next() % 4;
        for (unsigned i = 0; i < count; ++i) {
            points.push_back(in.point() * 0.25f);
        }
        doc::HoleOptions options;
        options.inner_sector = in.next() % 2 == 0;
        options.floor = (static_cast<float>(in.next() % 5) - 2) * 0.5f;
        const std::size_t s = sector();
        const auto host = doc::hole_host(d, points);
        return doc::cut_hole(d, host ? *host : s, points, options).ok;
    }
    case 22: { // an opening where the wall's quarter points fall
        const doc::WallRef w = wall();
        const float along = static_cast<float>(in.next() % 5) * 0.25f;
        doc::OpeningOptions options;
        options.width = static_cast<float>(1 + in.next() % 4) * 0.25f;
        options.sill = static_cast<float>(in.next() % 3) - 1;
        options.top = options.sill + static_cast<float>(in.next() % 4);
        if (!valid({w.sector, w.wall})) {
            return doc::make_opening(d, w, {0, 0}, options).ok;
        }
        const glm::vec2 a = d.sectors[w.sector].points[w.wall];
        const glm::vec2 b = doc::wall_end(d.sectors[w.sector], w.wall);
        return doc::make_opening(d, w, a + (b - a) * along, options).ok;
    }
    default: {
        const doc::WallRef w = wall();
        const bool sealed = in.next() % 2 == 0;
        return doc::set_sealed(d, w, sealed).ok;
    }
    }
}

// The viewer's mesh of the tables, byte for byte.
std::string mesh_bytes(const MapState& map) {
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    return std::string(reinterpret_cast<const char*>(mesh.data()), mesh.size() * sizeof(MapVertex));
}

// `wall N` is named in a line of the report, N not followed by another digit.
bool told(const std::vector<std::string>& lines, std::size_t wall) {
    const std::string name = "wall " + std::to_string(wall);
    for (const std::string& line : lines) {
        for (std::size_t at = line.find(name); at != std::string::npos;
             at = line.find(name, at + 1)) {
            const std::size_t end = at + name.size();
            if (end == line.size() || !std::isdigit(static_cast<unsigned char>(line[end]))) {
                return true;
            }
        }
    }
    return false;
}

// Fixing everything says what it did: nothing said, nothing changed; a map
// the checker passes is left alone; every wall of the file that comes out
// dropped, moved or with another portal is named in the report.
void require_told(const doc::Document& before, const doc::Document& after,
                  const doc::FixReport& report) {
    const bool changed = doc::write_document(after) != doc::write_document(before);
    require(changed == !report.changes.empty());
    if (doc::check_document(before).diagnostics.empty()) {
        require(!changed);
    }
    for (std::size_t s = 0; s < before.sectors.size(); ++s) {
        const doc::DocSector& was = before.sectors[s];
        for (std::size_t k = 0; k < was.walls.size(); ++k) {
            if (!was.walls[k].source) {
                continue;
            }
            // The same wall afterwards: of the sector, or of a piece split off it.
            bool kept = false;
            for (std::size_t t = 0; t < after.sectors.size() && !kept; ++t) {
                const doc::DocSector& is = after.sectors[t];
                if (t != s && (t < before.sectors.size() || !is.source || !was.source ||
                               is.source->number != was.source->number)) {
                    continue;
                }
                for (std::size_t j = 0; j < is.walls.size() && !kept; ++j) {
                    kept = is.points[j] == was.points[k] &&
                           doc::wall_end(is, j) == doc::wall_end(was, k) &&
                           is.walls[j].portal == was.walls[k].portal;
                }
            }
            if (!kept) {
                require(told(report.changes, was.walls[k].source->number));
            }
        }
    }
}

// Three of the documents the steps made, chosen by the input's first bytes,
// as base, ours and theirs: the merge loads, is paired and is a map the
// viewer accepts; the trivial merges give back the side that changed.
void require_merges(const std::vector<doc::Document>& made, const uint8_t* data, size_t size) {
    auto pick = [&](std::size_t i) -> const doc::Document& {
        return made[(i < size ? data[i] : 0) % made.size()];
    };
    const doc::Document& base = pick(1);
    const doc::Document& ours = pick(2);
    const doc::Document& theirs = pick(3);
    require(doc::differences(ours, ours).empty());
    require(doc::differences(base, ours).empty() == (base == ours));
    require(doc::merge(base, ours, base).merged == ours);
    require(doc::merge(base, base, theirs).merged == theirs);
    const doc::MergeResult m = doc::merge(base, ours, theirs);
    require_loads(m.merged);
    require_paired(m.merged);
    require(doc::check_document(m.merged).count(Severity::Error) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        MapState loaded;
        const bool loads = load_text(text, loaded);
        doc::Document pasted;
        if (doc::read_pasted(text, pasted)) {
            doc::Document into;
            if (doc::paste_sectors(into, pasted, {0.5f, 0.0f})) {
                require_loads(into);
                require_paired(into);
            } else {
                require(into == doc::Document{});
            }
        }
        doc::Document d;
        std::string reason;
        require(doc::open_document(text, "fuzz.map", d, reason) == loads);
        doc::Compiled compiled;
        if (!loads || !doc::compile_document(d, compiled, reason)) {
            return 0; // over the wall table with a copy of shared walls each: not to be saved
        }
        const MapState first = require_loads(d);
        const std::string saved = doc::write_document(d);
        // The save draws as the file did: the same numbers, down to the sign of a zero.
        MapState reloaded;
        require(load_text(saved, reloaded));
        require(mesh_bytes(reloaded) == mesh_bytes(loaded));
        doc::Document again;
        require(doc::open_document(saved, "saved.map", again, reason));
        require(again == d);
        require(doc::write_document(again) == saved);
        require(same_tables(first, require_loads(again)));
        // Fixing everything keeps it loadable and does what it says it did.
        doc::Document fixed = d;
        const doc::FixReport report = doc::fix_everything(fixed);
        require_loads(fixed);
        require_told(d, fixed, report);
        return 0;
    }
    Bytes in(data + 1, size - 1);
    doc::Document d;
    doc::History history(d);
    std::vector<doc::Document> made = {d};
    for (int steps = 0; !in.empty() && steps < 64; ++steps) {
        doc::Document before = d;
        if (step(d, in)) {
            require_sound(d);
            history.commit(d, {}, "step");
            made.push_back(d);
        } else {
            require(d == before);
        }
    }
    while (history.undo()) {
    }
    require(history.document() == doc::Document{});
    require_merges(made, data, size);
    return 0;
}
