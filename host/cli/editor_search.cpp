/*
 * Works out which folders each video editor reads, from a snapshot of the environment, and looks
 * there for the plug-in's files. The snapshot is taken once and passed to the functions that build
 * folder lists, so they depend on their arguments and not on the process. Folder order matters
 * throughout: Find credits a file to the first folder that holds it, and the suggested FREI0R_PATH
 * puts the new folder ahead of the defaults. Empty variables count as unset, and no entry is built
 * from an empty home folder.
 */
#include "host/cli/editor_search.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace host {
namespace {

// MLT 7.12 reads these without FREI0R_PATH (the home folder is added to them).
const char* const kMltFolders[] = {"/usr/lib/frei0r-1", "/usr/lib64/frei0r-1",
                                   "/opt/local/lib/frei0r-1", "/usr/local/lib/frei0r-1"};
// GStreamer 1.22 reads these without FREI0R_PATH, after the home folder.
const char* const kGstreamerFolders[] = {"/usr/lib/x86_64-linux-gnu/frei0r-1",
                                         "/usr/local/lib/frei0r-1",
                                         "/usr/lib/frei0r-1",
                                         "/usr/local/lib32/frei0r-1",
                                         "/usr/lib32/frei0r-1",
                                         "/usr/local/lib64/frei0r-1",
                                         "/usr/lib64/frei0r-1"};

// An unset variable and one set to nothing both give "", so later code has a single test for both.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A colon-separated list, without its empty entries.
std::vector<std::string> SplitPath(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream stream(list);
  // "/a::/b:" gives "/a" and "/b".
  for (std::string part; std::getline(stream, part, ':');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string HomeFrei0r(const SearchEnvironment& environment) {
  return environment.home + "/.frei0r-1/lib";
}

// Both read FREI0R_PATH's folders alone when it is set.
EditorSearch Frei0rSearch(const char* client, const std::vector<std::string>& defaults,
                          const SearchEnvironment& environment) {
  // The value replaces the defaults entirely. One made of colons alone is still set, and gives a
  // search with no folders.
  if (!environment.frei0r_path.empty()) {
    return {client, SearchedFiles::kMixers, SplitPath(environment.frei0r_path),
            "FREI0R_PATH's folders only"};
  }
  return {client, SearchedFiles::kMixers, defaults, "FREI0R_PATH is unset"};
}

std::vector<std::string> MltDefaults(const SearchEnvironment& environment) {
  std::vector<std::string> folders(std::begin(kMltFolders), std::end(kMltFolders));
  // The home folder comes last here but first for GStreamer. Without a home the entry would turn
  // into "/.frei0r-1/lib" at the root, so it is left out.
  if (!environment.home.empty()) folders.push_back(HomeFrei0r(environment));
  return folders;
}

std::vector<std::string> GstreamerDefaults(const SearchEnvironment& environment) {
  std::vector<std::string> folders;
  if (!environment.home.empty()) folders.push_back(HomeFrei0r(environment));
  folders.insert(folders.end(), std::begin(kGstreamerFolders), std::end(kGstreamerFolders));
  return folders;
}

// Kdenlive's compositions: "kdenlive/transitions" in the user's data folder, then in every
// system data folder (the XDG base directories, as Qt reads them).
EditorSearch KdenliveSearch(const SearchEnvironment& environment) {
  // The folder list starts empty and is filled at the end of the function.
  EditorSearch search{
      "Kdenlive", SearchedFiles::kCompositions, {}, "XDG_DATA_HOME, then XDG_DATA_DIRS"};
  // XDG_DATA_HOME wins, then the standard place under the home folder; with neither there is no
  // user folder at all.
  const std::string data_home = !environment.xdg_data_home.empty() ? environment.xdg_data_home
                                : !environment.home.empty() ? environment.home + "/.local/share"
                                                            : "";
  std::vector<std::string> data =
      data_home.empty() ? std::vector<std::string>{} : std::vector<std::string>{data_home};
  const std::vector<std::string> dirs =
      SplitPath(environment.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share"
                                                  : environment.xdg_data_dirs);
  data.insert(data.end(), dirs.begin(), dirs.end());
  // With only HOME=/home/u set, the folders are /home/u/.local/share/kdenlive/transitions,
  // /usr/local/share/kdenlive/transitions and /usr/share/kdenlive/transitions, in that order.
  for (const std::string& folder : data) search.folders.push_back(folder + "/kdenlive/transitions");
  return search;
}

}  // namespace

SearchEnvironment SearchEnvironment::FromProcess() {
  // The values are matched by position, so their order must stay that of the fields in
  // SearchEnvironment.
  return {Variable("HOME"), Variable("FREI0R_PATH"), Variable("XDG_DATA_HOME"),
          Variable("XDG_DATA_DIRS")};
}

std::vector<EditorSearch> EditorSearches(const SearchEnvironment& environment) {
  return {Frei0rSearch("melt and Kdenlive (MLT)", MltDefaults(environment), environment),
          Frei0rSearch("GStreamer", GstreamerDefaults(environment), environment),
          KdenliveSearch(environment)};
}

std::string Frei0rPathWith(const std::string& folder, const SearchEnvironment& environment) {
  // The new folder goes first, so its files are found before copies in the default folders.
  std::vector<std::string> folders{folder};
  for (const auto& defaults : {MltDefaults(environment), GstreamerDefaults(environment)}) {
    for (const std::string& other : defaults) {
      // The two default lists overlap, and a folder keeps its first place. With a home folder and
      // a new folder in neither list, the result has 10 entries: the new one, MLT's 5 and the 4
      // that GStreamer alone reads.
      if (std::find(folders.begin(), folders.end(), other) == folders.end()) {
        folders.push_back(other);
      }
    }
  }
  std::string path;
  for (const std::string& each : folders) path += (path.empty() ? "" : ":") + each;
  return path;
}

const char* FilesName(SearchedFiles files) {
  return files == SearchedFiles::kMixers ? "mixers" : "compositions";
}

// Effect names go into the file names unchanged, so the caller has to pass them in lower case. The
// result keeps the order of effects.
std::vector<std::string> FileNames(SearchedFiles files, const std::vector<std::string>& effects) {
  const char* suffix = files == SearchedFiles::kMixers ? ".so" : ".xml";
  std::vector<std::string> names;
  for (const std::string& effect : effects) names.push_back("mervo_" + effect + suffix);
  return names;
}

// Each name ends up either under one folder in found or in missing. The folders in found are
// sorted by path, as map keys, not by search order; names under a folder keep the order they were
// given in.
SearchResult Find(const EditorSearch& search, const std::vector<std::string>& names) {
  SearchResult result;
  for (const std::string& name : names) {
    const auto folder = std::find_if(
        search.folders.begin(), search.folders.end(), [&name](const std::string& folder) {
          std::error_code error;
          // With the error_code form, a folder that cannot be examined counts as not holding the
          // file instead of ending the search with an exception.
          return std::filesystem::exists(std::filesystem::path(folder) / name, error);
        });
    if (folder == search.folders.end()) {
      result.missing.push_back(name);
    } else {
      result.found[*folder].push_back(name);
    }
  }
  return result;
}

}  // namespace host
