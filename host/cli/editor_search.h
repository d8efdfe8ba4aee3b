// Where video editors look for Mervo's files, and what they find there: the frei0r mixers for
// MLT (melt, Kdenlive) and GStreamer, and the composition descriptions for Kdenlive. The folders
// are those of MLT 7.12, GStreamer 1.22 and Kdenlive 22.12 (Debian 12), as they read them.
#pragma once

#include <string>
#include <vector>

namespace host {

// The environment the searches depend on; empty where a variable is unset.
struct SearchEnvironment {
  std::string home, frei0r_path, xdg_data_home, xdg_data_dirs;
  static SearchEnvironment FromProcess();
};

// One client's search for one set of files.
struct EditorSearch {
  std::string client;                // "melt and Kdenlive (MLT)"
  std::string files;                 // "mixers"
  std::vector<std::string> folders;  // in the order the client reads them
  std::string rule;                  // how the environment makes the folders
};

// MLT's, GStreamer's and Kdenlive's searches.
std::vector<EditorSearch> EditorSearches(const SearchEnvironment& environment);

// The FREI0R_PATH that adds `folder` to MLT's search and keeps the folders MLT reads without one.
std::string Frei0rPathWith(const std::string& folder, const SearchEnvironment& environment);

// The file names of Mervo's mixers (mervo_water.so, ...) and descriptions (mervo_water.xml, ...).
std::vector<std::string> MixerFiles(const std::vector<std::string>& effects);
std::vector<std::string> DescriptionFiles(const std::vector<std::string>& effects);

}  // namespace host
