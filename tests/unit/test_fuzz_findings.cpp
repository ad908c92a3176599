// Inputs the fuzz targets found, each kept as the case that shows its fault.
// Every image goes through both ways in, the file and the bytes in memory;
// a document's finding is kept as the document it came to.
#include "document/clipboard.h"
#include "document/transform.h"
#include "document_support.h"
#include "files/image.h"
#include "scratch_file.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int MAX_SIZE = 1024;

class DecodeFinding : public ScratchFile {
  protected:
    bool decodeFile(const Bytes& bytes, Image& image) {
        write(std::string(bytes.begin(), bytes.end()));
        return decodeImage(path.c_str(), MAX_SIZE, image);
    }
};

struct Input {
    const char* name;
    Bytes bytes;
};

// The decoder also reads JPEG, GIF, BMP and more, and some of those readers
// write out of bounds on a few bytes; textures are PNGs, so nothing else may
// reach it.
TEST_F(DecodeFinding, RefusesEveryFileThatIsNotAPng) {
    const Input inputs[] = {
        // A Huffman table whose counts add up past the 256 symbols: the
        // decoder writes past its table while it reads the header.
        {"JPEG header, Huffman table overflowing",
         {0xff, 0xd8, 0xff, 0xc4, 0x00, 0x40, 0x00, 0x60, 0xe4}},
        {"GIF, 3 x 2",
         {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
          0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
          0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x84, 0x83, 0x05, 0x00, 0x3b}},
        {"BMP, 3 x 2",
         {0x42, 0x4d, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00,
          0x00, 0x28, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00}},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        Image fromMemory;
        EXPECT_FALSE(
            decodeImageMemory(input.bytes.data(), input.bytes.size(), MAX_SIZE, fromMemory));
        EXPECT_EQ(fromMemory.pixels, nullptr);
        Image fromFile;
        EXPECT_FALSE(decodeFile(input.bytes, fromFile));
        EXPECT_EQ(fromFile.pixels, nullptr);
    }
}

// Overwrites the stack below the caller, where the decoder's frames will lie.
[[gnu::noinline]] void fillStack(unsigned char value) {
    volatile unsigned char area[256 * 1024];
    for (std::size_t i = 0; i < sizeof area; ++i) {
        area[i] = value;
    }
}

// A 2 x 1 palette image with a palette of one entry, red, and pixels naming
// entries 0 and 200. The decoder keeps its palette in uninitialised memory and
// fills only the entries the file gives, so entry 200 came out of whatever the
// stack held: a different colour from run to run.
TEST_F(DecodeFinding, PixelsNamingEntriesPastThePaletteDecodeTheSameEachTime) {
    const Bytes png = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                       0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                       0x08, 0x03, 0x00, 0x00, 0x00, 0xc3, 0xfc, 0x8f, 0xb8, 0x00, 0x00, 0x00,
                       0x03, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x19, 0xe2, 0x09, 0x37,
                       0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60,
                       0x38, 0x01, 0x00, 0x00, 0xcb, 0x00, 0xc9, 0xfa, 0x6c, 0xb4, 0x8b, 0x00,
                       0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const auto decodeOver = [&](unsigned char stack, bool fromFile, Bytes& pixels) {
        Image image;
        fillStack(stack);
        const bool decoded = fromFile ? decodeFile(png, image)
                                      : decodeImageMemory(png.data(), png.size(), MAX_SIZE, image);
        if (decoded) {
            const std::size_t size = static_cast<std::size_t>(image.width) * image.height *
                                     static_cast<std::size_t>(image.channels);
            pixels.assign(image.pixels.get(), image.pixels.get() + size);
        }
        return decoded;
    };
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from the file" : "from memory");
        Bytes overZeros;
        Bytes overOnes;
        const bool decoded = decodeOver(0x00, fromFile, overZeros);
        EXPECT_EQ(decodeOver(0xff, fromFile, overOnes), decoded);
        EXPECT_EQ(overZeros, overOnes);
        if (decoded) {
            ASSERT_EQ(overZeros.size(), 6u);
            EXPECT_EQ(Bytes(overZeros.begin(), overZeros.begin() + 3), (Bytes{0xff, 0x00, 0x00}));
        }
    }
}

// The peak of the address space the process has reserved, in kB.
long peakReservedKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmPeak:", 0) == 0) {
            return std::strtol(line.c_str() + 7, nullptr, 10);
        }
    }
    return -1;
}

