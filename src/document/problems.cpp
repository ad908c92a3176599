#include "document/problems.h"

namespace doc {
std::vector<Problem> find_problems(const Document&) {
    return {};
}
MapCheck check_document(const Document&) {
    return {};
}
Result apply_fix(Document&, const Fix&) {
    return {false, "not yet", "", {}};
}
} // namespace doc
