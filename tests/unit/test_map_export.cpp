// The exports read back: the OBJ file is the viewer's mesh vertex for vertex,
// and the plan is well-formed XML with a shape per sector and a mark per
// diagnostic, whatever the checked tables hold.
#include "map/check.h"
#include "map/float_text.h"
#include "map/map.h"
#include "map/mesh.h"
#include "map/obj.h"
#include "map/svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- OBJ ----

struct ObjGroup {
    // One "g" statement and the faces up to the next one. parseObj raises the count by three for
    // each face.
    std::string name;
    std::size_t first_vertex; // of its faces, 0-based
    std::size_t vertex_count;
};

// What parseObj read back. The names in mtllib and usemtl stand in file order, one entry per
// statement, so repeats are kept and can be counted.
struct ObjFile {
    std::vector<MapVertex> vertices; // each "v" with the "vt" of the same index
    std::vector<ObjGroup> groups;
    std::vector<std::string> mtllib;
    std::vector<std::string> usemtl;
};

// Takes the next space-separated field and requires strtof to consume the whole of it, so "1.5x"
// fails at the x. A missing field needs its own check, because the end of an empty string looks
// fully consumed. A failure does not stop the parse.
float readFloat(std::istringstream& fields, const std::string& line) {
    std::string field;
    fields >> field;
    char* end = nullptr;
    const float value = std::strtof(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number in: " << line;
    return value;
}

// Faces must run through the vertices in order, three at a time, each
// corner naming the "v" and "vt" of one index.
ObjFile parseObj(const std::string& text) {
    ObjFile obj;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    // OBJ indices start at 1, so this is the index the next corner must carry, and one more than
    // the number of corners read so far.
    std::size_t next_corner = 1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v") {
            const float x = readFloat(fields, line);
            const float y = readFloat(fields, line);
            positions.push_back({x, y, readFloat(fields, line)});
        } else if (kind == "vt") {
            const float u = readFloat(fields, line);
            uvs.push_back({u, readFloat(fields, line)});
        } else if (kind == "f") {
            if (obj.groups.empty()) {
                ADD_FAILURE() << "a face before any group: " << line;
                // An unnamed group stands in so that back() below has something to return and the
                // rest of the file is still checked.
                obj.groups.push_back({"", 0, 0});
            }
            // The first face must be 1/1 2/2 3/3, the second 4/4 5/5 6/6. A corner that cannot be
            // read leaves zeros, which never match because next_corner is at least 1.
            for (int k = 0; k < 3; ++k, ++next_corner) {
                std::size_t v = 0, vt = 0;
                char slash = 0;
                fields >> v >> slash >> vt;
                EXPECT_TRUE(v == next_corner && slash == '/' && vt == next_corner)
                    << "expected corner " << next_corner << " in: " << line;
                // Holds only if the "v" line came earlier in the file, since positions contains
                // just what has been read up to this face.
                EXPECT_LE(v, positions.size()) << "a face before its vertices: " << line;
            }
            std::string rest;
            EXPECT_FALSE(fields >> rest) << "a face of more than three corners: " << line;
            obj.groups.back().vertex_count += 3;
        } else if (kind == "g") {
            std::string name;
            fields >> name;
            // next_corner - 1 is the number of corners already used, and so the 0-based index of
            // the group's first vertex: after two faces next_corner is 7 and the group starts at
            // vertex 6.
            obj.groups.push_back({name, next_corner - 1, 0});
        } else if (kind == "mtllib" || kind == "usemtl") {
            std::string name;
            fields >> name;
            (kind == "mtllib" ? obj.mtllib : obj.usemtl).push_back(name);
        } else if (!kind.empty() && kind[0] != '#') {
            // Blank lines and comments pass. Any other statement, such as a normal or a smoothing
            // group, fails the test until the parser is taught it.
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    // The pairing below relies on equal counts. Its loop stops at the shorter list, so a mismatch
    // is reported here and not read out of range.
    EXPECT_EQ(positions.size(), uvs.size());
    EXPECT_EQ(next_corner - 1, positions.size()) << "every vertex is in exactly one face";
    for (std::size_t i = 0; i < positions.size() && i < uvs.size(); ++i) {
        obj.vertices.push_back({positions[i], uvs[i]});
    }
    return obj;
}

// Compares without tolerance and more strictly than ==: 0.0 and -0.0 differ here, so a sign lost
// in the text is noticed.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// An ASSERT leaves just the function it stands in, so callers wrap this in ASSERT_NO_FATAL_FAILURE
// to stop as well. The map is reset first so that nothing of an earlier load remains.
void loadMapText(const std::string& text, MapState& map) {
    map = MapState{};
    std::string message;
    ASSERT_TRUE(load_map_text(map, text, "test.txt", message)) << message;
}

struct ObjCase {
    std::string name;
    std::string map; // the map text, or empty for the bundled map
    // Each sector with geometry in slot order, with its vertex count; empty
    // where the case is only about the vertices.
    std::vector<std::pair<std::string, std::size_t>> groups;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ObjCase. Failures then show the case's name, not a dump of its contents.
void PrintTo(const ObjCase& c, std::ostream* os) {
    *os << c.name;
}

// Loads the map of the current case before the test body runs. A map that does not load fails in
// SetUp, and the body is then skipped.
class ObjExport : public testing::TestWithParam<ObjCase> {
  protected:
    void SetUp() override {
        const ObjCase& c = GetParam();
        if (c.map.empty()) {
            std::string message;
            ASSERT_TRUE(load_map(map, SECTORWALK_SOURCE_DIR "/map.txt", message)) << message;
        } else {
            ASSERT_NO_FATAL_FAILURE(loadMapText(c.map, map));
        }
    }
    MapState map{};
};

// Builds the mesh and the OBJ text from the same map and compares them after parsing. The empty
// material name asks for an export without materials, which the last two checks confirm.
TEST_P(ObjExport, IsTheViewersMeshInOrderGroupedBySector) {
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    // With no vertices the loops below would have nothing to compare and the test would pass
    // without testing anything.
    ASSERT_FALSE(mesh.empty());

    std::ostringstream out;
    write_obj(out, map, "");
    const ObjFile obj = parseObj(out.str());

    // Must be fatal, because the loop indexes both lists by the size of the mesh.
    ASSERT_EQ(obj.vertices.size(), mesh.size());
    for (std::size_t i = 0; i < mesh.size(); ++i) {
        const MapVertex& a = obj.vertices[i];
        const MapVertex& e = mesh[i];
        EXPECT_TRUE(sameBits(a.position.x, e.position.x) && sameBits(a.position.y, e.position.y) &&
                    sameBits(a.position.z, e.position.z) && sameBits(a.uv.x, e.uv.x) &&
                    sameBits(a.uv.y, e.uv.y))
            << "vertex " << i;
    }

    // The groups follow one another over the whole mesh, in slot order.
    std::size_t next = 0;
    // Slots must rise strictly from here, which refuses slot 0 as well as a sector that appears
    // twice or out of order.
    int last_slot = 0;
    for (const ObjGroup& g : obj.groups) {
        // Each group starts where the one before it ended. In PortalsWithSteps sector_1 covers
        // vertices 0 to 41 and sector_2 starts at 42 with 30 more, so next ends at 72, the size of
        // the mesh.
        EXPECT_EQ(g.first_vertex, next) << g.name;
        EXPECT_GT(g.vertex_count, 0u) << g.name;
        next = g.first_vertex + g.vertex_count;
        // rfind with position 0 tests for a prefix. It has to be fatal, since the next line skips
        // the seven characters of "sector_" without looking at the length of the name.
        ASSERT_EQ(g.name.rfind("sector_", 0), 0u) << g.name;
        const int slot = std::atoi(g.name.c_str() + 7);
        EXPECT_GT(slot, last_slot) << g.name;
        EXPECT_LT(slot, static_cast<int>(map.sectors.count)) << g.name;
        last_slot = slot;
    }
    EXPECT_EQ(next, mesh.size());
    // BundledMap lists no groups, so edits to the bundled map do not break this test. Its order
    // and its vertices are still checked above.
    if (!GetParam().groups.empty()) {
        std::vector<std::pair<std::string, std::size_t>> groups;
        for (const ObjGroup& g : obj.groups) {
            groups.push_back({g.name, g.vertex_count});
        }
        EXPECT_EQ(groups, GetParam().groups);
    }
    EXPECT_TRUE(obj.mtllib.empty());
    EXPECT_TRUE(obj.usemtl.empty());
}

// Box has 36 vertices: four walls of two triangles give 24, and the floor and ceiling, two
// triangles each, give 12. The lambda turns the case name into part of the test name, so names
// must be made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Maps, ObjExport,
    testing::Values(
        ObjCase{"Box",
                "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n",
                {{"sector_1", 36}}},
        // Sector 1 owns both steps at the portal (30 wall and 12 flat
        // vertices), sector 2 none; sector 3 has no walls and no group. The
        // numbers need every digit to read back as the same floats.
        ObjCase{"PortalsWithSteps",
                "[SECTOR]\n"
                "1 0 4 0.1 3.3333333\n"
                "2 4 4 0.6 2.5\n"
                "3 0 0 0 1\n"
                "[WALL]\n"
                "0 0 4.1 0 0\n"
                "4.1 0 4.1 4 0\n"
                "4.1 4 1e-7 4 2\n"
                "1e-7 4 0 0 0\n"
                "1e-7 4 4.1 4 1\n"
                "4.1 4 4.1 6.123457 0\n"
                "4.1 6.123457 -1234.5678 6.123457 0\n"
                "-1234.5678 6.123457 1e-7 4 0\n",
                {{"sector_1", 42}, {"sector_2", 30}}},
        ObjCase{"BundledMap", "", {}}),
    [](const testing::TestParamInfo<ObjCase>& info) { return info.param.name; });

// Two separate triangular sectors make two groups, so the test can tell a material named for each
// group from one named once for the whole file.
TEST(ObjMaterial, TheObjUsesTheMaterialTheMtlDefines) {
    MapState map{};
    ASSERT_NO_FATAL_FAILURE(
        loadMapText("[SECTOR]\n1 0 3 0 3\n2 3 3 0 3\n[WALL]\n0 0 2 0 0\n2 0 0 2 0\n0 2 0 0 0\n"
                    "5 0 7 0 0\n7 0 5 2 0\n5 2 5 0 0\n",
                    map));
    std::ostringstream obj_text;
    write_obj(obj_text, map, "level.mtl");
    const ObjFile obj = parseObj(obj_text.str());
    EXPECT_EQ(obj.mtllib, std::vector<std::string>{"level.mtl"});
    ASSERT_EQ(obj.groups.size(), 2u);
    ASSERT_EQ(obj.usemtl.size(), 2u) << "every group names its material";

    std::ostringstream mtl;
    write_mtl(mtl, "../sources/textures/brks_y.png");
    std::map<std::string, std::string> statements;
    std::istringstream lines(mtl.str());
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') {
            // Splits at the first space, so a path may itself contain spaces. If a keyword occurs
            // twice, the last one is kept.
            const std::size_t space = line.find(' ');
            statements[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    EXPECT_EQ(statements["newmtl"], obj.usemtl[0]);
    EXPECT_EQ(obj.usemtl[1], obj.usemtl[0]);
    // Looking up a statement that was never written gives an empty string, which fails this
    // comparison and the next without a separate check.
    EXPECT_EQ(statements["map_Kd"], "../sources/textures/brks_y.png");
    EXPECT_EQ(statements["Kd"], "1 1 1");
}

// ---- SVG ----

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text; // its own character data, decoded
    // Indices into the flat list that XmlReader fills, in document order. Pointers would dangle
    // when that list grows during the read.
    std::vector<std::size_t> children;
};

// Enough of XML to tell a well-formed document: one root, nested and closed
// tags, quoted and unique attributes, only the five named entities and
// character references, no markup characters loose in text.
class XmlReader {
  public:
    explicit XmlReader(const std::string& text) : s_(text) {}

    // Walks the text once, with the indices of the unclosed elements on a stack. Elements are
    // appended as their start tags are met, so the root is at index 0 and parents come before
    // their children. On failure the elements read so far stay in the list.
    bool read(std::vector<Element>& elements, std::string& error) {
        if (s_.compare(0, 5, "<?xml") == 0) {
            pos_ = s_.find("?>");
            if (pos_ == std::string::npos) {
                return fail("unclosed declaration", error);
            }
            pos_ += 2;
        }
        std::vector<std::size_t> open;
        std::size_t roots = 0;
        while (pos_ < s_.size()) {
            if (s_[pos_] != '<') {
                // Without a further '<' the text runs to the end of the document. The min turns
                // npos into that end.
                const std::size_t end = std::min(s_.find('<', pos_), s_.size());
                std::string decoded;
                if (!decode(s_.substr(pos_, end - pos_), decoded, error)) {
                    return false;
                }
                // Whitespace before and after the root is allowed. Text inside an element goes to
                // the innermost open one, even when it is split by children.
                if (open.empty() && decoded.find_first_not_of(" \t\r\n") != std::string::npos) {
                    return fail("text outside the root", error);
                }
                if (!open.empty()) {
                    elements[open.back()].text += decoded;
                }
                pos_ = end;
            } else if (s_.compare(pos_, 2, "</") == 0) {
                const std::size_t end = s_.find('>', pos_);
                // The order of the tests matters: open.back() may be used only once the stack is
                // known not to be empty. A name that differs from the innermost open element means
                // the tags overlap.
                if (end == std::string::npos || open.empty() ||
                    s_.substr(pos_ + 2, end - pos_ - 2) != elements[open.back()].name) {
                    return fail("a closing tag that closes nothing open", error);
                }
                open.pop_back();
                pos_ = end + 1;
            } else {
                Element e;
                bool closed = false;
                if (!startTag(e, closed, error)) {
                    return false;
                }
                // roots goes up only while nothing is open, so nested elements are not counted.
                if (open.empty() && ++roots > 1) {
                    return fail("a second root", error);
                }
                elements.push_back(e);
                if (!open.empty()) {
                    elements[open.back()].children.push_back(elements.size() - 1);
                }
                // A "<.../>" element has no closing tag to take it off the stack, so it is never
                // put there.
                if (!closed) {
                    open.push_back(elements.size() - 1);
                }
            }
        }
        // roots is 0 for an empty document, which is refused here along with one that ends inside
        // an element.
        if (!open.empty() || roots != 1) {
            return fail("unclosed elements or no root", error);
        }
        return true;
    }

  private:
    // Returns false so that a caller can report and leave in one statement. The position is where
    // reading stood, which for bad text is the start of that run of text.
    bool fail(const std::string& why, std::string& error) const {
        error = why + " at byte " + std::to_string(pos_);
        return false;
    }

    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // are where char is signed.
    static bool nameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
    }

    // Returns an empty string and stays in place when no name starts here. Both callers treat that
    // as an error.
    std::string name() {
        const std::size_t begin = pos_;
        while (pos_ < s_.size() && nameChar(s_[pos_])) {
            ++pos_;
        }
        return s_.substr(begin, pos_ - begin);
    }

    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) {
            ++pos_;
        }
    }

    // Expects pos_ at the '<' and on success leaves it just after the '>'. closed is written only
    // for "/>", so the caller has to start it as false.
    bool startTag(Element& e, bool& closed, std::string& error) {
        ++pos_;
        e.name = name();
        // Comments, CDATA sections and doctypes end up here too, because '!' is not a name
        // character. An export that starts to write them would need support in this reader.
        if (e.name.empty()) {
            return fail("a tag without a name", error);
        }
        while (true) {
            const std::size_t before = pos_;
            skipSpace();
            if (s_.compare(pos_, 2, "/>") == 0) {
                pos_ += 2;
                closed = true;
                return true;
            }
            if (pos_ < s_.size() && s_[pos_] == '>') {
                ++pos_;
                return true;
            }
            const std::string attribute = name();
            // The length is tested before the two characters after the name are looked at. No
            // space is accepted around the '='.
            if (attribute.empty() || pos_ == before || pos_ + 1 >= s_.size() || s_[pos_] != '=' ||
                (s_[pos_ + 1] != '"' && s_[pos_ + 1] != '\'')) {
                return fail("a bad attribute in <" + e.name + ">", error);
            }
            const char quote = s_[pos_ + 1];
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            const std::size_t end = s_.find(quote, pos_ + 2);
            if (end == std::string::npos) {
                return fail("an unclosed attribute value", error);
            }
            const std::string raw = s_.substr(pos_ + 2, end - pos_ - 2);
            std::string value;
            if (raw.find('<') != std::string::npos || !decode(raw, value, error)) {
                return fail("a bad attribute value in <" + e.name + ">", error);
            }
            // emplace leaves an existing entry alone and reports false, which is how a repeated
            // attribute is noticed.
            if (!e.attributes.emplace(attribute, value).second) {
                return fail("attribute " + attribute + " twice in <" + e.name + ">", error);
            }
            pos_ = end + 1;
        }
    }

    // Appends to out, replacing each entity by its character. In "a &lt; b" the '&' is at 2 and
    // the ';' at 5, so the entity is "lt"; i is set to 5 and the loop moves on to the space. An
    // '&' with no ';' after it gives an empty entity and fails.
    bool decode(const std::string& raw, std::string& out, std::string& error) const {
        static const std::map<std::string, std::string> NAMED = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const std::size_t end = raw.find(';', i);
            const std::string entity =
                end == std::string::npos ? "" : raw.substr(i + 1, end - i - 1);
            if (NAMED.count(entity) > 0) {
                out += NAMED.at(entity);
            } else if (entity.size() > 1 && entity[0] == '#') {
                out += "?"; // a character reference; none is expected here
            } else {
                return fail("a bare & or an unknown entity", error);
            }
            i = end;
        }
        return true;
    }

    // A reference, not a copy: the text must outlive the reader.
    const std::string& s_;
    std::size_t pos_ = 0;
};