// 43 bytes: a header and an image data chunk that claims almost 2 GB. The
// decoder reserved what the chunk claims before finding the bytes missing.
TEST_F(DecodeFinding, AChunkClaimingMoreThanTheFileHoldsReservesNothing) {
    const Bytes png = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
                       0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                       0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73,
                       0x7f, 0xff, 0xf0, 0x00, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda};
    const long before = peakReservedKb();
    ASSERT_GT(before, 0);
    Image fromMemory;
    EXPECT_FALSE(decodeImageMemory(png.data(), png.size(), MAX_SIZE, fromMemory));
    Image fromFile;
    EXPECT_FALSE(decodeFile(png, fromFile));
    EXPECT_LT(peakReservedKb() - before, 1024L * 1024L);
}

// Two rooms meet along x = 0.5, the west one drawn clockwise, so their walls
// there run the same way round and pair with nothing; both have a wall
// shorter than the near distance at the same place. Each wall was taken for
// the other's near twin, run the other way: a false "nearly coincides".
TEST(DocumentFinding, AShortWallIsNoNearTwinOfItsCopyTheSameWayRound) {
    const doc::Document d = open_text("[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n"
                                      "0.5 1.5 0.5 0.508 0\n0.5 0.508 0.5 0.5 0\n"
                                      "0.5 0.5 -0.5 1 0\n-0.5 1 0.5 1.5 0\n"
                                      "0.5 0.5 1.5 1 0\n1.5 1 0.5 1.5 0\n"
                                      "0.5 1.5 0.5 0.508 0\n0.5 0.508 0.5 0.5 0\n");
    ASSERT_EQ(check_text(d), "");
    for (const doc::Problem& p : doc::find_problems(d)) {
        ADD_FAILURE() << p.line << ": " << p.text;
    }
}

// A room turned by 30 degrees and back keeps corners a float or so off the
// grid; pasted by its first corner onto the grid, a copy's other corners
// move by an offset off the grid and round apart from the corners they
// were meant to meet: the walls nearly coincided, unpaired. A corner that
// lands that near one of the map's takes it, and a paste that would still
// leave two walls nearly coinciding (copies of a pair that already did) is
// refused, naming them.
TEST(DocumentFinding, APasteOffTheGridMeetsTheCornersItLandsBesideOrIsRefused) {
    const char* const TURNED_BACK = "[SECTOR]\n1 0 4 0 4\n[WALL]\n"
                                    "-6 8 -5.0000005 7.999999 0\n"
                                    "-5.0000005 7.999999 -5.0000005 10.999999 0\n"
                                    "-5.0000005 10.999999 -6.0000005 10.999999 0\n"
                                    "-6.0000005 10.999999 -6 8 0\n";
    // What fuzz_document came to, the two rooms copied being the first two:
    // shapes turned and scaled, their corners off the grid.
    const char* const TURNED_ROOMS = "[SECTOR]\n"
                                     "2 0 4 0 4\n"
                                     "4 4 4 0 4\n"
                                     "9 8 4 0.25 4.25\n"
                                     "4 12 4 0 4\n"
                                     "5 16 4 0.25 4\n"
                                     "6 20 4 0.5 4\n"
                                     "7 24 4 0.75 4\n"
                                     "8 28 3 1 4\n"
                                     "[WALL]\n"
                                     "1.328125 3 -0.3359375 3 0\n"
                                     "-0.3359375 3 -1.3343964 2.4016266 0\n"
                                     "-1.3343964 2.4016266 0.33475494 2.4019852 0\n"
                                     "0.33475494 2.4019852 1.328125 3 0\n"
                                     "-1 3.6640625 -1 4.328125 0\n"
                                     "-1 4.328125 -1.8027344 5.6621094 5\n"
                                     "-1.8027344 5.6621094 -2.0019531 5.330078 0\n"
                                     "-2.0019531 5.330078 -1 3.6640625 0\n"
                                     "-1 -3 -1 -1.328125 0\n"
                                     "-1 -1.328125 -1.2990074 -0.83144 0\n"
                                     "-1.2990074 -0.83144 -1.2988281 -2.5019531 4\n"
                                     "-1.2988281 -2.5019531 -1 -3 0\n"
                                     "-1.2990074 -0.83144 -1.5980148 -0.33475494 0\n"
                                     "-1.5980148 -0.33475494 -1.5976562 -2.0039062 0\n"
                                     "-1.5976562 -2.0039062 -1.2988281 -2.5019531 0\n"
                                     "-1.2988281 -2.5019531 -1.2990074 -0.83144 3\n"
                                     "-1 4.328125 -1 5 0\n"
                                     "-1 5 -1.6035156 5.9941406 6\n"
                                     "-1.6035156 5.9941406 -1.8027344 5.6621094 0\n"
                                     "-1.8027344 5.6621094 -1 4.328125 2\n"
                                     "-1 5 -1 5.6640625 0\n"
                                     "-1 5.6640625 -1.3984375 6.3359375 7\n"
                                     "-1.3984375 6.3359375 -1.6035156 5.9941406 0\n"
                                     "-1.6035156 5.9941406 -1 5 5\n"
                                     "-1 5.6640625 -1 6.328125 0\n"
                                     "-1 6.328125 -1.1992188 6.6679688 8\n"
                                     "-1.1992188 6.6679688 -1.3984375 6.3359375 0\n"
                                     "-1.3984375 6.3359375 -1 5.6640625 6\n"
                                     "-1 6.328125 -1 7 0\n"
                                     "-1 7 -1.1992188 6.6679688 0\n"
                                     "-1.1992188 6.6679688 -1 6.328125 7\n";
    // Two rooms from a file, 1/1024 apart along x = 2.
    const char* const NEARLY_MEETING = "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n"
                                       "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
                                       "2.0009766 0 4 0 0\n4 0 4 2 0\n4 2 2.0009766 2 0\n"
                                       "2.0009766 2 2.0009766 0 0\n";
    struct Case {
        const char* name;
        const char* before;
        std::vector<std::size_t> copied;
        glm::vec2 at;
        // The pasted sectors' walls as saved, when the paste is placed.
        const char* walls;
        const char* reason; // else a part of the refusal's reason
    };
    const Case cases[] = {
        {"a copy of the room beside it: the corner a float off is the room's",
         TURNED_BACK,
         {0},
         {-7, 8},
         "-7 8 -6 8 0\n-6 8 -6.0000005 10.999999 1\n"
         "-6.0000005 10.999999 -7.0000005 10.999999 0\n-7.0000005 10.999999 -7 8 0\n",
         nullptr},
        {"copies of two turned rooms, a corner of one a float beside a corner of the first",
         TURNED_ROOMS,
         {0, 1},
         {3, 3},
         "3 3 1.328125 3 0\n1.328125 3 0.33475494 2.4019852 1\n"
         "0.33475494 2.4019852 2.00663 2.4019852 0\n2.00663 2.4019852 3 3 0\n",
         nullptr},
        {"copies of two walls nearly coinciding",
         NEARLY_MEETING,
         {0, 1},
         {10, 10},
         nullptr,
         "sector 3's wall from (12, 10) to (12, 12) would nearly coincide with sector 4's wall "
         "from (12.000977, 12) to (12.000977, 10) without meeting it (they would be no portal "
         "pair)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d = open_text(c.before);
        const doc::Document before = d;
        doc::Document pasted;
        ASSERT_TRUE(doc::read_pasted(doc::copy_text(d, c.copied), pasted));
        const doc::Result r = doc::paste_sectors(d, pasted, doc::paste_offset(pasted, c.at));
        if (c.reason != nullptr) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.reason, c.reason);
            EXPECT_EQ(d, before);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.reason;
        const std::string saved = doc::write_document(d);
        EXPECT_NE(saved.find(c.walls), std::string::npos) << saved;
        for (const doc::Problem& p : doc::find_problems(d)) {
            EXPECT_EQ(p.target, doc::Problem::Map) << p.text; // only the start in no sector
        }
    }
}

