// Random operation sequences from a seeded generator, from an empty document
// and from the bundled map. After every step: the written text loads, the
// checker has nothing to say about it, every portal has its twin, the limits
// hold and the text reads back to the same document. Then undoing every step
// gives back the first document byte for byte, and redoing gives the last.
// Each kind of operation must have been done a fair number of times.
//
// The two problems of the whole map (the start point in no sector, a map with
// no sector) cannot hold from an empty document: they are allowed exactly
// while no sector covers the start point (1, 1), and no other. The height
// operations may leave a ceiling less than the eye height above its floor,
// the author's choice: the warning about that sector is allowed too.
#include "document_support.h"

#include "document/heights.h"
#include "document/history.h"
#include "document/holes.h"
#include "document/openings.h"
#include "document/operations.h"
#include "document/stairs.h"
#include "document/start.h"
#include "document/tidy.h"
#include "document/transform.h"
#include "map/map.h"
#include "map/reader.h"

#include <fstream>
#include <glm/common.hpp>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace {

using doc::Document;

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float coordinate() { return static_cast<float>(below(17) - 8); }
    glm::vec2 point() { return {coordinate(), coordinate()}; }
    glm::vec2 step() {
        return {static_cast<float>(below(5) - 2), static_cast<float>(below(5) - 2)};
    }

    std::vector<glm::vec2> outline(const Document& d) {
        switch (below(5)) {
        case 0: { // a rectangle
            const glm::vec2 a = point();
            const float w = static_cast<float>(1 + below(4)), h = static_cast<float>(1 + below(4));
            return {a, a + glm::vec2{w, 0}, a + glm::vec2{w, h}, a + glm::vec2{0, h}};
        }
        case 1: { // a room at an existing corner, often sharing a wall or part of one
            glm::vec2 a = point();
            if (!d.sectors.empty()) {
                const auto& s =
                    d.sectors[static_cast<std::size_t>(below(static_cast<int>(d.sectors.size())))];
                a = s.points[static_cast<std::size_t>(below(static_cast<int>(s.points.size())))];
            }
            const float w = static_cast<float>(1 + below(3)) * (below(2) == 0 ? 1.0f : -1.0f);
            const float h = static_cast<float>(1 + below(3)) * (below(2) == 0 ? 1.0f : -1.0f);
            return {a, a + glm::vec2{w, 0}, a + glm::vec2{w, h}, a + glm::vec2{0, h}};
        }
        case 2: // a room on the outside of an existing wall, the whole wall shared
            if (!d.sectors.empty()) {
                const auto& s =
                    d.sectors[static_cast<std::size_t>(below(static_cast<int>(d.sectors.size())))];
                const std::size_t k =
                    static_cast<std::size_t>(below(static_cast<int>(s.points.size())));
                const glm::vec2 a = s.points[k], b = doc::wall_end(s, k);
                const glm::vec2 out{b.y - a.y, a.x - b.x}; // right of a -> b: outside
                return {b, a, a + out, b + out};
            }
            [[fallthrough]];
        default: { // a few random points: often concave or crossing
            std::vector<glm::vec2> points;
            const int n = 3 + below(4);
            for (int i = 0; i < n; ++i) {
                points.push_back(point());
            }
            return points;
        }
        }
    }

  private:
    std::mt19937 rng_;
};

bool covers_start(const MapState& map) {
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const Sector& sector = map.sectors.items[s];
        if (sector.wall_count > 0 && map_reader::sector_contains(map, sector, 1.0f, 1.0f)) {
            return true;
        }
    }
    return false;
}

bool low_ceiling(const Document& d, const doc::Problem& p) {
    return p.target == doc::Problem::Sector && p.severity == Severity::Warning &&
           p.sector < d.sectors.size() &&
           d.sectors[p.sector].ceiling - d.sectors[p.sector].floor < EYE_HEIGHT;
}