// Compares whole words of the class list, so "placed" does not match an element of class
// "unplaced".
bool hasClass(const Element& e, const std::string& name) {
    const auto found = e.attributes.find("class");
    if (found == e.attributes.end()) {
        return false;
    }
    std::istringstream words(found->second);
    std::string word;
    while (words >> word) {
        if (word == name) {
            return true;
        }
    }
    return false;
}

// A missing attribute gives NAN, for which the comparisons in the tests are false, so they fail
// rather than pass on a made-up zero.
double number(const Element& e, const std::string& attribute) {
    const auto found = e.attributes.find(attribute);
    return found == e.attributes.end() ? NAN : std::atof(found->second.c_str());
}

// Two boxes side by side along map y joined by a portal, a wall no sector
// uses, and diagnostics of every kind of placement.
class Plan : public testing::Test {
  protected:
    void SetUp() override {
        // Walls 0 to 3 bound sector 1 and walls 4 to 7 bound sector 2. Walls 2 and 4 are the same
        // edge in opposite directions, each naming the other sector as its portal. Wall 8 belongs
        // to neither.
        const Wall walls[] = {{{0, 0}, {4, 0}, 0}, {{4, 0}, {4, 4}, 0}, {{4, 4}, {0, 4}, 2},
                              {{0, 4}, {0, 0}, 0}, {{0, 4}, {4, 4}, 1}, {{4, 4}, {4, 8}, 0},
                              {{4, 8}, {0, 8}, 0}, {{0, 8}, {0, 4}, 0}, {{9, 9}, {10, 9}, 0}};
        for (const Wall& w : walls) {
            const std::size_t slot = check.map.walls.count++;
            check.map.walls.items[slot] = w;
            check.wall_line[slot] = static_cast<long>(20 + slot);
        }
        // The count includes slot 0, which no sector uses, so two sectors make it 3. Walls do
        // start at slot 0.
        check.map.sectors.count = 3;
        check.map.sectors.items[1] = {1, 0.0f, 3.0f, 0, 4};
        check.map.sectors.items[2] = {2, 0.5f, 2.5f, 4, 4};
        check.sector_line[1] = 2;
        check.sector_line[2] = 3;
    }

