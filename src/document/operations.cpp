#include "document/operations.h"

namespace doc {
namespace {
Result refuse() {
    return {false, "not yet", "", {}};
}
} // namespace
Result draw_sector(Document&, const std::vector<glm::vec2>&, const DrawOptions&) {
    return refuse();
}
Result check_draw(const Document&, const std::vector<glm::vec2>&, const DrawOptions&) {
    return refuse();
}
Result move_points(Document&, const std::vector<PointRef>&, glm::vec2) {
    return refuse();
}
Result place_point(Document&, PointRef, glm::vec2) {
    return refuse();
}
Result move_sectors(Document&, const std::vector<std::size_t>&, glm::vec2) {
    return refuse();
}
Result split_wall(Document&, WallRef, glm::vec2) {
    return refuse();
}
Result delete_points(Document&, const std::vector<PointRef>&) {
    return refuse();
}
Result delete_walls(Document&, const std::vector<WallRef>&) {
    return refuse();
}
Result delete_sectors(Document&, const std::vector<std::size_t>&) {
    return refuse();
}
Result join_sectors(Document&, std::size_t, std::size_t) {
    return refuse();
}
Result set_heights(Document&, const std::vector<std::size_t>&, std::optional<float>,
                   std::optional<float>) {
    return refuse();
}
Result set_sector_id(Document&, std::size_t, int32_t) {
    return refuse();
}
Result set_sealed(Document&, WallRef, bool) {
    return refuse();
}
std::optional<WallRef> twin_of(const Document&, WallRef) {
    return std::nullopt;
}
std::vector<std::vector<glm::vec2>> convex_pieces(const std::vector<glm::vec2>&) {
    return {};
}
} // namespace doc