void expect_sound(const Document& d, const std::string& context) {
    SCOPED_TRACE(context);
    const std::string text = doc::write_document(d);
    MapState loaded{};
    std::string message;
    const bool loads = load_map_text(loaded, text, "generated.map", message);
    ASSERT_TRUE(loads) << message << text;
    const MapState map = compiled(d);
    ASSERT_TRUE(same_tables(map, loaded));
    ASSERT_LE(map.sectors.count - 1, doc::MAX_SECTORS);
    ASSERT_LE(map.walls.count, doc::MAX_WALLS);
    const bool start_covered = covers_start(map);
    for (const doc::Problem& p : doc::find_problems(d)) {
        const bool whole_map = p.target == doc::Problem::Map;
        EXPECT_TRUE((whole_map && !start_covered && p.severity == Severity::Warning) ||
                    low_ceiling(d, p))
            << p.line << ": " << p.text << "\n"
            << text;
    }
    // Every portal has its twin, and only a shared edge is sealed.
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (std::size_t k = 0; k < d.sectors[s].walls.size(); ++k) {
            const doc::DocWall& w = d.sectors[s].walls[k];
            const auto twin = doc::twin_of(d, {s, k});
            if (w.portal != 0 || w.sealed) {
                ASSERT_TRUE(twin.has_value()) << "sector " << s + 1 << " wall " << k;
                const doc::DocWall& back = d.sectors[twin->sector].walls[twin->wall];
                EXPECT_EQ(w.sealed, back.sealed);
                if (!w.sealed) {
                    EXPECT_EQ(w.portal, static_cast<int32_t>(twin->sector + 1));
                    EXPECT_EQ(back.portal, static_cast<int32_t>(s + 1));
                }
            } else {
                EXPECT_FALSE(twin.has_value()) << "a shared edge left solid and unsealed";
            }
        }
    }
    const Document again = open_text(text);
    EXPECT_TRUE(again == d) << text;
}