    // Left at the defaults, the diagnostic has no place on the map. The order of the calls decides
    // the numbers of the marks.
    void diagnose(Severity severity, long line, const std::string& text, bool placed = false,
                  glm::vec2 where = {0, 0}) {
        check.diagnostics.push_back({severity, line, text, placed, where});
    }

    // The document, read back; fails the test when it is not well-formed.
    std::vector<Element> render() {
        // The raw text is kept in svg for tests that look at escaping or at exact output, and is
        // replaced at every call.
        std::ostringstream out;
        write_svg(out, check);
        svg = out.str();
        std::vector<Element> elements;
        std::string error;
        EXPECT_TRUE(XmlReader(svg).read(elements, error)) << error;
        return elements;
    }

    // The pointers lead into the caller's list, so that list has to be kept in a variable for as
    // long as they are used.
    static std::vector<const Element*> withClass(const std::vector<Element>& elements,
                                                 const std::string& name) {
        std::vector<const Element*> found;
        for (const Element& e : elements) {
            if (hasClass(e, name)) {
                found.push_back(&e);
            }
        }
        return found;
    }

    // Looks at direct children only and returns the first match, or null, which callers check
    // before using it.
    static const Element* child(const std::vector<Element>& elements, const Element& parent,
                                const std::string& name) {
        for (std::size_t i : parent.children) {
            if (elements[i].name == name) {
                return &elements[i];
            }
        }
        return nullptr;
    }

