// Sizes in messages, in the unit that keeps the number short: "512 bytes", "1025 KB", "3072 MB",
// "198 GB".
#pragma once

#include <string>

namespace host {

std::string ByteSize(double bytes);

}  // namespace host
