// The gallery's session, played one frame at a time through the runner's hooks: the home,
// select and gameplay screens of both modes, then each weapon's moment of the table, asking
// for a picture on the frames it keeps.
//
//   GalleryDriver driver(folder, 1080, 2340, false, result);
//   hooks.beforeFrame = [&](World& w) { return driver.BeforeFrame(w); };
//   hooks.afterFrame = [&](World& w, Window& win) { driver.AfterFrame(w, win); };
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/Gallery.h"
#include "engine/core/Math.h"

namespace engine {
class Window;
class World;
}  // namespace engine

namespace ruinbox {

// "<name>-<W>x<H>.png": how the gallery names a picture.
std::string GalleryPictureName(const std::string& name, int w, int h);

// The seeds the session starts from, and its city half.
constexpr unsigned long long kGalleryStartSeed = 1, kGalleryCitySeed = 2;

class GalleryDriver {
public:
    // With `untouched` every tap is left out (the pictures show each moment without its weapon).
    GalleryDriver(std::filesystem::path folder, int w, int h, bool untouched, GalleryResult& result)
        : folder_(std::move(folder)), w_(w), h_(h), untouched_(untouched), result_(result) {}

    // Feeds the frame; false once the session is over or failed.
    bool BeforeFrame(engine::World& world);
    // Saves the picture this frame was asked for, if any.
    void AfterFrame(engine::World& world, engine::Window& window);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    enum class Stage { Home, PlanetSelect, PlanetPlay, CityHome, CitySelect, CityPlay, Weapons, Done };
    enum class Step { Reset, Choose, Tapped, Picture };

    void Enter(Stage s, double now) {
        stage_ = s;
        since_ = now;
        clearSince_ = -1;
    }
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    void Picture(std::string name, bool weapon = false) {
        picture_ = std::move(name);
        pictureOfWeapon_ = weapon;
    }
    // True once the screen has been clear of the loading cover for `seconds`.
    bool Settled(double now, double seconds);
    bool Weapons(engine::World& world, double now);
    bool ResetMode(engine::World& world);
    std::string WhyUnavailable(const GalleryMoment& m) const;
    bool Choose(const GalleryMoment& m);
    bool TapPoint(const GalleryMoment& m, engine::Vector2& at) const;

    std::filesystem::path folder_;
    int w_, h_;
    bool untouched_;
    GalleryResult& result_;
    Stage stage_ = Stage::Home;
    double since_ = 0;
    std::string mode_ = "planet";
    size_t row_ = 0;
    Step step_ = Step::Reset;
    engine::Vector2 pointer_{0, 0};
    engine::Vector2 tap_{0, 0};
    bool held_ = false;
    double clearSince_ = -1;
    std::function<void()> then_;  // what follows a picture, done on the frame after it
    std::string picture_;  // the picture this frame is to be saved as
    bool pictureOfWeapon_ = false;
    std::string error_;
};

}  // namespace ruinbox