    MapCheck check;
    std::string svg;
};

TEST_F(Plan, DrawsEverySectorByItsSlotWithMapYDownThePage) {
    const std::vector<Element> elements = render();
    ASSERT_FALSE(elements.empty());
    const Element& root = elements[0];
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_GT(number(root, "width"), 0);
    EXPECT_GT(number(root, "height"), 0);
    // Equal sizes mean that one unit of the drawing is one pixel.
    EXPECT_EQ(root.attributes.at("viewBox"),
              "0 0 " + root.attributes.at("width") + " " + root.attributes.at("height"));

    const std::vector<const Element*> sectors = withClass(elements, "sector");
    ASSERT_EQ(sectors.size(), 2u);
    std::map<std::string, std::pair<double, double>> extent_y; // id: lowest and highest y
    for (const Element* sector : sectors) {
        const Element* title = child(elements, *sector, "title");
        const Element* polygon = child(elements, *sector, "polygon");
        ASSERT_TRUE(title && polygon);
        const std::string id = sector->attributes.at("id");
        // For the id "sector-1" the title has to begin with "sector 1 ". The space at the end
        // keeps slot 1 from matching slot 10.
        EXPECT_EQ(title->text.rfind("sector " + id.substr(id.find('-') + 1) + " ", 0), 0u)
            << title->text;
        std::istringstream points(polygon->attributes.at("points"));
        double x = 0, y = 0, low = INFINITY, high = -INFINITY;
        char comma = 0;
        int corners = 0;
        while (points >> x >> comma >> y) {
            low = std::min(low, y), high = std::max(high, y), ++corners;
        }
        // The outline must not repeat its first corner at the end, which would make five.
        EXPECT_EQ(corners, 4) << id;
        extent_y[id] = {low, high};
    }
    // Checked before the lookups below, because operator[] would quietly add a missing id.
    ASSERT_EQ(extent_y.count("sector-1") + extent_y.count("sector-2"), 2u);
    EXPECT_DOUBLE_EQ(extent_y["sector-1"].second, extent_y["sector-2"].first)
        << "sector 2 lies further along map y: below sector 1";
    EXPECT_LT(extent_y["sector-1"].first, extent_y["sector-1"].second);

    // The slot numbers are written on the plan.
    std::vector<std::string> slots;
    for (const Element* slot : withClass(elements, "slot")) {
        for (std::size_t i : slot->children) {
            slots.push_back(elements[i].text);
        }
    }
    // Each number is drawn twice, as a halo and as the ink over it.
    EXPECT_EQ(std::count(slots.begin(), slots.end(), "1"), 2);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), "2"), 2);
    EXPECT_EQ(withClass(elements, "stray").size(), 1u);
    // The portal and its twin share one dashed line.
    EXPECT_EQ(withClass(elements, "portal").size(), 1u);
    // Nine walls, less the two of the portal and the stray one, leave six.
    EXPECT_EQ(withClass(elements, "solid").size(), 6u);
}

