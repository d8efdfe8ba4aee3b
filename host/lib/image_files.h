// Picture files: PNG, JPEG and BMP in (told apart by their first bytes, not their names), PNG
// out. Every failure is a HostError naming the file and, where given, what it is for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/memory_budget.h"
#include "host/lib/picture.h"

namespace host {

// The widest and highest picture the program reads.
constexpr int32_t kMaxPictureSide = 32768;

// Reads a picture; `role` names it in messages ("FROM", "cast"). The fourth bytes hold the
// file's alpha when it has one (has_alpha), else 0. Only a regular file is read, and only when
// it is no larger than a picture of the size its header gives can be (see input_file.h); before
// decoding, the picture's size is checked against the memory the process can have at
// `bytes_per_pixel`.
Picture ReadPicture(const std::string& path, const std::string& role,
                    int64_t bytes_per_pixel = kPictureBytesPerPixel);

// zlib levels: fast for frames, the default for single pictures.
constexpr int kPngFast = 1;
constexpr int kPngDefault = 6;

// Writes an RGB PNG (the fourth bytes never reach the file), under a temporary name first.
void WritePng(const std::string& path, const Picture& picture, int compression_level);
// The same file's bytes in memory, in place of what `bytes` held (its storage is reused).
void EncodePng(const Picture& picture, int compression_level, std::vector<uint8_t>& bytes);

}  // namespace host
