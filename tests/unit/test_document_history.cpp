// What the history's steps say they changed.
#include "operation_table.h"

#include "document/history.h"
#include "document/holes.h"
#include "document/stairs.h"

#include <gtest/gtest.h>

namespace {

using namespace operation_table;

// Operations take sector indexes from 0, while the step texts count from 1: index 2 is "sector 3".
TEST(DocumentHistory, StepsSayWhatTheyChanged) {
    // A local Case hides the one from operation_table, whose layouts are not needed here.
    struct Case {
        const char* name;
        std::function<Result(Document&)> operation;
        const char* step;
    };
    const Case cases[] = {
        {"a floor raised",
         [](Document& d) { return doc::set_heights(d, {2}, 0.25f, std::nullopt); },
         "set floor (sector 3: floor 0 \u2192 0.25)"},
        {"both heights and the id",
         [](Document& d) {
             // The result is the second operation's, so the step is called "set id"; the brackets
             // still list the heights, as they come from comparing the documents.
             return then(doc::set_heights(d, {0}, -1.0f, 2.0f),
                         [&] { return doc::set_sector_id(d, 0, 9); });
         },
         "set id (sector 1: floor 0 \u2192 -1, ceiling 4 \u2192 2, id 1 \u2192 9)"},
        {"more than three named: the rest counted",
         [](Document& d) { return doc::set_heights(d, {0, 1, 2, 3}, 1.0f, std::nullopt); },
         "set floor of 4 sectors (sector 1: floor 0 \u2192 1; sector 2: floor 0 \u2192 1; sector "
         "3: floor 0 \u2192 1; 1 more)"},
        {"a sector drawn",
         [](Document& d) { return doc::draw_sector(d, square(20, 0)); },
         "draw sector (sector 5 new)"},
        {"a sector gone: the others keep their names",
         [](Document& d) { return doc::delete_sectors(d, {1}); },
         "delete 1 sector (sector 2 gone)"},
        {"a pillar: the host reshaped, its pieces new",
         [](Document& d) { return doc::cut_hole(d, 3, square(6.5f, 0.5f, 1)); },
         "cut a pillar from sector 4 (4 sectors) (sector 4: reshaped; sectors 5 to 7 new)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four 2 by 2 rooms in a row, with the drawn defaults that the texts quote: floor 0,
        // ceiling 4, ids from 1. Deleting index 1 moves the later rooms down a slot, yet they must
        // not be reported as changed.
        const Document before = drawn({square(0, 0), square(2, 0), square(4, 0), square(6, 0)});
        Document d = before;
        const Result r = c.operation(d);
        ASSERT_TRUE(r.ok) << r.reason;
        // Needs the document from before the operation, so the operation works on a copy.
        EXPECT_EQ(doc::step_name(r.step, before, d), c.step);
    }
}

} // namespace