TEST_F(Plan, WritesEachSectorsFloorAndCeilingWhereTheyFit) {
    // Renders afresh at each call, so the second use sees the added sector and svg then holds that
    // later document.
    const auto heights = [&] {
        std::vector<std::string> texts;
        const std::vector<Element> elements = render();
        for (const Element* group : withClass(elements, "heights")) {
            for (std::size_t i : group->children) {
                texts.push_back(elements[i].text);
            }
        }
        return texts;
    };
    const std::vector<std::string> both = {"floor 0", "ceiling 3", "floor 0.5", "ceiling 2.5"};
    EXPECT_EQ(heights(), both);

    // A sector a fifth of a unit wide: its slot number, but no room for its heights.
    const std::size_t first = check.map.walls.count;
    for (const Wall& w : {Wall{{6, 0}, {6.2f, 0}, 0}, Wall{{6.2f, 0}, {6.2f, 0.2f}, 0},
                          Wall{{6.2f, 0.2f}, {6, 0.2f}, 0}, Wall{{6, 0.2f}, {6, 0}, 0}}) {
        check.map.walls.items[check.map.walls.count++] = w;
    }
    // The count was 3, so the sector lands in slot 3, the number it carries.
    check.map.sectors.items[check.map.sectors.count++] = {3, -1.0f, 1.0f, first, 4};
    EXPECT_EQ(heights(), both);
    EXPECT_NE(svg.find(">3</text>"), std::string::npos);
}

