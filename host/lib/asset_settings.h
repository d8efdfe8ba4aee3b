// An asset's settings in and out: a new asset set up by the plug-in, or one filled from stored
// settings bytes; and the bytes it writes when saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/plugin.h"

namespace host {

// Creates an asset held by `holder`; with `settings` it reads them, else the plug-in sets it up
// as new (and names the holder). `source` names the settings in messages. Raises HostError
// with the stream's own message when the settings do not parse.
AssetPtr OpenAsset(const Plugin& plugin, const MervoGUID& asset_class, MervoMember* holder,
                   const std::optional<std::vector<uint8_t>>& settings, const std::string& source);

// The settings bytes, written once on a counting stream to learn their size and then for
// real; raises HostError when the two runs disagree or the plug-in fails.
std::vector<uint8_t> SaveSettings(MervoAsset* asset);

// The cast of a single transition: cast library 1 ("Internal"), and with `cast_file` its
// picture as member 1, named after the file's stem. Answers that name ("" without a file).
// Raises HostError when the picture does not load.
std::string SetUpCast(HostCast& cast, const std::string& cast_file);

// A settings stream's bytes; raises HostError naming the file and `role`.
std::vector<uint8_t> ReadFileBytes(const std::string& path, const std::string& role);

}  // namespace host
