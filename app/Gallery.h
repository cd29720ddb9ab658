// `ruinbox --gallery DIR`: draws, offscreen, every weapon at its most telling moment at a
// phone's size (1080x2340) and a window's (1280x720), plus the home, select and gameplay
// screens, and writes an index.html showing them side by side with their names. Each moment
// is one row of a table (weapon, seed, tap place, time after the tap), played from its seed,
// so the same build always draws the same gallery.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/AppOptions.h"

namespace ruinbox {

// One weapon's moment: in `mode` ("planet" or "city"), button `button` of the gameplay
// screen's weapon bar (weapon value button + 1), tapped at `tap` after the random source is
// seeded with `seed`, drawn `seconds` after the tap. Planet taps are in planet radii from its
// centre on screen, city taps in fractions of the screen (origin bottom-left). A sweep keeps
// the pointer held and moves it by that much (in the same units) until the picture.
struct GalleryMoment {
    const char* mode;
    const char* name;
    int button;
    unsigned long long seed;
    float tapX, tapY;
    float sweepX, sweepY;
    float seconds;
    const char* moment;  // what the picture shows
};

const std::vector<GalleryMoment>& GalleryMoments();

struct GalleryPicture {
    std::string file;     // in the gallery's folder
    float tapX, tapY;     // where the weapon was tapped, in pixels, origin bottom-left
};

struct GalleryResult {
    int drawn = 0;                          // weapon pictures written
    std::vector<GalleryPicture> weapons;    // each of them
    std::vector<std::string> missing;  // weapons this build cannot launch, with why
    std::vector<std::string> failed;   // weapons that could launch but drew no picture
    std::map<std::string, std::string> titles;  // "<mode>-<weapon>": the name on its button
};

// `--gallery`: both sizes (or only --size when given). Exit code 0 when every weapon this
// build can launch drew its pictures, 1 when one did not, 2 for a folder it cannot use.
int RunGallery(const AppOptions& options);
// Draws the gallery into options.gallery at each of `sizes`, offscreen, and writes the index.
// `untouched` plays the same session with every tap left out: each weapon's picture then
// shows the scene as it would be at that moment without the weapon.
GalleryResult DrawGallery(const AppOptions& options, const std::vector<std::pair<int, int>>& sizes,
                          bool untouched = false);

}  // namespace ruinbox