TEST_F(Plan, TheStartNeverCoversASectorsLabels) {
    // One sector whose middle is half a unit (32 pixels) above the start:
    // its number clears the start's ring, and its heights under it would not.
    check = MapCheck{};
    for (const Wall& w : {Wall{{0, -2}, {2, -2}, 0}, Wall{{2, -2}, {2, 3}, 0},
                          Wall{{2, 3}, {0, 3}, 0}, Wall{{0, 3}, {0, -2}, 0}}) {
        check.map.walls.items[check.map.walls.count++] = w;
    }
    check.map.sectors.count = 2;
    check.map.sectors.items[1] = {1, 0.25f, 3.5f, 0, 4};
    const std::vector<Element> elements = render();
    const Element* start = nullptr;
    for (const Element& e : elements) {
        if (e.name == "g" && e.attributes.count("id") && e.attributes.at("id") == "start") {
            start = child(elements, e, "polygon");
        }
    }
    ASSERT_NE(start, nullptr);
    // The arrow's tip and its base's corners: the start point is at the tip's x, 7 below it.
    std::istringstream tip(start->attributes.at("points"));
    double sx = 0, sy = 0;
    char comma = 0;
    tip >> sx >> comma >> sy;
    sy += 7;
    int labels = 0;
    for (const std::string group : {"slot", "heights"}) {
        for (const Element* g : withClass(elements, group)) {
            for (std::size_t i : g->children) {
                const Element& text = elements[i];
                const double x = number(text, "x"), y = number(text, "y");
                // Takes a character as 7 pixels wide and the text as centred on x: "floor 0.25"
                // has ten characters and reaches 35 pixels to either side.
                const double half = 3.5 * static_cast<double>(text.text.size());
                // The text's box against the ring (radius 12) round the start.
                const double nx = std::clamp(sx, x - half, x + half);
                const double ny = std::clamp(sy, y - 11, y + 2);
                EXPECT_GE(std::hypot(nx - sx, ny - sy), 12.0) << text.text;
                ++labels;
            }
        }
    }
    EXPECT_EQ(labels, 4); // the number twice (its halo and its ink), the floor, the ceiling
}

