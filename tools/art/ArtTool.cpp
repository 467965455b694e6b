// Build-time tool: draws every image of the art table into PNG files, with JUCE's software
// renderer (no display is needed).
//
//   linkora_art <folder> <list file>   one PNG per image ("icon_32x32_png" -> icon_32x32.png),
//                                      one at twice the size (icon_32x32_2x.png), and the list
//                                      of the files written, for linkora_embed
//   linkora_art --sheet <folder>       one contact sheet per family: every image with its name
#include "ui/art/ArtTable.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace
{
std::string fileNameOf (const std::string& resourceName)
{
    // The embedder turns "." into "_", so "x_png" is written as "x.png".
    return resourceName.substr (0, resourceName.size() - 4) + ".png";
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, bytes))
        return false;
    // An unchanged image is left alone, so that the embedded source is not rebuilt for nothing.
    if (file.existsAsFile())
    {
        juce::MemoryBlock old;
        if (file.loadFileAsData (old) && old == bytes.getMemoryBlock())
            return true;
    }
    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}

int drawAll (const juce::File& folder, const std::string& listPath)
{
    folder.createDirectory();
    std::string list;
    for (const auto& row : Linkora::Art::table())
    {
        if (row.name.size() < 5 || row.name.compare (row.name.size() - 4, 4, "_png") != 0)
        {
            std::fprintf (stderr, "linkora_art: %s does not end in _png\n", row.name.c_str());
            return 1;
        }
        // Each image at its size and at twice its size, for displays of twice the density.
        for (const int scale : { 1, 2 })
        {
            const auto file = folder.getChildFile (fileNameOf (scale == 1 ? row.name : Linkora::Art::hiResName (row.name)));
            if (! writePng (Linkora::Art::draw (row, scale), file))
            {
                std::fprintf (stderr, "linkora_art: cannot write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            list += file.getFullPathName().toStdString() + "\n";
        }
    }
    std::ofstream out (listPath, std::ios::trunc);
    out << list;
    return out ? 0 : 1;
}

juce::String labelOf (const Linkora::Art::Row& row)
{
    return row.name + " " + std::to_string (row.width) + "x" + std::to_string (row.height);
}

int drawSheets (const juce::File& folder)
{
    folder.createDirectory();
    std::map<Linkora::Art::Family, std::vector<const Linkora::Art::Row*>> families;
    for (const auto& row : Linkora::Art::table())
        families[row.family].push_back (&row);

    const int sheetWidth = 1500, margin = 16, labelHeight = 14;
    const juce::Font labelFont (juce::Font::getDefaultSansSerifFontName(), 11.0f, juce::Font::plain);
    for (const auto& [family, rows] : families)
    {
        // Lay the images out in rows, each cell as wide as its image or its name.
        struct Cell { const Linkora::Art::Row* row; int x, y; };
        std::vector<Cell> cells;
        int x = margin, y = margin + 24, lineHeight = 0;
        for (const auto* row : rows)
        {
            const int w = std::max (row->width, labelFont.getStringWidth (labelOf (*row))) + margin;
            if (x + w > sheetWidth && x > margin)
            {
                x = margin;
                y += lineHeight + labelHeight + margin;
                lineHeight = 0;
            }
            cells.push_back ({ row, x, y });
            x += w;
            lineHeight = std::max (lineHeight, row->height);
        }
        const int height = y + lineHeight + labelHeight + margin;

        juce::Image sheet (juce::Image::RGB, sheetWidth, height, true, juce::SoftwareImageType());
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (214, 214, 214));
        g.setColour (juce::Colours::black);
        g.setFont (labelFont.withHeight (18.0f));
        g.drawText (juce::String ("Images of the ") + Linkora::Art::familyName (family) + " family", margin, 4, 800, 22,
                    juce::Justification::centredLeft);
        g.setFont (labelFont);
        for (const auto& cell : cells)
        {
            // A checker behind each image shows its transparent parts.
            const auto& r = *cell.row;
            g.setColour (juce::Colours::white);
            g.fillRect (cell.x, cell.y, r.width, r.height);
            g.setColour (juce::Colour (236, 236, 236));
            for (int cy = 0; cy < r.height; cy += 4)
                for (int cx = (cy / 4) % 2 * 4; cx < r.width; cx += 8)
                    g.fillRect (cell.x + cx, cell.y + cy, std::min (4, r.width - cx), std::min (4, r.height - cy));
            g.drawImageAt (Linkora::Art::draw (r), cell.x, cell.y);
            g.setColour (juce::Colours::black);
            g.drawText (labelOf (r), cell.x,
                        cell.y + r.height + 1, sheetWidth, labelHeight, juce::Justification::topLeft);
        }
        const auto file = folder.getChildFile (juce::String ("art-") + Linkora::Art::familyName (family) + ".png");
        if (! writePng (sheet, file))
        {
            std::fprintf (stderr, "linkora_art: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::string (argv[1]) == "--sheet")
        return drawSheets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (argc == 3)
        return drawAll (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), argv[2]);
    std::fprintf (stderr, "usage: %s <folder> <list file> | --sheet <folder>\n", argv[0]);
    return 2;
}
