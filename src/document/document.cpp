#include "document/document.h"

namespace doc {

bool Document::operator==(const Document&) const {
    return false;
}
bool open_document(const std::string&, const std::string&, Document&, std::string& reason) {
    reason = "not yet";
    return false;
}
bool open_document_file(const std::string&, Document&, std::string& reason) {
    reason = "not yet";
    return false;
}
std::string write_document(const Document&) {
    return "";
}
bool compile_document(const Document&, Compiled&, std::string& reason) {
    reason = "not yet";
    return false;
}
std::size_t wall_total(const Document&) {
    return 0;
}
glm::vec2 wall_end(const DocSector& s, std::size_t k) {
    return s.points[(k + 1) % s.points.size()];
}
long portal_sector(const Document&, int32_t) {
    return -1;
}

} // namespace doc
