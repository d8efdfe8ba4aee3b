/*
 * Moves an asset's settings between the plug-in and byte vectors, and prepares the cast and the
 * input bytes that go with them. Loading runs through a stream over stored bytes or through the
 * asset's own init; saving runs the same write call twice. A failed plug-in result becomes a
 * HostError with AssetError's text.
 */
#include "host/lib/asset_settings.h"

#include <filesystem>

#include "host/lib/host_error.h"
#include "host/lib/host_objects.h"
#include "host/lib/image_files.h"
#include "host/lib/input_file.h"

namespace host {

AssetPtr OpenAsset(const Plugin& plugin, const MervoGUID& asset_class, MervoMember* holder,
                   const std::optional<std::vector<uint8_t>>& settings, const std::string& source) {
  AssetPtr asset(plugin.CreateAsset(asset_class, holder));
  // An empty vector still counts as settings and goes to read_settings; only nullopt takes the
  // init path.
  if (settings) {
    MemoryStream stream(*settings);
    const MervoResult result = asset->vtbl->read_settings(asset.get(), &stream);
    if (MERVO_FAILED(result)) {
      throw HostError(source + ": the settings do not parse: " + AssetError(asset.get(), result));
    }
  } else {
    const MervoResult result = asset->vtbl->init(asset.get());
    if (MERVO_FAILED(result)) {
      throw HostError("cannot set up a new asset: " + AssetError(asset.get(), result));
    }
  }
  return asset;
}

std::vector<uint8_t> SaveSettings(MervoAsset* asset) {
  CountingStream counter;
  MervoResult result = asset->vtbl->write_settings(asset, &counter);
  if (MERVO_FAILED(result)) {
    throw HostError("cannot write the settings: " + AssetError(asset, result));
  }
  MemoryStream stream;
  stream.bytes.reserve(size_t(counter.count));
  result = asset->vtbl->write_settings(asset, &stream);
  if (MERVO_FAILED(result)) {
    throw HostError("cannot write the settings: " + AssetError(asset, result));
  }
  if (stream.bytes.size() != counter.count) {
    throw HostError("the plug-in wrote " + std::to_string(stream.bytes.size()) +
                    " bytes of settings after counting " + std::to_string(counter.count));
  }
  return std::move(stream.bytes);
}

std::string SetUpCast(HostCast& cast, const std::string& cast_file) {
  // Added before the early return, so a cast without a picture still has its library.
  cast.AddLibrary("Internal");
  if (cast_file.empty()) return "";
  // Only the last extension goes: "art/drop.final.png" names the member "drop.final".
  const std::string name = std::filesystem::path(cast_file).stem().string();
  cast.AddMember(1, 1, name).SetPicture(ReadPicture(cast_file, "cast"));
  return name;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, const std::string& role) {
  return ReadInputFile(path, role, kSettingsInput);
}

}  // namespace host
