// Draws sectoredit's icon, the editor's plan in small: two rooms filled by
// floor height, white solid walls, the dashed yellow portal between them and
// the start point in its ball ring. One drawing, in units of a 256 × 256
// square with y down, is written as SVG and rasterised at each PNG size:
//
//     make_icon DIR N...   writes DIR/hicolor/scalable/apps/sectoredit.svg and
//                          DIR/hicolor/NxN/apps/sectoredit.png for each size N
//
// laid out as the icon theme's folders, to be installed under share/icons/.
// The output is deterministic: a build writes the same bytes every time.
#include "files/image.h"
#include "files/output_file.h"
#include "map/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double UNITS = 256.0;
// Samples per pixel along each axis: every sample takes the colour of the
// topmost shape over its centre, and a pixel is their mean, so shapes that
// meet leave no seam.
constexpr int SAMPLES = 8;
constexpr double PI = 3.14159265358979323846;

struct Point {
    double x;
    double y;
};

struct Colour {
    int r;
    int g;
    int b;
};

// Filled by the even-odd rule over all its contours.
struct Shape {
    std::vector<std::vector<Point>> contours;
    Colour colour;
};

std::vector<Point> circle(Point centre, double radius) {
    std::vector<Point> points;
    constexpr int STEPS = 64;
    for (int i = 0; i < STEPS; ++i) {
        const double a = 2.0 * PI * i / STEPS;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

std::vector<Point> roundedSquare(double from, double to, double radius) {
    std::vector<Point> points;
    const Point corners[] = {{to - radius, from + radius},
                             {to - radius, to - radius},
                             {from + radius, to - radius},
                             {from + radius, from + radius}};
    constexpr int STEPS = 16;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= STEPS; ++i) {
            const double a = PI * (c - 1) / 2.0 + PI / 2.0 * i / STEPS;
            points.push_back(
                {corners[c].x + radius * std::cos(a), corners[c].y + radius * std::sin(a)});
        }
    }
    return points;
}

// A stroke from a to b, `width` wide, with round ends.
void line(std::vector<Shape>& shapes, Point a, Point b, double width, Colour colour) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = -(b.y - a.y) / length * width / 2.0;
    const double ny = (b.x - a.x) / length * width / 2.0;
    shapes.push_back(
        {{{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}},
         colour});
    shapes.push_back({{circle(a, width / 2.0)}, colour});
    shapes.push_back({{circle(b, width / 2.0)}, colour});
}

Colour floorColour(double t) {
    const Rgb c = floor_ramp(t);
    return {int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b))};
}

// The editor's plan colours (plan_draw.cpp).
std::vector<Shape> drawing() {
    const Colour background{24, 26, 30};
    const Colour wall{235, 235, 235};
    const Colour portal{255, 196, 40};
    const Colour start{255, 255, 255};
    const Colour ball{230, 60, 200};
    constexpr double WALL = 12.0;

    const std::vector<Point> west = {{40, 64}, {128, 64}, {128, 96}, {128, 192}, {40, 192}};
    const std::vector<Point> east = {{128, 96}, {212, 76}, {222, 178}, {128, 192}};
    std::vector<Shape> shapes;
    shapes.push_back({{roundedSquare(8, 248, 40)}, background});
    shapes.push_back({{west}, floorColour(0.3)});
    shapes.push_back({{east}, floorColour(0.7)});
    // Every wall but the portal, the shared edge from (128, 96) to (128, 192).
    for (std::size_t i = 0; i + 1 < west.size(); ++i) {
        if (i != 2) {
            line(shapes, west[i], west[i + 1], WALL, wall);
        }
    }
    line(shapes, west.back(), west.front(), WALL, wall);
    for (std::size_t i = 0; i + 1 < east.size(); ++i) {
        line(shapes, east[i], east[i + 1], WALL, wall);
    }
    shapes.push_back({{{{128 - WALL / 2, 108},
                        {128 + WALL / 2, 108},
                        {128 + WALL / 2, 128},
                        {128 - WALL / 2, 128}}},
                      portal});
    shapes.push_back({{{{128 - WALL / 2, 150},
                        {128 + WALL / 2, 150},
                        {128 + WALL / 2, 170},
                        {128 - WALL / 2, 170}}},
                      portal});
    // The start point facing up the plan, in the ring of the ball's drop.
    const Point at{84, 140};
    shapes.push_back({{circle(at, 26), circle(at, 18)}, ball});
    shapes.push_back({{circle(at, 8)}, start});
    shapes.push_back(
        {{{{at.x, at.y - 46}, {at.x + 12, at.y - 30}, {at.x - 12, at.y - 30}}}, start});
    return shapes;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string svg(const std::vector<Shape>& shapes) {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 256 256\">\n";
    for (const Shape& shape : shapes) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", shape.colour.r, shape.colour.g,
                      shape.colour.b);
        out +=
            std::string("<path fill=\"") + fill + "\" fill-rule=\"evenodd\" stroke=\"none\" d=\"";
        for (const std::vector<Point>& contour : shape.contours) {
            for (std::size_t i = 0; i < contour.size(); ++i) {
                out += (i == 0 ? "M" : " L") + number(contour[i].x) + " " + number(contour[i].y);
            }
            out += " Z ";
        }
        out.pop_back();
        out += "\"/>\n";
    }
    return out + "</svg>\n";
}

