/*
 * Runs the Shader constructor on files that are good, missing, broken or not files at all, and
 * checks what it prints and what GL then holds. Each test writes its sources to scratch files,
 * catches the output while the program is built, and asks GL for the attached sources and the link
 * status. Most tests keep only programId and let the Shader go at once, so they need the program
 * and its attached stages to outlive the object. The last test keeps its Shader, to set uniforms
 * and read them back.
 */
#include "gl/shader.h"

#include "gl_context.h"

#include <filesystem>
#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The text begins right after the bracket because #version must come before anything else but
// blanks and comments. The setters test looks up mvp by name.
const char* const goodVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 texcoord;
uniform mat4 mvp;
out vec2 uv;
void main() { gl_Position = mvp * vec4(position, 1.0); uv = texcoord; }
)";

// The input uv has to match the vertex stage's output in name and type, or the pair would not
// link.
const char* const goodFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D textureimg;
out vec4 colour;
void main() { colour = texture(textureimg, uv); }
)";

// Only the start of the message: the stream's description follows on the same line, and its
// wording is left open.
const std::string readFailure = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
// Begins and ends with a newline, so a search for it matches only the whole separator line, and
// the text after it starts a new message.
const std::string dashes = "\n -- --------------------------------------------------- -- \n";

// The sources GL holds for the program's two stages, vertex first.
std::vector<std::string> attachedSources(unsigned int program) {
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, shaders);
    std::vector<std::string> sources;
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        // Longer sources would be cut to 4095 characters and the terminator, so this helper suits
        // the short shaders; the test with megabytes compares lengths instead.
        char source[4096] = "";
        glGetShaderSource(shaders[i], sizeof source, nullptr, source);
        // GL promises no order for attached shaders. If the fragment stage comes first, the vertex
        // stage is put in front of it, so callers can compare with a fixed pair.
        sources.insert(type == GL_VERTEX_SHADER ? sources.begin() : sources.end(), source);
    }
    return sources;
}

bool linked(unsigned int program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status != 0;
}

TEST(Shader, GoodPairLinksSilently) {
    const std::string vertex = scratchFile("good.vert", goodVertex);
    const std::string fragment = scratchFile("good.frag", goodFragment);
    unsigned int program = 0;
    const std::string out =
        printedBy([&] { program = Shader(vertex.c_str(), fragment.c_str()).programId; });
    EXPECT_EQ(out, "");
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(linked(program));
    // Compares the whole text, so a lost last line or a changed newline would show.
    EXPECT_EQ(attachedSources(program), (std::vector<std::string>{goodVertex, goodFragment}));
}

// Tells which of the two files is written; the other gets a path that can't be opened.
struct MissingCase {
    const char* name;
    bool vertexExists;
    bool fragmentExists;
};

class MissingFile : public testing::TestWithParam<MissingCase> {};

