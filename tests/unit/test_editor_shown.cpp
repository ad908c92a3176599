// The shown document: its revision changes exactly when what is shown
// changes, and its tables and mesh are built once per revision.
#include "document_support.h"
#include "editor/edits.h"
#include "editor/shown_document.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives a ShownDocument through the frames of a drag and through edits of the session beneath it.
// Each frame hands `follow` up to two documents to show in place of the session's own, each with a
// stamp, and the revision tells whether the picture changed. Tables and mesh are then asked for by
// revision, and counters show how often they were really built. The steps of the first test share
// one session and one revision, so their order matters.
const char* const ROOM = "[SECTOR]\n"
                         "1 0 4 0 3\n"
                         "[WALL]\n"
                         "0 0 4 0 0\n"
                         "4 0 4 4 0\n"
                         "4 4 0 4 0\n"
                         "0 4 0 0 0\n";

TEST(EditorShown, TheRevisionMovesOnlyWithWhatIsShown) {
    Session session(open_text(ROOM));
    ShownDocument shown(session);
    doc::Document dragged = session.document();
    // The two copies differ in separate fields, so the floor alone tells which is shown: 1 for
    // this drag, 0 for the session or for `raised`, which changes just the ceiling.
    dragged.sectors[0].floor = 1.0f;
    doc::Document raised = session.document();
    raised.sectors[0].ceiling = 5.0f;

    std::uint64_t last = shown.revision();
    // (what happens, whether the revision moves, the floor then shown)
    struct Step {
        const char* what;
        std::function<void()> act;
        bool moves;
        float floor;
    };
    std::uint64_t dragStamp = 1;
    const Step steps[] = {
        {"a frame with nothing new", [&] { shown.follow({}, {}); }, false, 0.0f},
        {"a drag begins",
         [&] {
             shown.follow({&dragged, dragStamp}, {});
         },
         true, 1.0f},
        {"the same drag result again",
         [&] {
             shown.follow({&dragged, dragStamp}, {});
         },
         false, 1.0f},
        {"a new drag result",
         [&] {
             dragged.sectors[0].floor = 2.0f;
             // The document is changed in place and keeps its address, so the higher stamp is what
             // tells `follow` that there is a new result. With the old stamp it would count as the
             // same one, as in the step before.
             shown.follow({&dragged, ++dragStamp}, {});
         },
         true, 2.0f},
        {"the drag ends", [&] { shown.follow({}, {}); }, true, 0.0f},
        {"heights dragged in 3D",
         [&] {
             shown.follow({}, {&raised, 1});
         },
         true, 0.0f},
        {"an edit of the session, between two frames",
         [&] {
             nudge_selection(session, {0.0f, 0.0f});
         },
         false, 0.0f},
        {"an undo", [&] { session.undo(); }, false, 0.0f},
        {"a step made",
         [&] {
             // No `follow` comes after this edit: the revision moves by the session's change
             // alone, and the raised ceiling still on show gives way to the session's document.
             session.run([](doc::Document& d, doc::Selection&) {
                 d.sectors[0].floor = 0.5f;
                 doc::Result result;
                 result.ok = true;
                 result.step = "raise";
                 return result;
             });
         },
         true, 0.5f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(shown.revision() != last, step.moves);
        EXPECT_EQ(shown.document().sectors[0].floor, step.floor);
        // Kept for the next step, so each one is judged against the state just before it and not
        // against the start.
        last = shown.revision();
    }
    // The heights shown over the session's document went with its change.
    EXPECT_EQ(shown.document(), session.document());
}

TEST(EditorShown, TablesAndMeshAreBuiltOncePerRevision) {
    Session session(open_text(ROOM));
    ShownDocument shown(session);
    const std::shared_ptr<const ShownTables> first = shown.tables();
    ASSERT_TRUE(first->fits);
    EXPECT_EQ(first->revision, shown.revision());
    EXPECT_FALSE(first->mesh.empty());
    // The mesh is a plain list of triangle corners, three to a triangle, with one surface entry
    // per triangle to say what it belongs to.
    EXPECT_EQ(first->surfaces.size() * 3, first->mesh.size());
    for (int frame = 0; frame < 3; ++frame) {
        shown.follow({}, {});
        // Pointers are compared, not contents: equal tables built again would fail here.
        EXPECT_EQ(shown.tables(), first) << "nothing changed: the same tables";
    }
    EXPECT_EQ(shown.compiles(), 1u);
    EXPECT_EQ(shown.meshBuilds(), 1u);

    // A document the tables cannot hold: compiled, found not to fit, no mesh.
    doc::Document huge = session.document();
    // Makes 41 sectors in all. The compile count goes up to 2 because compiling is how the misfit
    // is found, and the mesh count stays at 1.
    for (int i = 0; i < 40; ++i) {
        huge.sectors.push_back(huge.sectors[0]);
    }
    shown.follow({&huge, 1}, {});
    const std::shared_ptr<const ShownTables> refused = shown.tables();
    EXPECT_FALSE(refused->fits);
    EXPECT_TRUE(refused->mesh.empty());
    EXPECT_EQ(shown.compiles(), 2u);
    EXPECT_EQ(shown.meshBuilds(), 1u);
    // The room is one sector, yet the count is 2, as sector slots are numbered from 1 and slot 0
    // is counted as well.
    EXPECT_EQ(first->compiled.map.sectors.count, 2u) << "a kept pointer keeps its tables";
}

} // namespace