// A long triangle sharing its edge from (3, -1.5) to (4.5, -0.5) with a
// small one, turned by a typed 30 degrees and back on its own: the shared
// corners stay behind with the small one, and (4.5, -0.5) came back as
// (4.5, -0.4999999), the walls there nearly coinciding unpaired. The corner
// takes the one it lands beside again, and the pair is a portal again.
TEST(DocumentFinding, ATriangleTurnedAndBackMeetsItsNeighbourAgain) {
    doc::Document d = open_text("[SECTOR]\n1 0 3 0 4\n2 3 3 0 4\n[WALL]\n"
                                "-7.25 -5.75 3 -1.5 0\n3 -1.5 4.5 -0.5 2\n4.5 -0.5 -7.25 -5.75 0\n"
                                "3 -1.5 4 -1.75 0\n4 -1.75 4.5 -0.5 0\n4.5 -0.5 3 -1.5 1\n");
    ASSERT_TRUE(doc::transform_sectors(d, {0}, doc::Transform::rotated(30), 1));
    ASSERT_TRUE(doc::transform_sectors(d, {0}, doc::Transform::rotated(-30), 1));
    const std::string saved = doc::write_document(d);
    EXPECT_NE(saved.find("3 -1.5 4.5 -0.5 2\n4.5 -0.5 "), std::string::npos) << saved;
    EXPECT_NE(saved.find("4.5 -0.5 3 -1.5 1\n"), std::string::npos) << saved;
    for (const doc::Problem& p : doc::find_problems(d)) {
        EXPECT_EQ(p.target, doc::Problem::Map) << p.text; // only the start in no sector
    }
}

} // namespace
