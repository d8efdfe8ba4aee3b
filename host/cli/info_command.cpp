// mervo info: the loaded plug-in, its class table and the registry entries of each class.
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/guid_text.h"
#include "host/lib/plugin.h"

namespace host {
namespace {

const char* KindName(int32_t kind) {
  switch (kind) {
    case MERVO_CLASS_ASSET:
      return "asset";
    case MERVO_CLASS_TRANSITION:
      return "transition";
    case MERVO_CLASS_REGISTER:
      return "registration";
  }
  return "unknown";
}

std::string ValueText(const RegistryEntry& entry) {
  switch (entry.type) {
    case RegistryEntry::Type::String:
      return "\"" + entry.text + "\"";
    case RegistryEntry::Type::Integer:
      return std::to_string(entry.integer);
    case RegistryEntry::Type::Boolean:
      return entry.integer ? "true" : "false";
    case RegistryEntry::Type::Bytes:
      return std::to_string(entry.bytes.size()) + " bytes" +
             (entry.bytes.size() >= 2 && entry.bytes[0] == 'B' && entry.bytes[1] == 'M' ? " (BMP)"
                                                                                        : "");
  }
  return "";
}

const char* FieldType(int32_t type) {
  switch (type) {
    case MERVO_FIELD_INTEGER:
      return "integer";
    case MERVO_FIELD_STRING:
      return "string";
    case MERVO_FIELD_BOOLEAN:
      return "Boolean";
    case MERVO_FIELD_COLOR:
      return "colour";
  }
  return "?";
}

int Info(const CommonOptions& common) {
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, std::nullopt);
  const MervoLibraryInfo& library = plugin->library();
  std::cout << "plug-in " << plugin->path() << "\n"
            << "  version " << (library.version ? library.version : "unknown")
            << ", protocol version " << library.protocol_version << ", library identifier "
            << GuidText(library.library_id) << ", " << library.class_count << " classes\n\n"
            << "class table:\n";
  int index = 0;
  for (const ClassEntry& entry : plugin->classes()) {
    std::printf("  %d  %-24s %s  %-12s flags %u\n", ++index, entry.name.c_str(),
                GuidText(entry.id).c_str(), KindName(entry.kind), unsigned(entry.flags));
  }
  std::fflush(stdout);
  for (const Effect& effect : plugin->effects()) {
    std::cout << "\n" << effect.class_name << " " << GuidText(effect.asset_class) << "\n";
    for (const RegistryEntry& entry : effect.registry) {
      std::cout << "  " << entry.key << " = " << ValueText(entry) << "\n";
    }
    std::cout << "  settings:\n";
    for (const Field& field : effect.fields) {
      std::cout << "    " << field.name << " (" << FieldType(field.type);
      if (field.type == MERVO_FIELD_INTEGER && field.max > field.min)
        std::cout << " " << field.min << ".." << field.max;
      std::cout << ")";
      for (size_t i = 0; i < field.captions.size(); ++i) {
        std::cout << (i ? ", " : ": ") << i << " \"" << field.captions[i] << "\"";
      }
      std::cout << "\n";
    }
  }
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  CLI::App* cmd = app.add_subcommand(
      "info", "List the loaded plug-in: its class table and each class's registry entries");
  cmd->callback([&run, &common] { run = [&common] { return Info(common); }; });
}

}  // namespace host