// Either file missing: one read message, and both stages are built from empty
// sources even when the other file was readable.
TEST_P(MissingFile, ReportsTheReadAndBuildsFromEmptySources) {
    const MissingCase& c = GetParam();
    const std::string vertex =
        c.vertexExists ? scratchFile("present.vert", goodVertex) : "/nonexistent/shader.vert";
    const std::string fragment =
        c.fragmentExists ? scratchFile("present.frag", goodFragment) : "/nonexistent/shader.frag";
    unsigned int program = 0;
    const std::string out =
        printedBy([&] { program = Shader(vertex.c_str(), fragment.c_str()).programId; });

    // rfind with position 0 only looks at the start, so this asks whether the output begins with
    // the prefix.
    ASSERT_EQ(out.rfind(readFailure, 0), 0u) << out;
    const std::size_t lineEnd = out.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_GT(lineEnd, readFailure.size()) << "the stream's own description follows the prefix";
    // The first message stands at 0, so a search from 1 finds only a second one.
    EXPECT_EQ(out.find(readFailure, 1), std::string::npos) << "only one read message";
    // The readable file's text must not reach GL either: a half-read pair counts as no pair.
    EXPECT_EQ(attachedSources(program), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(linked(program));
    // Whatever GL says about empty sources comes after, in stage order.
    const std::size_t vertexReport = out.find("of type: VERTEX\n");
    // A compile report is optional in this test, and only its place before the link report is
    // checked. The link report itself is required.
    const std::size_t fragmentReport = out.find("of type: FRAGMENT\n");
    const std::size_t programReport = out.find("ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n");
    EXPECT_NE(programReport, std::string::npos) << out;
    if (vertexReport != std::string::npos) {
        EXPECT_LT(vertexReport, programReport);
    }
    if (fragmentReport != std::string::npos) {
        EXPECT_LT(fragmentReport, programReport);
    }
}

// Three of the four combinations; both files present is the case of GoodPairLinksSilently.
INSTANTIATE_TEST_SUITE_P(Shader, MissingFile,
                         testing::Values(MissingCase{"vertex", false, true},
                                         MissingCase{"fragment", true, false},
                                         MissingCase{"both", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shader, CompileErrorPrintsTheStageLogAndDashes) {
    const std::string vertex =
        scratchFile("broken.vert", "#version 330 core\nvoid main() { oops }\n");
    const std::string fragment = scratchFile("fine.frag", goodFragment);
    unsigned int program = 0;
    const std::string out =
        printedBy([&] { program = Shader(vertex.c_str(), fragment.c_str()).programId; });

    // With the newline the head is a full line, so whatever stands between it and the dashes is
    // the log.
    const std::string head = "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n";
    ASSERT_EQ(out.rfind(head, 0), 0u) << out;
    const std::size_t end = out.find(dashes);
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_GT(end, head.size()) << "GL's log stands between the head and the dashes";
    // The fragment source is good, so one broken stage must not cause a report on the other.
    EXPECT_EQ(out.find("of type: FRAGMENT"), std::string::npos);
    // The broken stage leaves the program unlinked, and that is reported too.
    EXPECT_EQ(
        out.substr(end + dashes.size()).rfind("ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n", 0),
        0u)
        << out;
    // The size is tested first because the subtraction would wrap round on output shorter than the
    // dashes.
    EXPECT_TRUE(out.size() >= dashes.size() &&
                out.compare(out.size() - dashes.size(), dashes.size(), dashes) == 0);
    EXPECT_FALSE(linked(program));
}

// Several megabytes: lines of comment after a good vertex stage, or bytes of
// no language at all (never NUL, so all of them reach the compiler).
std::string hugeComment() {
    // Starts from a shader that compiles and ends in a newline, so each added line is a comment of
    // its own and the program must still link without a message.
    std::string text = goodVertex;
    // The limit is 4 * 1048576 = 4194304 bytes. Whole lines are added, so the text ends at or a
    // little past it and never inside a comment.
    while (text.size() < 4u << 20) {
        text += "// a line of comment to make the file long, and longer, and longer\n";
    }
    return text;
}

std::string hugeGarbage() {
    std::string text(4u << 20, ' ');
    // The fixed start value makes the garbage the same on every run.
    unsigned int state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        // The remainder is 0 to 254, so the byte is 1 to 255: a value of 254 gives 255, and 255
        // wraps to 1.
        c = static_cast<char>(1 + (state >> 16) % 255);
    }
    return text;
}

// What the constructor printed, one entry a message: the read failure's prefix,
// or the first line of a compile or link report. Each report must end in the
// dashes, with at most the 1023 characters GL's log fits between.
std::vector<std::string> messages(const std::string& out) {
    // Walks the output with one position, at, which stands at the start of a message on each pass.
    // The tests can then compare kinds and order without depending on the wording of the driver's
    // log.
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t lineEnd = out.find('\n', at);
        const std::string line = out.substr(at, lineEnd - at);
        if (line.rfind(readFailure, 0) == 0) {
            // Only the prefix goes into the list, since the description may differ between
            // systems; that there is one is checked here.
            EXPECT_GT(line.size(), readFailure.size()) << "the stream's description follows";
            found.push_back(readFailure);
            at = lineEnd + 1;
            continue;
        }
        found.push_back(line);
        // A log can run over several lines, so the end of a report is found by its dashes and not
        // by a newline.
        const std::size_t end = out.find(dashes, lineEnd);
        if (end == std::string::npos) {
            ADD_FAILURE() << "no dashes after " << line << " in\n" << out;
            // Without dashes there is no telling where the next message starts. The head already
            // found stays in the list.
            break;
        }
        // The log begins one character after the head's newline and ends where the dashes begin.
        EXPECT_LE(end - (lineEnd + 1), 1023u) << line;
        at = end + dashes.size();
    }
    return found;
}

// No newline at the end, unlike the head in the test above, because messages() cuts each line
// before it.
const std::string vertexError = "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX";
const std::string fragmentError = "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT";
const std::string linkError = "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM";

// Which path is no file: a folder, a FIFO with no writer, a link to /dev/zero.
enum class NotAFile { None, VertexFolder, FragmentFolder, VertexFifo, FragmentZero };

// The texts are std::string and not const char* so that one can hold a NUL. An empty printed list
// means the pair must link in silence.
struct HostileCase {
    const char* name;
    std::string vertex; // the files' texts
    std::string fragment;
    // When this is not None, the text of that stage's file is not used: the file is replaced
    // before the constructor runs.
    NotAFile special;
    std::vector<std::string> printed;
};

// None of these stops the constructor: it prints the program's own messages and
// returns a program object. A folder opens but cannot be read: like a missing
// file it gives the read message, and both stages are built from empty
// sources, which GL refuses to compile. A FIFO or a device is never read:
// it would block, or stream without end.
TEST(Shader, HostileFilesGiveTheProgramsMessages) {
    // The garbage with a NUL is built with its length, 12, because a plain literal would end at
    // the NUL after 8 bytes and the rest would never reach the file.
    const std::vector<HostileCase> cases = {
        {"empty vertex file", "", goodFragment, NotAFile::None, {vertexError, linkError}},
        {"both files empty", "", "", NotAFile::None, {vertexError, fragmentError, linkError}},
        {"garbage vertex, cut by a NUL",
         std::string("\x89PNG\r\n\x1a\n\0\xff{;", 12),
         goodFragment,
         NotAFile::None,
         {vertexError, linkError}},
        {"garbage fragment",
         goodVertex,
         "\xff\xfe\x01 }{ #### ;;; \x7f",
         NotAFile::None,
         {fragmentError, linkError}},
        {"vertex is a folder",
         "",
         goodFragment,
         NotAFile::VertexFolder,
         {readFailure, vertexError, fragmentError, linkError}},
        {"fragment is a folder",
         goodVertex,
         "",
         NotAFile::FragmentFolder,
         {readFailure, vertexError, fragmentError, linkError}},
        {"vertex is a FIFO with no writer",
         "",
         goodFragment,
         NotAFile::VertexFifo,
         {readFailure, vertexError, fragmentError, linkError}},
        {"fragment is a link to /dev/zero",
         goodVertex,
         "",
         NotAFile::FragmentZero,
         {readFailure, vertexError, fragmentError, linkError}},
        {"megabytes of comment", hugeComment(), goodFragment, NotAFile::None, {}},
        {"megabytes of garbage",
         goodVertex,
         hugeGarbage(),
         NotAFile::None,
         {fragmentError, linkError}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written afresh under the same names in each round, which is why the loop
        // has to remove them again.
        const std::string vertex = scratchFile("hostile.vert", c.vertex);
        const std::string fragment = scratchFile("hostile.frag", c.fragment);
        if (c.special != NotAFile::None) {
            const bool ofVertex =
                c.special == NotAFile::VertexFolder || c.special == NotAFile::VertexFifo;
            const std::string& path = ofVertex ? vertex : fragment;
            // The plain file must go first: a FIFO, link or folder can't be made under a name that
            // is taken.
            std::filesystem::remove(path);
            if (c.special == NotAFile::VertexFifo) {
                // Mode 0600 lets the owner read and write, so opening is not refused for lack of
                // rights and the case tests the file's kind.
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            } else if (c.special == NotAFile::FragmentZero) {
                std::filesystem::create_symlink("/dev/zero", path);
            } else {
                std::filesystem::create_directory(path);
            }
        }
        unsigned int program = 0;
        const std::string out =
            printedBy([&] { program = Shader(vertex.c_str(), fragment.c_str()).programId; });
        // Removed before the checks, so a failed assertion leaves nothing behind. A FIFO or link
        // that stayed could block or divert the next round's write. For a link, remove deletes the
        // link and not /dev/zero.
        std::filesystem::remove(vertex);
        std::filesystem::remove(fragment);

        // Compares the order as well as the kinds. The output shown on failure is cut to 2000
        // characters.
        EXPECT_EQ(messages(out), c.printed) << out.substr(0, 2000);
        EXPECT_TRUE(glIsProgram(program));
        // The two go together in every case: no message means linked, any message means not
        // linked.
        EXPECT_EQ(linked(program), c.printed.empty());
        // The whole file reached GL, or nothing did after a read failure.
        const bool read = c.printed.empty() || c.printed[0] != readFailure;
        GLuint shaders[2] = {0, 0};
        GLsizei count = 0;
        glGetAttachedShaders(program, 2, &count, shaders);
        // The loop below visits both array entries, so both must be real shader names.
        ASSERT_EQ(count, 2);
        for (GLuint shader : shaders) {
            GLint type = 0;
            GLint length = 0;
            glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
            const std::string& text = type == GL_VERTEX_SHADER ? c.vertex : c.fragment;
            // Going through c_str() cuts the text at its first NUL, as the expected source is. The
            // 12-byte garbage counts as 8, and GL must report 9 because its length includes the
            // terminator. After a read failure the expected length is 1.
            const std::size_t sent = read ? std::string(text.c_str()).size() : 0;
            EXPECT_EQ(static_cast<std::size_t>(length), sent + 1)
                << (type == GL_VERTEX_SHADER ? "vertex" : "fragment");
        }
    }
}

TEST(Shader, SettersReachTheProgramAndIgnoreUnknownNames) {
    // The temporary strings live until the end of this declaration, so both pointers are valid
    // throughout the constructor.
    Shader shader(scratchFile("set.vert", goodVertex).c_str(),
                  scratchFile("set.frag", goodFragment).c_str());
    // glUniform calls write to the program in use, so the program is made active before any setter
    // runs.
    shader.activate();
    glm::mat4 m(0.0f);
    // Sixteen different values, so a transposed upload shows: entry 1 must be 2, where a
    // transposed matrix would have 5.
    for (int i = 0; i < 16; ++i) {
        glm::value_ptr(m)[i] = static_cast<float>(i + 1);
    }
    const std::string out = printedBy([&] {
        shader.setUniformMat4("mvp", m);
        shader.setUniformInt("textureimg", 3);
        // A name the program lacks has location -1, which GL ignores without an error. The setters
        // must not print anything about it either.
        shader.setUniformInt("absent", 1);
        shader.setUniformMat4("absent", m);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    float uploaded[16] = {};
    glGetUniformfv(shader.programId, glGetUniformLocation(shader.programId, "mvp"), uploaded);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(uploaded[i], static_cast<float>(i + 1))
            << "column-major, untransposed, entry " << i;
    }
    // A sampler holds the number of a texture unit, which is 0 after linking, so reading 3 proves
    // the setter wrote it.
    GLint unit = -1;
    glGetUniformiv(shader.programId, glGetUniformLocation(shader.programId, "textureimg"), &unit);
    EXPECT_EQ(unit, 3);
}

} // namespace