std::map<std::string, std::pair<int, int>> run(Document start, unsigned seed, int steps) {
    Generator g(seed);
    doc::History history(start);
    std::map<std::string, std::pair<int, int>> tally; // operation -> (done, refused)
    for (int i = 0; i < steps; ++i) {
        Document d = history.document();
        const std::size_t n = d.sectors.size();
        auto any_sector = [&]() { return static_cast<std::size_t>(g.below(static_cast<int>(n))); };
        // A wall whose edge another sector shares, when there is one.
        auto shared_wall = [&]() {
            std::vector<doc::WallRef> shared;
            for (std::size_t s = 0; s < n; ++s) {
                for (std::size_t k = 0; k < d.sectors[s].points.size(); ++k) {
                    if (doc::twin_of(d, {s, k})) {
                        shared.push_back({s, k});
                    }
                }
            }
            return shared.empty()
                       ? doc::WallRef{0, 0}
                       : shared[static_cast<std::size_t>(g.below(static_cast<int>(shared.size())))];
        };
        auto any_point = [&]() {
            const std::size_t s = any_sector();
            return doc::PointRef{
                s, static_cast<std::size_t>(g.below(static_cast<int>(d.sectors[s].points.size())))};
        };
        // Wall k starts at point k: any point names the wall that starts there.
        auto any_wall = [&]() {
            const doc::PointRef p = any_point();
            return doc::WallRef{p.sector, p.point};
        };
        doc::Result r;
        std::string op;
        // Up to `most` sectors in a random order, for the operations that take them in order.
        auto some_sectors = [&](int most) {
            std::vector<std::size_t> chosen;
            for (int k = 2 + g.below(most - 1); k > 0; --k) {
                chosen.push_back(any_sector());
            }
            return chosen;
        };
        const doc::Surface surfaces[] = {doc::Surface::floor, doc::Surface::ceiling,
                                         doc::Surface::both};
        // A quarter of the steps shape heights, stairs, walls or the start
        // (cases 12 to 18); the others pick among the rest of the cases as
        // evenly as before (the last of them, seal or open, is the default).
        const auto choose = [&]() {
            if (g.below(4) == 0) {
                // Openings are refused most often (walls too short, no room facing): tried twice as often.
                const int shaping = g.below(10);
                return shaping < 7 ? 12 + shaping : shaping == 7 ? 20 : 21;
            }
            const int other = g.below(13);
            return other == 12 ? 19 : other;
        };
        const int pick = n == 0 ? 0 : choose();
        switch (pick) {
        case 0:
        case 1: {
            op = "draw";
            doc::DrawOptions options;
            options.split_concave = g.below(2) == 0;
            options.floor = static_cast<float>(g.below(3));
            options.ceiling = options.floor + 1 + static_cast<float>(g.below(4));
            r = doc::draw_sector(d, g.outline(d), options);
            break;
        }
        case 2: {
            op = "move points";
            std::vector<doc::PointRef> points;
            for (int k = 1 + g.below(3); k > 0; --k) {
                points.push_back(any_point());
            }
            r = doc::move_points(d, points, g.step());
            break;
        }
        case 3:
            op = "place point";
            r = doc::place_point(d, any_point(), g.point());
            break;
        case 4: {
            if (g.below(2) == 0) {
                op = "move sectors";
                r = doc::move_sectors(d, {any_sector()}, g.step());
                break;
            }
            op = "transform";
            const doc::Transform transforms[] = {
                doc::Transform::rotated(90),
                doc::Transform::rotated(-90),
                doc::Transform::rotated(180),
                doc::Transform::rotated(45),
                doc::Transform::scaled(2),
                doc::Transform::scaled(0.5),
                doc::Transform::moved(g.step()),
                doc::Transform::mirrored(doc::Transform::Axis::vertical),
                doc::Transform::mirrored(doc::Transform::Axis::horizontal)};
            const doc::Transform& t = transforms[g.below(9)];
            const float grid = g.below(2) == 0 ? 1.0f : 0.5f;
            r = g.below(3) == 0 ? doc::transform_points(d, {any_point(), any_point()}, t, grid)
                                : doc::transform_sectors(d, {any_sector(), any_sector()}, t, grid);
            break;
        }
        case 5: {
            op = "split wall";
            const doc::WallRef w = any_wall();
            const doc::DocSector& s = d.sectors[w.sector];
            const glm::vec2 a = s.points[w.wall], b = doc::wall_end(s, w.wall);
            r = doc::split_wall(d, w, (a + b) * 0.5f);
            break;
        }
        case 6:
            op = "delete points";
            r = doc::delete_points(d, {any_point()});
            break;
        case 7:
            op = "delete walls";
            r = doc::delete_walls(d, {any_wall()});
            break;
        case 8:
            if (g.below(2) == 0) {
                op = "delete walls";
                r = doc::delete_walls(d, {shared_wall()});
                break;
            }
            op = "delete sectors";
            r = doc::delete_sectors(d, {any_sector()});
            break;
        case 9: {
            op = "join sectors";
            const doc::WallRef w = shared_wall();
            const auto twin = doc::twin_of(d, w);
            r = doc::join_sectors(d, w.sector, twin ? twin->sector : any_sector());
            break;
        }
        case 10: {
            op = "set heights";
            const float floor = static_cast<float>(g.below(5)) - 2;
            r = doc::set_heights(d, {any_sector()}, floor,
                                 floor + 1 + static_cast<float>(g.below(3)));
            break;
        }
        case 11:
            op = "set id";
            r = doc::set_sector_id(d, any_sector(), g.below(100));
            break;
        case 12: {
            op = "shift heights";
            const float steps[] = {0.25f, -0.25f, 1, -1};
            r = doc::shift_heights(d, some_sectors(2), surfaces[g.below(3)], steps[g.below(4)]);
            break;
        }
        case 13: {
            op = "typed height";
            const char* texts[] = {"+0.25", "-1", "2", "=-0.5", "5"};
            r = doc::apply_height_value(d, some_sectors(3), surfaces[g.below(2)],
                                        *doc::parse_height_value(texts[g.below(5)]));
            break;
        }
        case 14: {
            op = "split into steps";
            doc::StepOptions options;
            options.step = g.below(2) == 0 ? 0.25f : -0.5f;
            options.raise_ceilings = g.below(2) == 0;
            const doc::PointRef w = any_point(); // the wall from that point
            r = doc::split_into_steps(d, w.sector, w.point,
                                      2 + static_cast<std::size_t>(g.below(4)), options);
            break;
        }
        case 15:
            op = "make stairs";
            r = doc::make_stairs(d, some_sectors(4), {});
            break;
        case 16:
            op = "ramp";
            r = doc::ramp(d, some_sectors(4), surfaces[g.below(3)]);
            break;
        case 17:
            op = "tidy";
            r = g.below(2) == 0 ? doc::tidy_walls(d) : doc::tidy_walls(d, {any_sector()});
            break;
        case 18: {
            op = "set start";
            // Often inside a sector: the middle of a diagonal of one.
            glm::vec2 at = g.point();
            const doc::DocSector& s = d.sectors[any_sector()];
            if (g.below(2) == 0 && s.points.size() >= 3) {
                at = (s.points[0] + s.points[2]) * 0.5f;
            }
            r = doc::set_start(d, at, static_cast<doc::Facing>(g.below(4)));
            break;
        }
        case 20: {
            op = "cut hole";
            // A shape about the middle of a sector, or across its edge.
            const doc::DocSector& s = d.sectors[any_sector()];
            glm::vec2 centre{0, 0};
            for (glm::vec2 p : s.points) {
                centre += p / static_cast<float>(s.points.size());
            }
            std::vector<glm::vec2> shape;
            const float grid = 0.125f;
            for (glm::vec2 p : s.points) {
                const glm::vec2 half = g.below(4) == 0 ? p : (p + centre) * 0.5f;
                shape.push_back(glm::round(half / grid) * grid);
            }
            if (g.below(3) == 0) { // a small triangle
                const glm::vec2 c = glm::round(centre / grid) * grid;
                shape = {c, c + glm::vec2{0.5f, 0}, c + glm::vec2{0.25f, 0.5f}};
            }
            doc::HoleOptions options;
            options.inner_sector = g.below(2) == 0;
            options.floor = static_cast<float>(g.below(3)) - 1;
            const auto host = doc::hole_host(d, shape);
            r = doc::cut_hole(d, host ? *host : any_sector(), shape, options);
            break;
        }
        case 21: {
            op = "make opening";
            const doc::WallRef w = g.below(4) != 0 ? shared_wall() : any_wall();
            const doc::DocSector& s = d.sectors[w.sector];
            const glm::vec2 a = s.points[w.wall], b = doc::wall_end(s, w.wall);
            doc::OpeningOptions options;
            options.width = 0.25f * static_cast<float>(1 + g.below(3));
            options.sill = static_cast<float>(g.below(2));
            options.top = options.sill + 2;
            r = doc::make_opening(d, w, a + (b - a) * (0.25f * static_cast<float>(g.below(5))),
                                  options);
            break;
        }
        default: {
            op = "seal or open";
            r = doc::set_sealed(d, g.below(4) == 0 ? any_wall() : shared_wall(), g.below(2) == 0);
            break;
        }
        }
        if (r.ok) {
            ++tally[op].first;
            EXPECT_FALSE(r.step.empty());
            history.commit(d, {}, r.step);
            expect_sound(d,
                         "seed " + std::to_string(seed) + " step " + std::to_string(i) + ": " + op);
            if (testing::Test::HasFatalFailure()) {
                return tally;
            }
        } else {
            ++tally[op].second;
            EXPECT_FALSE(r.reason.empty());
            EXPECT_TRUE(d == history.document()) << op << " refused but changed the document";
        }
    }
    const std::string last = doc::write_document(history.document());
    while (history.undo()) {
    }
    EXPECT_EQ(doc::write_document(history.document()), doc::write_document(start));
    EXPECT_TRUE(history.document() == start);
    while (history.redo()) {
    }
    EXPECT_EQ(doc::write_document(history.document()), last);
    return tally;
}

