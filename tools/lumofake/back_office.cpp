/*
 * Registers a Service's back-office routes: three push-registration paths that answer an empty
 * plain-text page, and, unless `banners` is below 0, a JSON banner list, two report paths that
 * answer "OK", and a "/banners/" prefix handler that draws the PNG pictures the list points at.
 * The list and the picture handler share only the address pattern base +
 * "/banners/<id>_<hor|ver|pad>.png".
 */
#include "tools/lumofake/back_office.h"

#include <map>
#include <mutex>
#include <utility>

#include "tools/lumofake/pictures.h"

namespace lumofake {

void installBackOffice(Service& service, const std::string& base, long banners, int pictureSide, bool grain) {
  // The push registration and its confirmations: the back office answers nothing on success.
  for (const char* path : {"/common/apns/register.php", "/common/apns/confirm.ovn", "/common/apns/localconfirm.ovn"})
    service.setPage(path, "", "text/plain");
  // Below 0 the function stops here, so requests to the banner paths get the service's not-found
  // or unknown-type answer.
  if (banners < 0) return;
  service.setPathHandler("/common/promotion/request.ovn", [base, banners](Service&, const Request&) {
    std::string list = "{\"count\":" + std::to_string(banners) + ",\"delay\":10,\"banner\":[";
    for (long i = 1; i <= banners; ++i) {
      const std::string id = std::to_string(i), at = base + "/banners/" + id;
      if (i > 1) list += ",";
      // For banners = 2 this gives bid 1 and 2, each with a priority equal to its id and pictures
      // at base/banners/1_hor.png and so on.
      list += "{\"bid\":" + id + ",\"pid\":1,\"priority\":" + id + ",\"downurl\":\"" + base +
              "/news/index.html\",\"imageurl_hor\":\"" + at + "_hor.png\",\"imageurl_ver\":\"" + at +
              "_ver.png\",\"imageurl_pad\":\"" + at + "_pad.png\"}";
    }
    return Reply::content(list + "]}", "application/json");
  });
  for (const char* report : {"/common/promotion/open.ovn", "/common/promotion/action.ovn"})
    service.setPage(report, "OK", "text/plain");
  service.setPathPrefixHandler("/banners/", [pictureSide, grain](Service&, const Request& r) {
    int w = pictureSide, h = pictureSide;
    if (pictureSide == 0) {
      // With pictureSide 0 the size comes from the name: "_ver." gives 300 wide and "_pad." gives
      // 150 high, so "/banners/4_pad.png" is 450 x 150.
      const bool ver = r.path.find("_ver.") != std::string::npos, pad = r.path.find("_pad.") != std::string::npos;
      w = ver ? 300 : 450;
      h = pad ? 150 : 100;
    }
    // Made once a size: large pictures take a while to encode, and requests come on several threads.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::string> made;
    std::lock_guard<std::mutex> hold(mutex);
    auto& bytes = made[{w, h}];
    // An empty string marks a size not drawn yet. The lock is held while drawing, so two threads
    // never draw the same size at once.
    if (bytes.empty()) bytes = pngPicture(w, h, 0x1C8A5A, grain);
    return Reply::content(bytes, "image/png");
  });
}

}  // namespace lumofake