TEST_F(Plan, MarksEveryDiagnosticWithItsNumberAndEscapedText) {
    diagnose(Severity::Error, 3, "sector error", true, {2, 6});
    diagnose(Severity::Warning, 23, "first at the corner", true, {4, 4});
    diagnose(Severity::Warning, 25, "second at the same corner", true, {4, 4});
    // Has no place, and holds markup characters, a control character XML does not allow and two
    // bytes that are not UTF-8. Each of those three bytes is expected back as one U+FFFD. The
    // spaces after the escapes also end them, since a hex escape would swallow the 'e' of "end".
    diagnose(Severity::Warning, 7, "a <bad> & \"quoted\" 'line'\x01 \xff\xfe end");
    const std::vector<Element> elements = render();

    const std::vector<const Element*> marks = withClass(elements, "problem");
    ASSERT_EQ(marks.size(), 4u);
    // Keyed by id so that the test does not depend on the order in which the marks are drawn.
    std::map<std::string, const Element*> by_id;
    for (const Element* mark : marks) {
        by_id[mark->attributes.at("id")] = mark;
    }
    const std::string texts[] = {
        "1. line 3: error: sector error", "2. line 23: warning: first at the corner",
        "3. line 25: warning: second at the same corner",
        "4. line 7: warning: a <bad> & \"quoted\" 'line'\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD end"};
    std::vector<std::pair<double, double>> centres;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string id = "problem-" + std::to_string(i + 1);
        // Fatal, because by_id[id] would add a null pointer for a missing mark and the next line
        // would follow it.
        ASSERT_EQ(by_id.count(id), 1u) << id;
        const Element& mark = *by_id[id];
        EXPECT_TRUE(hasClass(mark, i < 3 ? "placed" : "unplaced")) << id;
        EXPECT_TRUE(hasClass(mark, i == 0 ? "error" : "warning")) << id;
        const Element* title = child(elements, mark, "title");
        ASSERT_NE(title, nullptr) << id;
        EXPECT_EQ(title->text, texts[i]);
        const Element* circle = child(elements, mark, "circle");
        const Element* label = child(elements, mark, "text");
        ASSERT_TRUE(circle && label) << id;
        EXPECT_EQ(label->text, std::to_string(i + 1));
        centres.push_back({number(*circle, "cx"), number(*circle, "cy")});
    }
    // Searched in the raw text, since the reader has already decoded the titles compared above.
    EXPECT_NE(svg.find("a &lt;bad&gt; &amp; &quot;quoted&quot;"), std::string::npos);
    // Two marks at one point do not cover each other.
    EXPECT_GE(
        std::hypot(centres[1].first - centres[2].first, centres[1].second - centres[2].second),
        17.0);
    // The error is in sector 2, below the corner the warnings are at.
    EXPECT_GT(centres[0].second, centres[1].second);
}

