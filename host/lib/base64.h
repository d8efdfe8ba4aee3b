// Base64 (RFC 4648, with padding), for the settings bytes a movie file stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

std::string EncodeBase64(const std::vector<uint8_t>& bytes);
// nullopt for text that is not base64 (a wrong character, wrong padding or length).
std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& text);

}  // namespace host