// Where the horizontal line at height y enters and leaves the shape, sorted:
// inside between each pair.
void crossings(const Shape& shape, double y, std::vector<double>& xs) {
    xs.clear();
    for (const std::vector<Point>& contour : shape.contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Point a = contour[i];
            const Point b = contour[(i + 1) % contour.size()];
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
                xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
    }
    std::sort(xs.begin(), xs.end());
}

// size × size RGBA pixels, top row first; transparent where no shape is.
std::vector<unsigned char> rasterise(const std::vector<Shape>& shapes, int size) {
    const int samples = size * SAMPLES;
    const double unitsPerSample = UNITS / samples;
    std::vector<unsigned char> pixels(std::size_t(size) * size * 4, 0);
    std::vector<int> row(samples);
    std::vector<double> xs;
    std::vector<long> sums(std::size_t(size) * 4);
    for (int py = 0; py < size; ++py) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = 0; sy < SAMPLES; ++sy) {
            const double y = (py * SAMPLES + sy + 0.5) * unitsPerSample;
            std::fill(row.begin(), row.end(), -1);
            for (std::size_t s = 0; s < shapes.size(); ++s) {
                crossings(shapes[s], y, xs);
                for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                    // The samples whose centres lie in [xs[k], xs[k + 1]).
                    const int from = std::max(0, int(std::ceil(xs[k] / unitsPerSample - 0.5)));
                    const int to =
                        std::min(samples, int(std::ceil(xs[k + 1] / unitsPerSample - 0.5)));
                    std::fill(row.begin() + std::min(from, to), row.begin() + to, int(s));
                }
            }
            for (int sx = 0; sx < samples; ++sx) {
                if (row[sx] >= 0) {
                    const Colour c = shapes[row[sx]].colour;
                    long* sum = &sums[std::size_t(sx / SAMPLES) * 4];
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += 1;
                }
            }
        }
        for (int px = 0; px < size; ++px) {
            const long* sum = &sums[std::size_t(px) * 4];
            unsigned char* out = &pixels[(std::size_t(py) * size + px) * 4];
            if (sum[3] == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<unsigned char>((sum[c] + sum[3] / 2) / sum[3]);
            }
            out[3] = static_cast<unsigned char>((sum[3] * 255 + SAMPLES * SAMPLES / 2) /
                                                (SAMPLES * SAMPLES));
        }
    }
    return pixels;
}

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code failed;
    std::filesystem::create_directories(path.parent_path(), failed);
    std::string error;
    std::string warning;
    if (failed || !writeFileAtomically(path.string(), bytes, Link::WriteThrough, error, warning)) {
        std::fprintf(stderr, "make_icon: %s\n",
                     failed ? (path.parent_path().string() + ": " + failed.message()).c_str()
                            : error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "make_icon: %s is no size from 1 to 1024\n", argv[i]);
            return 2;
        }
        sizes.push_back(size);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon DIR N...\n");
        return 2;
    }
    const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
    const std::vector<Shape> shapes = drawing();
    bool ok = write(theme / "scalable" / "apps" / "sectoredit.svg", svg(shapes));
    for (const int size : sizes) {
        const std::vector<unsigned char> pixels = rasterise(shapes, size);
        std::string png;
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        if (!encodePng(pixels.data(), size, size, png)) {
            std::fprintf(stderr, "make_icon: the %s picture does not encode\n", folder.c_str());
            ok = false;
            continue;
        }
        ok = write(theme / folder / "apps" / "sectoredit.png", png) && ok;
    }
    return ok ? 0 : 1;
}