// Prints the tally, and expects each kind of operation done at least
// `at_least` times: a rule that refuses what it should allow (touching
// outlines taken for overlapping ones, say) leaves a kind nearly untried,
// and every step passing would then prove little.
void expect_each_done(const std::map<std::string, std::pair<int, int>>& tally, int at_least) {
    for (const auto& [op, counts] : tally) {
        std::cout << "  " << op << ": " << counts.first << " done, " << counts.second
                  << " refused\n";
    }
    const char* const kinds[] = {
        "delete points", "delete sectors", "delete walls",     "draw",
        "join sectors",  "move points",    "move sectors",     "place point",
        "seal or open",  "set heights",    "set id",           "split wall",
        "transform",     "shift heights",  "typed height",     "make stairs",
        "ramp",          "tidy",           "split into steps", "set start",
        "cut hole",      "make opening"};
    for (const char* kind : kinds) {
        const auto it = tally.find(kind);
        EXPECT_GE(it == tally.end() ? 0 : it->second.first, at_least) << kind;
    }
    EXPECT_EQ(tally.size(), std::size(kinds));
}

TEST(DocumentProperties, RandomOperationsFromAnEmptyDocument) {
    std::map<std::string, std::pair<int, int>> all;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (const auto& [op, counts] : run(Document{}, seed, 150)) {
            all[op].first += counts.first;
            all[op].second += counts.second;
        }
        if (HasFatalFailure()) {
            return;
        }
    }
    expect_each_done(all, 25);
}

TEST(DocumentProperties, RandomOperationsFromTheBundledMap) {
    std::ifstream in(SECTORWALK_SOURCE_DIR "/map.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const Document start = open_text(text.str());
    expect_sound(start, "the bundled map");
    std::map<std::string, std::pair<int, int>> all;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (const auto& [op, counts] : run(start, seed, 150)) {
            all[op].first += counts.first;
            all[op].second += counts.second;
        }
        if (HasFatalFailure()) {
            return;
        }
    }
    // The bundled map is crowded: most places a point could go overlap a room.
    expect_each_done(all, 3);
}

} // namespace
