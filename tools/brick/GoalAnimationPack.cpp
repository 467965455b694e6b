// Writes the second-generation band's goal-animation pack, embedded as the resource
// "goalanimations_tv_brick":
//
//   linkora_goal_pack <output file>
//
// Layout (little-endian):
//   0        1   pack file kind (0xB1)
//   1..16   16   signature: format 1, series, series version, 7 reserved bytes, language
//                (four zero bytes: every language)
//   17       1   frame count
//   18       1   frame width in pixels
//   19       1   frame height in pixels
//   20..         the frames, one bit a pixel, rows from the top, most significant bit first
//
// The animation is drawn here: a ring that bursts out from the centre of the band's display
// and fades into scattered sparks.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr std::uint8_t packKind = 0xB1;
constexpr std::uint8_t formatVersion = 1;
constexpr std::uint16_t series = 7;
constexpr std::uint16_t seriesVersion = 3;
constexpr int frames = 8, width = 16, height = 16;

void put16 (std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back ((std::uint8_t) (value & 0xff));
    out.push_back ((std::uint8_t) (value >> 8));
}

bool lit (int frame, int x, int y)
{
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double dx = x - cx, dy = y - cy;
    const double radius = std::sqrt (dx * dx + dy * dy);
    const double ring = 1.0 + frame;
    if (frame < frames - 2)
        return std::fabs (radius - ring) < 0.75;
    // The last frames: sparks on the eight directions only.
    const bool onRay = x == (int) cx || y == (int) cy || std::fabs (std::fabs (dx) - std::fabs (dy)) < 0.6;
    return onRay && std::fabs (radius - ring) < 0.75;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> pack;
    pack.push_back (packKind);
    pack.push_back (formatVersion);
    put16 (pack, series);
    put16 (pack, seriesVersion);
    pack.insert (pack.end(), 7, 0);
    pack.insert (pack.end(), 4, 0);
    pack.push_back (frames);
    pack.push_back (width);
    pack.push_back (height);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < height; ++y)
            for (int byte = 0; byte < width / 8; ++byte)
            {
                std::uint8_t bits = 0;
                for (int b = 0; b < 8; ++b)
                    if (lit (f, byte * 8 + b, y))
                        bits |= (std::uint8_t) (0x80 >> b);
                pack.push_back (bits);
            }

    std::FILE* file = std::fopen (argv[1], "wb");
    if (file == nullptr)
    {
        std::perror (argv[1]);
        return 1;
    }
    const bool written = std::fwrite (pack.data(), 1, pack.size(), file) == pack.size();
    return std::fclose (file) == 0 && written ? 0 : 1;
}
