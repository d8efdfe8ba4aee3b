// mervo info: the loaded plug-in, its class table, the registry entries of each class, and
// whether video editors find the mixers and the Kdenlive descriptions.
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/cli/editor_search.h"
#include "host/lib/guid_text.h"
#include "host/lib/plugin.h"

namespace host {
namespace {

// A kind outside the three known ones is shown as "unknown", so a table with a newer kind can
// still be listed.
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

// Strings are quoted and byte values are shown by length alone, so a picture's data does not flood
// the terminal.
std::string ValueText(const RegistryEntry& entry) {
  switch (entry.type) {
    case RegistryEntry::Type::String:
      return "\"" + entry.text + "\"";
    case RegistryEntry::Type::Integer:
      return std::to_string(entry.integer);
    case RegistryEntry::Type::Boolean:
      // A Boolean is kept in the integer member; whatever is not zero is true.
      return entry.integer ? "true" : "false";
    case RegistryEntry::Type::Bytes:
      // The size is tested before the first two bytes are read, since the value may be empty. "BM"
      // is the signature that opens a BMP file.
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

namespace fs = std::filesystem;

// This installation's (or build tree's) folder of those files, beside the plug-in's lib/mervo/.
fs::path OwnFolder(const Plugin& plugin, SearchedFiles files) {
  // For /opt/m/lib/mervo/x.so, lib is /opt/m/lib. The mixers are then in /opt/m/lib/frei0r-1 and
  // the descriptions in /opt/m/share/kdenlive/transitions.
  const fs::path lib = fs::path(plugin.path()).parent_path().parent_path();
  return files == SearchedFiles::kMixers ? lib / "frei0r-1"
                                         : lib.parent_path() / "share/kdenlive/transitions";
}

std::string Joined(const std::vector<std::string>& items, const char* between) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : between) + item;
  return text;
}

// Tells whether the files found are this installation's own. With nothing found it is true, so
// PrintSearch asks it after dealing with missing files.
bool AllIn(const SearchResult& result, const fs::path& own) {
  for (const auto& [folder, names] : result.found) {
    for (const std::string& name : names) {
      std::error_code error;
      // equivalent compares the files themselves, not their paths, so a link to this
      // installation's mixer counts as its own. A failed comparison, as when own lacks the file,
      // gives false.
      if (!fs::equivalent(fs::path(folder) / name, own / name, error)) return false;
    }
  }
  return true;
}

// Where one client finds Mervo's files; where it misses some of this installation's, the
// folders it reads and what to do.
void PrintSearch(const EditorSearch& search, const std::vector<std::string>& names,
                 const fs::path& own, const SearchEnvironment& environment) {
  const SearchResult result = Find(search, names);
  const std::string files = FilesName(search.files);
  std::cout << "  " << search.client << ":";
  for (const auto& [folder, found] : result.found) {
    // A folder that holds the full set is summed up as "the mixers"; a folder with a part of it
    // has its files listed. The semicolon leads on to the missing ones.
    std::cout << " " << (found.size() == names.size() ? "the " + files : Joined(found, ", "))
              << " in " << folder << (result.missing.empty() ? "" : ";");
  }
  if (!result.missing.empty()) {
    std::cout << " "
              << (result.found.empty() ? "no " + files : "not " + Joined(result.missing, ", "))
              << "\n    it reads " << Joined(search.folders, " ") << " (" << search.rule << ")";
  }
  std::cout << "\n";
  std::error_code error;
  // The first file stands for the whole set: if this installation has not got it, there is nothing
  // to link or copy and no advice is given. names must have at least one entry.
  if (!fs::exists(own / names.front(), error)) return;
  // Setting FREI0R_PATH switches the default folders off, so the suggested value repeats them
  // after this installation's folder.
  if (!result.missing.empty() && search.files == SearchedFiles::kMixers) {
    std::cout << "    this installation's are in " << own.string()
              << ": link them into ~/.frei0r-1/lib\n    (make install LINK_FREI0R=1), or set "
              << "FREI0R_PATH=" << Frei0rPathWith(own.string(), environment) << "\n";
  } else if (!result.missing.empty()) {
    std::cout << "    this installation's are in " << own.string()
              << ": copy them into the first folder it reads\n";
  } else if (!AllIn(result, own)) {
    std::cout << "    (another copy than this installation's, in " << own.string() << ")\n";
  }
}

void PrintEditors(const Plugin& plugin) {
  std::vector<std::string> effects;
  for (const Effect& effect : plugin.effects()) {
    std::string name = effect.ShortName();
    // std::tolower needs a value in the range of unsigned char; a plain char may be negative.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    effects.push_back(name);
  }
  // Read once, so that the searches and the advice rest on the same values.
  const SearchEnvironment environment = SearchEnvironment::FromProcess();
  std::cout << "\nvideo editors:\n";
  for (const EditorSearch& search : EditorSearches(environment)) {
    PrintSearch(search, FileNames(search.files, effects), OwnFolder(plugin, search.files),
                environment);
  }
}

// Prints the library's details, the class table, each effect's registry entries and settings, and
// finally what the editors find. A plug-in that does not load ends the command before anything is
// printed.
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
  // The rows above went through printf; they are pushed out before std::cout goes on, so the
  // sections stay in order.
  std::fflush(stdout);
  for (const Effect& effect : plugin->effects()) {
    std::cout << "\n" << effect.class_name << " " << GuidText(effect.asset_class) << "\n";
    for (const RegistryEntry& entry : effect.registry) {
      std::cout << "  " << entry.key << " = " << ValueText(entry) << "\n";
    }
    std::cout << "  settings:\n";
    for (const Field& field : effect.fields) {
      std::cout << "    " << field.name << " (" << FieldType(field.type);
      // A range is shown only if it spans something; equal bounds, such as 0 and 0, print the type
      // alone.
      if (field.type == MERVO_FIELD_INTEGER && field.max > field.min)
        std::cout << " " << field.min << ".." << field.max;
      std::cout << ")";
      // Captions are numbered from 0, with a colon before the first and commas after it: kind
      // (integer 0..1): 0 "A", 1 "B".
      for (size_t i = 0; i < field.captions.size(); ++i) {
        std::cout << (i ? ", " : ": ") << i << " \"" << field.captions[i] << "\"";
      }
      std::cout << "\n";
    }
  }
  PrintEditors(*plugin);
  return 0;
}

}  // namespace

// run is only set here and called later, so common, held by reference, has to outlive it.
void AddInfoCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  CLI::App* cmd = app.add_subcommand(
      "info",
      "List the loaded plug-in: its class table and each class's registry entries; then whether "
      "melt, Kdenlive and GStreamer find the frei0r mixers and Kdenlive the compositions");
  cmd->callback([&run, &common] { run = [&common] { return Info(common); }; });
}

}  // namespace host
