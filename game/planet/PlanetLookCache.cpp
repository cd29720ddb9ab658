#include "game/planet/PlanetLookCache.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/planet/PlanetLookFile.h"

namespace {

using PlanetLooks::Look;

struct Slot {
    std::mutex making;  // held while the map is read or drawn; guards `texture` and `onDisk`
    std::shared_ptr<engine::Texture> texture;
    bool onDisk = false;
    std::atomic<bool> wanted{false};  // a caller waits for it: the background thread yields it
};

class Cache {
public:
    ~Cache() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    std::shared_ptr<Slot> SlotOf(const Look& look) {
        std::lock_guard lock(mutex_);
        auto& slot = slots_[look];
        if (!slot) slot = std::make_shared<Slot>();
        return slot;
    }

    std::filesystem::path Folder() {
        std::lock_guard lock(mutex_);
        return folder_;
    }
    void SetFolder(const std::filesystem::path& folder) {
        std::lock_guard lock(mutex_);
        folder_ = folder;
    }

    void MakeAhead(std::vector<Look> looks, size_t urgent) {
        {
            std::lock_guard lock(mutex_);
            queue_.assign(looks.begin(), looks.end());
            if (!thread_.joinable()) {
                urgent_ = std::min(urgent, looks.size());
                thread_ = std::thread([this] { Run(); });
            }
        }
        wake_.notify_all();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
    }

    bool quitting() const { return quit_.load(std::memory_order_relaxed); }

private:
    void Run() {
        pthread_setname_np(pthread_self(), "planet looks");
        bool lowest = false;
        for (;;) {
            Look look;
            std::filesystem::path folder;
            {
                std::unique_lock lock(mutex_);
                busy_ = false;
                if (queue_.empty()) idle_.notify_all();
                wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
                if (quit_) return;
                // Past the urgent maps, the lowest priority: on a small machine the game's own
                // threads then always come first. (A thread may not climb back up.)
                if (!lowest && urgent_ == 0) {
                    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
                    lowest = true;
                }
                if (urgent_ > 0) --urgent_;
                look = queue_.front();
                queue_.pop_front();
                folder = folder_;
                busy_ = true;
            }
            MakeOne(look, folder);
        }
    }

    void MakeOne(const Look& look, const std::filesystem::path& folder);

    std::mutex mutex_;  // guards everything below but the slots' contents
    std::map<Look, std::shared_ptr<Slot>> slots_;
    std::filesystem::path folder_;
    std::deque<Look> queue_;
    size_t urgent_ = 0;  // maps still to make at normal priority
    bool busy_ = false;
    std::atomic<bool> quit_{false};
    std::condition_variable wake_, idle_;
    std::thread thread_;
};

Cache& TheCache() {
    // Made on first use, so it is destroyed (and its thread joined) before anything it uses.
    static Cache cache;
    return cache;
}

std::filesystem::path FileOf(const std::filesystem::path& folder, const Look& look) {
    return folder.empty() ? std::filesystem::path() : folder / PlanetLookFile::Name(look);
}

// The map of `look` from its file in `folder`, else drawn; `read` says which.
PlanetLooks::Image ReadOrDraw(const Look& look, const std::filesystem::path& folder, bool& read) {
    PlanetLooks::Image img;
    const std::filesystem::path file = FileOf(folder, look);
    read = !file.empty() && PlanetLookFile::Load(file, look, img);
    if (!read) img = PlanetLooks::Draw(look);
    return img;
}

// Keeps `img` as the slot's map; the caller holds `slot.making`.
void Keep(Slot& slot, const Look& look, PlanetLooks::Image&& img, bool onDisk) {
    auto tex = PlanetLooks::ToTexture(std::move(img));
    if (look.kind < Look::kClouds) tex->name = "planet surface";
    slot.texture = std::move(tex);
    slot.onDisk = onDisk;
}

void Cache::MakeOne(const Look& look, const std::filesystem::path& folder) {
    std::shared_ptr<Slot> slot = SlotOf(look);
    std::shared_ptr<engine::Texture> toSave;
    {
        std::lock_guard lock(slot->making);
        if (!slot->texture) {
            // Drawn on this thread alone; a caller who wants it now, or the game's end, stops
            // it between rows, and a map not drawn to its last row is never kept.
            bool cut = false;
            PlanetLooks::DrawSeriallyOnThisThread([&] {
                cut = slot->wanted.load(std::memory_order_relaxed) || quitting();
                return cut;
            });
            bool read = false;
            PlanetLooks::Image img = ReadOrDraw(look, folder, read);
            PlanetLooks::DrawSeriallyOnThisThread({});
            if (cut) return;
            Keep(*slot, look, std::move(img), read);
        }
        if (!slot->onDisk && !folder.empty()) toSave = slot->texture;
    }
    if (!toSave) return;
    // The texture's pixels never change once made, so it is saved outside the lock.
    const std::filesystem::path file = FileOf(folder, look);
    const bool saved = PlanetLookFile::Save(file, look, toSave->pixels());
    if (!saved)
        engine::Log::WarnOnce("planet-look-cache", "planet map cache '{}' cannot be written; it is drawn again next time",
                              file.string());
    std::lock_guard lock(slot->making);
    slot->onDisk = saved;
}

}  // namespace

std::shared_ptr<engine::Texture> PlanetLookCache::Texture(const Look& look) {
    Cache& cache = TheCache();
    std::shared_ptr<Slot> slot = cache.SlotOf(look);
    slot->wanted = true;  // the background thread, if it is drawing this one, leaves it to us
    std::lock_guard lock(slot->making);
    if (!slot->texture) {
        bool read = false;
        PlanetLooks::Image img = ReadOrDraw(look, cache.Folder(), read);
        Keep(*slot, look, std::move(img), read);
    }
    slot->wanted = false;
    return slot->texture;
}

void PlanetLookCache::SetFolder(const std::filesystem::path& folder) { TheCache().SetFolder(folder); }
std::filesystem::path PlanetLookCache::folder() { return TheCache().Folder(); }
void PlanetLookCache::MakeAhead(std::vector<Look> looks, size_t urgent) { TheCache().MakeAhead(std::move(looks), urgent); }
void PlanetLookCache::WaitMadeAhead() { TheCache().WaitIdle(); }
void PlanetLookCache::Forget(const Look& look) {
    std::shared_ptr<Slot> slot = TheCache().SlotOf(look);
    std::lock_guard lock(slot->making);
    slot->texture.reset();
    slot->onDisk = false;
}
