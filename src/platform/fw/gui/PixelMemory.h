#pragma once

// Memory for the large images a window keeps for as long as it shows (canvas backing
// images): carved from 2 MiB-aligned regions that the system is asked to back with huge
// pages, and kept for the next image when an image lets go of it. Used by fw::Canvas.

#include <cstddef>

#include <QImage>
#include <QSize>

namespace fw::PixelMemory {

// An image of that size whose pixels live in this memory (a plain image below the size
// where that pays, or where no memory could be had). Its pixels are not cleared. Copies
// share them as any QImage's do; the last one gives them back.
QImage MakeImage(QSize size, QImage::Format format);

// What the regions hold, all threads together.
struct Usage {
    size_t mapped = 0;   // bytes of regions kept
    size_t inUse = 0;    // bytes handed to images still alive
};
Usage CurrentUsage();
// Whether `p` points into memory handed out here.
bool Holds(const void* p);

}   // namespace fw::PixelMemory
