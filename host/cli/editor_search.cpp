#include "host/cli/editor_search.h"

#include <cstdlib>
#include <sstream>

namespace host {
namespace {

// MLT 7.12 reads these without FREI0R_PATH (the home folder is added to them).
const char* const kMltFolders[] = {"/usr/lib/frei0r-1", "/usr/lib64/frei0r-1",
                                   "/opt/local/lib/frei0r-1", "/usr/local/lib/frei0r-1"};
// GStreamer 1.22 reads these after FREI0R_PATH's folders (after the home folder).
const char* const kGstreamerFolders[] = {"/usr/lib/x86_64-linux-gnu/frei0r-1",
                                         "/usr/lib/frei0r-1",
                                         "/usr/local/lib/frei0r-1",
                                         "/usr/lib32/frei0r-1",
                                         "/usr/local/lib32/frei0r-1",
                                         "/usr/lib64/frei0r-1",
                                         "/usr/local/lib64/frei0r-1"};

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A colon-separated list, without its empty entries.
std::vector<std::string> SplitPath(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream stream(list);
  for (std::string part; std::getline(stream, part, ':');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string HomeFrei0r(const SearchEnvironment& environment) {
  return environment.home + "/.frei0r-1/lib";
}

std::vector<std::string> MltDefaults(const SearchEnvironment& environment) {
  std::vector<std::string> folders(std::begin(kMltFolders), std::end(kMltFolders));
  if (!environment.home.empty()) folders.push_back(HomeFrei0r(environment));
  return folders;
}

EditorSearch MltSearch(const SearchEnvironment& environment) {
  EditorSearch search{"melt and Kdenlive (MLT)", "mixers", {}, ""};
  if (environment.frei0r_path.empty()) {
    search.folders = MltDefaults(environment);
    search.rule = "FREI0R_PATH is unset";
  } else {
    search.folders = SplitPath(environment.frei0r_path);
    search.rule = "FREI0R_PATH's folders only";
  }
  return search;
}

EditorSearch GstreamerSearch(const SearchEnvironment& environment) {
  EditorSearch search{"GStreamer", "mixers", SplitPath(environment.frei0r_path),
                      environment.frei0r_path.empty() ? "FREI0R_PATH is unset"
                                                      : "FREI0R_PATH's folders, then its own"};
  if (!environment.home.empty()) search.folders.push_back(HomeFrei0r(environment));
  search.folders.insert(search.folders.end(), std::begin(kGstreamerFolders),
                        std::end(kGstreamerFolders));
  return search;
}

// Kdenlive's compositions: "kdenlive/transitions" in the user's data folder, then in every
// system data folder (the XDG base directories, as Qt reads them).
EditorSearch KdenliveSearch(const SearchEnvironment& environment) {
  EditorSearch search{"Kdenlive", "compositions", {}, "XDG_DATA_HOME, then XDG_DATA_DIRS"};
  const std::string data_home = !environment.xdg_data_home.empty() ? environment.xdg_data_home
                                : !environment.home.empty() ? environment.home + "/.local/share"
                                                            : "";
  std::vector<std::string> data =
      data_home.empty() ? std::vector<std::string>{} : std::vector<std::string>{data_home};
  const std::vector<std::string> dirs =
      SplitPath(environment.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share"
                                                  : environment.xdg_data_dirs);
  data.insert(data.end(), dirs.begin(), dirs.end());
  for (const std::string& folder : data) search.folders.push_back(folder + "/kdenlive/transitions");
  return search;
}

std::vector<std::string> FilesOf(const std::vector<std::string>& effects, const char* suffix) {
  std::vector<std::string> files;
  for (const std::string& effect : effects) files.push_back("mervo_" + effect + suffix);
  return files;
}

}  // namespace

SearchEnvironment SearchEnvironment::FromProcess() {
  return {Variable("HOME"), Variable("FREI0R_PATH"), Variable("XDG_DATA_HOME"),
          Variable("XDG_DATA_DIRS")};
}

std::vector<EditorSearch> EditorSearches(const SearchEnvironment& environment) {
  return {MltSearch(environment), GstreamerSearch(environment), KdenliveSearch(environment)};
}

std::string Frei0rPathWith(const std::string& folder, const SearchEnvironment& environment) {
  std::string path = folder;
  for (const std::string& other : MltDefaults(environment)) {
    if (other != folder) path += ":" + other;
  }
  return path;
}

std::vector<std::string> MixerFiles(const std::vector<std::string>& effects) {
  return FilesOf(effects, ".so");
}

std::vector<std::string> DescriptionFiles(const std::vector<std::string>& effects) {
  return FilesOf(effects, ".xml");
}

}  // namespace host
