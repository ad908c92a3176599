// What the editor redoes every frame, on a full map (31 sectors, 128 walls):
// one operation with its portals, the compile, the check and the problems
// list. The target is under 1 ms for all of it together (DocumentFrame).
//
// Measured on the shared 15-core development machine under a load of 10 to
// 30 (Release, medians of 5 repetitions):
//
//   DocumentFrame   545 us   move a corner four rooms share, compile, problems
//   MovePoints       62 us   the operation alone, with its portals
//   DrawBeside       41 us   drawing a room that pairs with its neighbours
//   Compile           2 us
//   FindProblems    382 us   of which the checker (CheckDocument) 282 us
//   WriteDocument    51 us
//   OpenDocument    480 us
//   OpenLongLine     36 ms   one comment line of 8 MB (CheckLongLine, the checker alone: 3 ms)
//
// And what the 3D views do for each pointer motion: the surface on a ray,
// picked against every triangle of the full map (PickSurface; the target is
// under 0.1 ms).
#include "document/differences.h"
#include "document/document.h"
#include "document/merge.h"
#include "document/operations.h"
#include "document/problems.h"

#include "map/check.h"
#include "map/mesh.h"
#include "map/pick.h"

#include <cmath>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// A 6 by 5 grid of rooms, each sharing its walls with its neighbours (120
// walls, 49 portal pairs), and an octagon apart (8 walls).
doc::Document full_map() {
    doc::Document d;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 6; ++column) {
            const float x = static_cast<float>(2 * column), y = static_cast<float>(2 * row);
            doc::DrawOptions options;
            options.floor = static_cast<float>(column) * 0.1f;
            options.ceiling = 4.0f;
            if (!doc::draw_sector(d, {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}}, options)) {
                std::abort();
            }
        }
    }
    if (!doc::draw_sector(
            d, {{20, 1}, {22, 0}, {24, 0}, {26, 1}, {26, 3}, {24, 4}, {22, 4}, {20, 3}})) {
        std::abort();
    }
    if (d.sectors.size() != 31 || doc::wall_total(d) != 128 || !doc::find_problems(d).empty()) {
        std::abort();
    }
    return d;
}

const doc::Document& map() {
    static const doc::Document d = full_map();
    return d;
}

// The corner that four rooms share, near the middle of the grid.
const std::vector<doc::PointRef> CORNER = {{8, 2}};

void DocumentFrame(benchmark::State& state) {
    const doc::Document& start = map();
    float sign = 1.0f;
    for (auto _ : state) {
        doc::Document d = start;
        const doc::Result r = doc::move_points(d, CORNER, {0.25f * sign, 0.25f});
        doc::Compiled compiled;
        std::string reason;
        const bool ok = doc::compile_document(d, compiled, reason);
        const std::vector<doc::Problem> problems = doc::find_problems(d);
        benchmark::DoNotOptimize(problems);
        if (!r.ok || !ok) {
            state.SkipWithError("the move was refused");
            break;
        }
        sign = -sign;
    }
}
BENCHMARK(DocumentFrame)->Unit(benchmark::kMicrosecond);

void MovePoints(benchmark::State& state) {
    const doc::Document& start = map();
    for (auto _ : state) {
        doc::Document d = start;
        benchmark::DoNotOptimize(doc::move_points(d, CORNER, {0.25f, 0.25f}));
    }
}
BENCHMARK(MovePoints)->Unit(benchmark::kMicrosecond);

// Two edits of the full map, each a full map still: ten floors raised on
// one side; on the other ten ceilings lowered and a shared corner moved.
doc::Document edited(bool ours) {
    doc::Document d = map();
    for (std::size_t s = 0; s < 10; ++s) {
        const std::size_t room = ours ? s : s + 20;
        const bool ok = ours ? doc::set_heights(d, {room}, 0.5f, std::nullopt).ok
                             : doc::set_heights(d, {room}, std::nullopt, 3.5f).ok;
        if (!ok) {
            std::abort();
        }
    }
    if (!ours && !doc::move_points(d, CORNER, {0.25f, 0.25f})) {
        std::abort();
    }
    return d;
}

