// mervo thumbnail EFFECT --size WxH -o FILE: an asset's thumbnail at a given size.
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/asset_settings.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"
#include "host/lib/plugin.h"
#include "host/lib/settings_options.h"

namespace host {
namespace {

struct ThumbnailOptions {
  std::string effect;
  // Used when --size is absent, and shown in the help as the default.
  std::string size = "80x60";
  std::string out;
};

int Thumbnail(const CommonOptions& common, const ThumbnailOptions& o) {
  const std::optional<std::pair<int32_t, int32_t>> size = ParseSize(o.size);
  // The optional is tested first, so the sides are read only when the text could be parsed.
  if (!size || size->first > kMaxPictureSide || size->second > kMaxPictureSide) {
    throw HostError("--size \"" + o.size + "\" is not of the form WxH with sides from 1 to " +
                    std::to_string(kMaxPictureSide));
  }
  // Each side may be within its limit while the whole picture is still too large, so the size in
  // bytes is checked before the picture is allocated.
  CheckFits("the thumbnail", size->first, size->second, kPictureBytesPerPixel);
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, std::nullopt);
  const Effect& effect = plugin->FindEffect(o.effect);
  // Declared before the asset, which is given its address, so that it is destroyed after it.
  HostMember holder;
  const AssetPtr asset = OpenAsset(*plugin, effect.asset_class, &holder, std::nullopt, "");
  Picture picture(size->first, size->second);
  const MervoSurface surface = SurfaceOf(picture);
  const MervoRect rect = RectOf(picture);
  // The surface describes the pixels of picture, so picture must stay alive during the call. The
  // rectangle is made from the same picture, so the drawing area follows --size.
  const MervoResult result = asset->vtbl->draw_thumbnail(asset.get(), &surface, &rect);
  if (MERVO_FAILED(result)) {
    // The error text is asked of the asset itself, which therefore must still be open here.
    throw HostError(effect.ShortName() +
                    " could not draw its thumbnail: " + AssetError(asset.get(), result));
  }
  // Comes after the check of the result, so a failed drawing does not replace an existing file.
  WritePng(o.out, picture, kPngDefault);
  return 0;
}

}  // namespace

void AddThumbnailCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<ThumbnailOptions>();
  CLI::App* cmd = app.add_subcommand("thumbnail", "Draw an effect's thumbnail into a PNG file");
  cmd->add_option("EFFECT", options->effect, "Effect by its symbol, with or without Mervo")
      ->required();
  cmd->add_option("--size", options->size, "Width and height, WxH")->capture_default_str();
  cmd->add_option("-o,--output", options->out, "The PNG file to write")->required();
  // Parsing stores only a closure. Its copy of the shared pointer keeps the options alive until
  // main calls it.
  cmd->callback([&run, &common, options] {
    run = [&common, options] { return Thumbnail(common, *options); };
  });
}

}  // namespace host
