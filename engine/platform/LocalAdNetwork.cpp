/*
 * Imitates an ad network with timers and a small state machine. A load takes a unit from Idle
 * through Loading to Ready, Show() uses that ad up and opens `showing_`, and Close() ends it.
 * Delayed work goes through Later(), tied to `lifetime_`, so callbacks may capture `this` and the
 * two Format members. `sessions_` and `bannerGeneration_` number the ads and banners, so that a
 * late timer can tell that its own has been replaced.
 */
#include "engine/platform/LocalAdNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

// Calls a copy: a handler may replace the very events it was called from.
template <class Fn, class... A>
void Fire(const Fn& handler, const A&... args) {
    // An event without a handler is skipped; calling an empty std::function would throw.
    if (!handler) return;
    Fn copy = handler;
    copy(args...);
}

}  // namespace

LocalAdNetwork::Options LocalAdNetwork::Options::FromSettings() {
    Options o;
    auto num = [](const char* key, double fallback) { return Settings::Number("ads", std::string("localNetwork.") + key, fallback); };
    o.initSeconds = std::max(0.0, num("initSeconds", o.initSeconds));
    o.fillSeconds = std::max(0.0, num("fillSeconds", o.fillSeconds));
    o.fillRate = std::clamp(num("fillRate", o.fillRate), 0.0, 1.0);
    // Clamped before the conversion: a setting past an int's range must not be undefined.
    o.noFillErrorCode = static_cast<int>(std::clamp(num("noFillErrorCode", o.noFillErrorCode), -2147483648.0, 2147483647.0));
    o.adSeconds = std::max(0.0, num("adSeconds", o.adSeconds));
    // At least a second, so the refresh cannot reschedule itself on every frame.
    o.bannerRefreshSeconds = std::max(1.0, num("bannerRefreshSeconds", o.bannerRefreshSeconds));
    o.revenuePerImpression = std::max(0.0, num("revenuePerImpression", o.revenuePerImpression));
    return o;
}

LocalAdNetwork::LocalAdNetwork(World& world, Options options) : world_(world), options_(options) {}

LocalAdNetwork::~LocalAdNetwork() = default;

double LocalAdNetwork::Now() const { return world_.time.unscaledTime; }

template <class F>
void LocalAdNetwork::Later(double seconds, F f) {
    world_.mainThread().PostDelayed(lifetime_, seconds, [f = std::move(f)]() mutable { f(); });
}

bool LocalAdNetwork::DrawFill() const {
    // The two extremes draw no random number, so they leave the random sequence untouched.
    if (options_.fillRate >= 1) return true;
    if (options_.fillRate <= 0) return false;
    return Random::value() < options_.fillRate;
}

void LocalAdNetwork::Initialize(const std::string&, std::function<void()> done) {
    // The embedded network has no accounts, so the key is accepted as it is and kept nowhere.
    ++initializeCalls_;
    // Joins the list before the state is looked at, so a call made during initialization is
    // answered along with the first one.
    if (done) initWaiters_.push_back(std::move(done));
    if (initializing_) return;
    if (initialized_) {
        Later(0, [this] {
            // Moved out before the loop, because a waiter may call Initialize again and add to the
            // list being walked.
            auto waiters = std::move(initWaiters_);
            initWaiters_.clear();
            for (auto& w : waiters) w();
        });
        return;
    }
    initializing_ = true;
    Later(options_.initSeconds, [this] {
        // Both flags change before the waiters run, so a waiter can load an ad at once.
        initializing_ = false;
        initialized_ = true;
        Log::Info("Local ad network ready");
        auto waiters = std::move(initWaiters_);
        initWaiters_.clear();
        for (auto& w : waiters) w();
    });
}

void LocalAdNetwork::Load(Format& format, const std::string& unit) {
    if (!initialized_) {
        Later(0, [&format, unit] {
            Fire(format.events.loadFailed, unit, AdErrorCode::NotInitialized);
        });
        return;
    }
    // A unit seen for the first time is inserted here as Idle, the enum's zero value.
    UnitState& state = format.units[unit];
    if (state != UnitState::Idle) return;  // already loading or loaded: one ad per unit
    state = UnitState::Loading;
    // Decided at the request, not at the answer, so random draws follow the order of the loads.
    const bool filled = DrawFill();
    Later(options_.fillSeconds, [this, &format, unit, filled] {
        UnitState& s = format.units[unit];
        if (s != UnitState::Loading) return;
        if (filled) {
            // Set before the event, so the handler can already show this ad; likewise a failed
            // unit is Idle again before its handler runs, which may then retry.
            s = UnitState::Ready;
            Fire(format.events.loaded, unit);
        } else {
            s = UnitState::Idle;
            Fire(format.events.loadFailed, unit, options_.noFillErrorCode);
        }
    });
}

bool LocalAdNetwork::IsReady(const Format& format, const std::string& unit) const {
    auto it = format.units.find(unit);
    return it != format.units.end() && it->second == UnitState::Ready;
}

