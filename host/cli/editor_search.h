// Where video editors look for Mervo's files, and what they find there: the frei0r mixers for
// MLT (melt, Kdenlive) and GStreamer, and the composition descriptions for Kdenlive. The folders
// are those of MLT 7.12, GStreamer 1.22 and Kdenlive 22.12 (Debian 12), as they read them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace host {

// The environment the searches depend on; empty where a variable is unset.
struct SearchEnvironment {
  std::string home, frei0r_path, xdg_data_home, xdg_data_dirs;
  static SearchEnvironment FromProcess();
};

enum class SearchedFiles { kMixers, kCompositions };

// One client's search for one kind of file.
struct EditorSearch {
  std::string client;  // "melt and Kdenlive (MLT)"
  SearchedFiles files;
  std::vector<std::string> folders;  // in the order the client reads them
  std::string rule;                  // how the environment makes the folders
};

// What a search finds of Mervo's files: the first folder it reads that holds each.
struct SearchResult {
  std::map<std::string, std::vector<std::string>> found;  // folder: file names
  std::vector<std::string> missing;                       // file names
};

// MLT's, GStreamer's and Kdenlive's searches.
std::vector<EditorSearch> EditorSearches(const SearchEnvironment& environment);

// The FREI0R_PATH that adds `folder` to MLT's and GStreamer's searches and keeps the folders
// they read without one (both read FREI0R_PATH's folders alone).
std::string Frei0rPathWith(const std::string& folder, const SearchEnvironment& environment);

// "mixers", "compositions".
const char* FilesName(SearchedFiles files);
// The names of Mervo's files of that kind for the effects ("water", ...): mervo_water.so for a
// mixer, mervo_water.xml for a composition's description.
std::vector<std::string> FileNames(SearchedFiles files, const std::vector<std::string>& effects);

SearchResult Find(const EditorSearch& search, const std::vector<std::string>& names);

}  // namespace host
