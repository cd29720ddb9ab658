// A built-in heavy scenario that `--stress` plays: it feeds the pointer before every frame
// as a player would, says when its seconds of play are over, and which frames are play (the
// frames the run measures). The planet's and the city's drivers derive from it:
//
//   std::unique_ptr<StressDriver> stress = std::make_unique<PlanetStress>(world);
//   while (!stress->Done(60)) { stress->BeforeFrame(); world.Step(dt); }
//   if (stress->failed()) Log::Error("{}", stress->error());
#pragma once

#include <string>

class StressDriver {
public:
    virtual ~StressDriver() = default;

    // Feeds this frame's pointer; call once before each World::Step.
    virtual void BeforeFrame() = 0;
    // True once `seconds` of play have passed, or the run failed.
    virtual bool Done(double seconds) const = 0;
    // True on the frames of play, after start-up and scene loads.
    virtual bool playing() const = 0;

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

protected:
    // `mode` names the driver in its error ("planet stress: ...").
    explicit StressDriver(std::string mode) : mode_(std::move(mode)) {}
    // The first failure ends the run; later ones are not reported.
    void Fail(std::string message) {
        if (error_.empty()) error_ = mode_ + " stress: " + std::move(message);
    }

private:
    std::string mode_;
    std::string error_;
};