void LocalAdNetwork::Show(Format& format, const std::string& unit) {
    int error = 0;
    if (showing_) {
        error = AdErrorCode::FullscreenAlreadyShowing;
    } else if (!IsReady(format, unit)) {
        error = AdErrorCode::NotReady;
    }
    if (error) {
        Later(0, [&format, unit, error] {
            Fire(format.events.displayFailed, unit, error);
        });
        return;
    }
    // Idle from the start of the showing, so the next ad for this unit can load while this one
    // plays.
    format.units[unit] = UnitState::Idle;  // an ad is shown once
    showing_ = std::make_unique<Showing>();
    showing_->format = &format;
    showing_->unit = unit;
    showing_->endsAt = Now() + options_.adSeconds;
    showing_->session = ++sessions_;
    const double revenue = options_.revenuePerImpression;
    Later(0, [&format, unit, revenue] {
        Fire(format.events.displayed, unit);
        Fire(format.events.revenuePaid, unit, revenue);
    });
    if (format.rewarded) {
        Later(options_.adSeconds, [this, session = showing_->session] {
            // The session keeps an old timer off a newer ad. With 5-second ads, if the first is
            // closed at 2 s and a second opens at 3 s, the first timer fires at 5 s, sees another
            // session and grants nothing.
            if (showing_ && showing_->session == session) GrantReward();
        });
    }
}

void LocalAdNetwork::GrantReward() {
    // Both the countdown timer and Close() can get here; `rewardGranted` limits each showing to
    // one reward.
    if (!showing_ || !showing_->format->rewarded || showing_->rewardGranted) return;
    showing_->rewardGranted = true;
    Fire(showing_->format->events.rewarded, showing_->unit, AdReward{});
}

LocalAdNetwork::Overlay LocalAdNetwork::overlay() const {
    Overlay o;
    if (!showing_) return o;
    o.showing = true;
    o.rewarded = showing_->format->rewarded;
    o.unit = showing_->unit;
    o.secondsLeft = std::max(0.0, showing_->endsAt - Now());
    o.canClose = o.rewarded || o.secondsLeft <= 0;
    o.rewardGranted = showing_->rewardGranted;
    return o;
}

bool LocalAdNetwork::Close() {
    const Overlay o = overlay();
    // With no ad showing `canClose` is false, so this also covers a null `showing_`.
    if (!o.canClose) return false;
    // The countdown may have ended earlier in this frame than its timer was drained.
    if (o.rewarded && o.secondsLeft <= 0) GrantReward();
    Format* format = showing_->format;
    const std::string unit = showing_->unit;
    // Cleared before the hidden event is posted, so its handler can show another ad.
    showing_.reset();
    Later(0, [format, unit] {
        Fire(format->events.hidden, unit);
    });
    return true;
}

float LocalAdNetwork::AdaptiveBannerHeight() const {
    // Converts pixels to units of 1/160 inch: 1080 pixels at 480 dpi are 360 units, giving height
    // 50, while 1600 at 320 dpi are 800, giving 90.
    const float widthDp = static_cast<float>(Screen::width()) * 160.0f / Screen::dpi();
    return widthDp >= 728.0f ? 90.0f : 50.0f;
}

LocalAdNetwork::Banner LocalAdNetwork::banner() const {
    Banner b = banner_;
    // Worked out on each call, so it follows the screen: 50 units at 480 dpi are 150 pixels.
    b.heightPixels = b.created ? AdaptiveBannerHeight() * Screen::dpi() / 160.0f : 0.0f;
    return b;
}

void LocalAdNetwork::CreateBanner(const std::string& unit, BannerPosition position, const Color& background) {
    // Starts from a blank banner, so a new one stays hidden until ShowBanner names its unit.
    banner_ = Banner{};
    banner_.created = true;
    banner_.unit = unit;
    banner_.position = position;
    banner_.background = background;
    // The new generation makes timers of the previous banner do nothing when they fire.
    LoadBanner(++bannerGeneration_);
}

void LocalAdNetwork::LoadBanner(uint64_t generation) {
    // Before initialization no random number is drawn, and the load ends in NotInitialized after
    // the usual delay.
    const bool filled = initialized_ && DrawFill();
    const int error = initialized_ ? options_.noFillErrorCode : AdErrorCode::NotInitialized;
    Later(options_.fillSeconds, [this, generation, filled, error] {
        if (generation != bannerGeneration_) return;  // a newer banner replaced this one
        // Copied, because a handler may call CreateBanner and change `banner_` between the events.
        const std::string unit = banner_.unit;
        if (filled) {
            banner_.loaded = true;
            Fire(bannerEvents_.loaded, unit);
            if (banner_.visible) Fire(bannerEvents_.revenuePaid, unit, options_.revenuePerImpression);
        } else {
            Fire(bannerEvents_.loadFailed, unit, error);
        }
        // Checked again after the handlers: if one made a new banner, that banner has its own
        // refresh chain. Failed loads are retried this way too. The wait starts at the answer, so
        // the default cycle is 30 + 1.5 = 31.5 seconds.
        if (generation == bannerGeneration_) {
            Later(options_.bannerRefreshSeconds, [this, generation] {
                if (generation == bannerGeneration_) LoadBanner(generation);
            });
        }
    });
}

void LocalAdNetwork::ShowBanner(const std::string& unit) {
    // A unit other than the current banner's is ignored. Visibility does not affect loading, so a
    // hidden banner keeps refreshing but earns no revenue.
    if (banner_.created && banner_.unit == unit) banner_.visible = true;
}

void LocalAdNetwork::HideBanner(const std::string& unit) {
    if (banner_.created && banner_.unit == unit) banner_.visible = false;
}

}  // namespace engine
