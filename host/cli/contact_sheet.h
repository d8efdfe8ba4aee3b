// A contact sheet: one row per kind of an effect, its frames at fixed points of the
// transition side by side, labelled.
#pragma once

#include <string>
#include <vector>

#include "host/lib/picture.h"

namespace host {

struct SheetRow {
  std::string label;
  std::vector<Picture> frames;  // one per column, all of one size
};

// The points of the transition the columns show, as fractions of its duration.
const std::vector<double>& SheetColumns();

// Frames are drawn at half their size.
Picture DrawContactSheet(const std::string& title, const std::vector<SheetRow>& rows);

// A picture scaled down to half its size (2 x 2 pixels averaged; odd sides round down).
Picture HalfSize(const Picture& picture);

}  // namespace host
