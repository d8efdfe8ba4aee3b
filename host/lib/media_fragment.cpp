/*
 * Splits a command-line item into a path and an optional time range. The text is cut at its last
 * "#t=", unless the whole text names something on disk, and each side of the comma goes through
 * one clock-time parser that yields whole milliseconds. The parser answers nullopt for text that
 * is not a time, and the caller turns that into an error quoting the full item.
 */
#include "host/lib/media_fragment.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <vector>

#include "host/lib/host_error.h"

namespace host {
namespace {

constexpr const char* kFragment = "#t=";

bool Digits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

// "12", "12.5", "1:02.5", "00:01:02.500" as milliseconds, rounded; nullopt otherwise.
std::optional<int64_t> ClockTime(const std::string& text) {
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (fields.size() > 3) return std::nullopt;
  // Seconds last, with an optional fraction; minutes and hours whole, minutes and seconds
  // below 60 once they follow a larger unit.
  std::string seconds = fields.back();
  std::string fraction;
  if (const size_t point = seconds.find('.'); point != std::string::npos) {
    fraction = seconds.substr(point + 1);
    seconds = seconds.substr(0, point);
    if (!fraction.empty() && !Digits(fraction)) return std::nullopt;
  }
  if (!Digits(seconds) || seconds.size() > 9) return std::nullopt;
  double total = std::stod(seconds + "." + (fraction.empty() ? "0" : fraction));
  // A lone field may pass 59, so "90" is 90 s, but "1:60" is refused.
  if (fields.size() > 1 && total >= 60) return std::nullopt;
  double unit = 60;
  // Walks from the field before the seconds back to the first while the unit grows from 60 to
  // 3600: "1:02:03" gives 3 + 2 * 60 + 1 * 3600 = 3723 s.
  for (size_t i = fields.size() - 1; i-- > 0;) {
    if (!Digits(fields[i]) || fields[i].size() > 6) return std::nullopt;
    const double value = std::stod(fields[i]);
    // Only the middle of three fields is held below 60: "90:00" passes, "1:90:00" does not.
    if (i + 2 == fields.size() && fields.size() == 3 && value >= 60) return std::nullopt;
    total += value * unit;
    unit *= 60;
  }
  return std::llround(total * 1000);
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

MediaItem ParseMediaItem(const std::string& text) {
  MediaItem item{text, std::nullopt, std::nullopt};
  const size_t at = text.rfind(kFragment);
  // Text that begins with "#t=" would leave an empty path, so it is taken whole as a name.
  if (at == std::string::npos || at == 0 || IsFile(text)) return item;
  std::string range = text.substr(at + std::string(kFragment).size());
  if (range.rfind("npt:", 0) == 0) range = range.substr(4);
  const size_t comma = range.find(',');
  const std::string start = range.substr(0, comma);
  const std::string end = comma == std::string::npos ? "" : range.substr(comma + 1);
  const auto bad = [&](const std::string& why) {
    return HostError(text + ": " + why +
                     " (a trim is #t=START,END in seconds or hh:mm:ss.sss, e.g. clip.mp4#t=2,5.5; "
                     "#t=START or #t=,END leave one end as it is)");
  };
  if (!start.empty()) {
    item.in_ms = ClockTime(start);
    if (!item.in_ms) throw bad("\"" + start + "\" is not a time");
  }
  if (!end.empty()) {
    item.out_ms = ClockTime(end);
    if (!item.out_ms) throw bad("\"" + end + "\" is not a time");
  }
  if (!item.trimmed()) throw bad("the trim names no time");
  // Compared after rounding, so "2,2.0001" is refused too: both ends are 2000 ms.
  if (item.in_ms && item.out_ms && *item.out_ms <= *item.in_ms) {
    throw bad("the end " + end + " is not after the start " + start);
  }
  item.path = text.substr(0, at);
  return item;
}

}  // namespace host