void Differences(benchmark::State& state) {
    const doc::Document a = edited(true), b = edited(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc::differences(a, b));
    }
}
BENCHMARK(Differences)->Unit(benchmark::kMicrosecond);

void Merge(benchmark::State& state) {
    const doc::Document ours = edited(true), theirs = edited(false);
    for (auto _ : state) {
        const doc::MergeResult m = doc::merge(map(), ours, theirs);
        if (!m.conflicts.empty()) {
            state.SkipWithError("the merge found conflicts");
            break;
        }
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(Merge)->Unit(benchmark::kMicrosecond);

void DrawBeside(benchmark::State& state) {
    const doc::Document& start = map();
    doc::Document smaller = start;
    doc::delete_sectors(smaller, {30}); // room for a new sector
    for (auto _ : state) {
        doc::Document d = smaller;
        benchmark::DoNotOptimize(doc::draw_sector(d, {{12, 0}, {14, 0}, {14, 2}, {12, 2}}));
    }
}
BENCHMARK(DrawBeside)->Unit(benchmark::kMicrosecond);

void Compile(benchmark::State& state) {
    for (auto _ : state) {
        doc::Compiled compiled;
        std::string reason;
        benchmark::DoNotOptimize(doc::compile_document(map(), compiled, reason));
    }
}
BENCHMARK(Compile)->Unit(benchmark::kMicrosecond);

void FindProblems(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc::find_problems(map()));
    }
}
BENCHMARK(FindProblems)->Unit(benchmark::kMicrosecond);

void CheckDocument(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc::check_document(map()));
    }
}
BENCHMARK(CheckDocument)->Unit(benchmark::kMicrosecond);

void WriteDocument(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc::write_document(map()));
    }
}
BENCHMARK(WriteDocument)->Unit(benchmark::kMicrosecond);

void OpenDocument(benchmark::State& state) {
    const std::string text = doc::write_document(map());
    for (auto _ : state) {
        doc::Document d;
        std::string reason;
        benchmark::DoNotOptimize(doc::open_document(text, "map", d, reason));
    }
}
BENCHMARK(OpenDocument)->Unit(benchmark::kMicrosecond);

// One comment line of 8 MB before a room: the viewer reads it in pieces of
// 1023 characters. Opening reads the text through the checker and then
// line by line itself: both in time linear in the text.
const std::string& long_line_map() {
    static const std::string text = "#" + std::string(8 << 20, 'c') + "\n[SECTOR]\n1 0 4 0 3\n" +
                                    "[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
    return text;
}

void OpenLongLine(benchmark::State& state) {
    for (auto _ : state) {
        doc::Document d;
        std::string reason;
        if (!doc::open_document(long_line_map(), "map", d, reason)) {
            state.SkipWithError("the map did not open");
            break;
        }
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(OpenLongLine)->Unit(benchmark::kMillisecond);

void CheckLongLine(benchmark::State& state) {
    const std::string& text = long_line_map();
    for (auto _ : state) {
        MapCheck check;
        std::string reason;
        benchmark::DoNotOptimize(check_map_text(text, "map", check, reason));
    }
}
BENCHMARK(CheckLongLine)->Unit(benchmark::kMillisecond);

// Rays from a room in the middle of the grid, turning all the way round and
// tilting, so that they meet floors, ceilings and walls near and far.
void PickSurface(benchmark::State& state) {
    doc::Compiled compiled;
    std::string reason;
    if (!doc::compile_document(map(), compiled, reason)) {
        state.SkipWithError("the map did not compile");
        return;
    }
    std::vector<MapVertex> mesh;
    std::vector<MeshSurface> surfaces;
    build_map_mesh(compiled.map, mesh, surfaces);
    std::size_t k = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        const float turn = float(k % 64) * 0.0981748f; // 64 steps round
        const float tilt = float(k % 7) * 0.1f - 0.3f;
        const Ray ray{{5.0f, 1.0f, 5.0f}, {std::cos(turn), tilt, std::sin(turn)}};
        const std::optional<SurfaceHit> hit = pick_surface(mesh, surfaces, ray);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
        ++k;
    }
    if (hits != k) {
        state.SkipWithError("a ray from inside the map met nothing");
    }
    state.counters["triangles"] = double(surfaces.size());
}
BENCHMARK(PickSurface)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
