#pragma once

#include "canvas.h"

#include <string>
#include <utility>
#include <vector>

namespace qx::art {

// One bitmap of a gauge: the file it is written to and the picture drawn for it.
struct Artwork {
    std::string file_name;
    Canvas canvas;
};

// Draws every bitmap of one gauge.
using DrawGauge = std::vector<Artwork> (*)();

// The bitmaps of one gauge, in the order given.
template <class... Art> std::vector<Artwork> artworks(Art... art) {
    std::vector<Artwork> all;
    (all.push_back(std::move(art)), ...);
    return all;
}

} // namespace qx::art