// The checker's tables keep what the file said, references out of the
// tables and numbers that are no numbers included.
TEST_F(Plan, DrawsWhatFitsOfTablesThatReachOutside) {
    check.map.sectors.count = SECTOR_CAPACITY + 3;
    // Adding this wall count to the first wall wraps round to WALL_CAPACITY - 3, which looks like
    // a valid end. A bounds check on the sum alone would let the range through.
    check.map.sectors.items[2].first_wall = WALL_CAPACITY - 2;
    check.map.sectors.items[2].wall_count = static_cast<std::size_t>(-1);
    check.map.sectors.items[3] = {3, NAN, INFINITY, 0, 3};
    check.map.walls.items[1].start.x = NAN;
    check.map.walls.items[2].portal = 99;
    check.map.walls.items[3].portal = -4;
    check.map.walls.count = WALL_CAPACITY + 10;
    // Marked as placed, but NAN gives no point to draw at, so this is the one mark expected among
    // the unplaced. The next one is far away but finite.
    diagnose(Severity::Error, 4, "no place", true, {NAN, 1});
    diagnose(Severity::Warning, 5, "far away", true, {1e30f, -1e30f});
    const std::vector<Element> elements = render();
    // Together with the well-formedness check in render, this shows that no bad number reached the
    // drawing. The search for inf includes the closing quote, so it concerns attribute values and
    // not visible text.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf\""), std::string::npos);
    EXPECT_EQ(withClass(elements, "problem").size(), 2u);
    EXPECT_EQ(withClass(elements, "unplaced").size(), 1u);
}

} // namespace
