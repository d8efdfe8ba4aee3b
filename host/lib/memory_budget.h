// How much memory the process can have, checked before a large picture or stage is allocated:
// Linux overcommits, so a failed allocation cannot be relied on to report it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// What a stage costs per pixel in all: the host's stage, source and snapshot surfaces, the
// plug-in's three frame images and its per-pixel tables (the largest keeps 12 bytes a pixel).
constexpr int64_t kStageBytesPerPixel = 32;
// What a decoded picture costs per pixel while it is read and converted.
constexpr int64_t kPictureBytesPerPixel = 8;
// Left for everything else: the program, the plug-in, libraries, encoders' buffers.
constexpr int64_t kReserveBytes = int64_t(64) << 20;

// The smaller of MemAvailable and the address-space and data limits, in bytes.
int64_t AvailableMemory();

// Raises HostError when `width` x `height` pixels at `bytes_per_pixel` do not fit in what the
// process can have. `what` names the thing in the message ("the stage", "picture a.png").
void CheckFits(const std::string& what, int64_t width, int64_t height, int64_t bytes_per_pixel);

}  // namespace host
