// The event hub: order of handlers, changes to the list while an event is raised, defaults.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/World.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"

namespace {

// Three subscribers A, B, C; one of them changes the list when it runs.
struct Listeners {
    OnEventNoPara ev;
    std::string calls;
    int a, b, c, d;  // their addresses are the owner keys
    void Add(int* who, char name) {
        ev.Add(who, [this, name] { calls += name; });
    }
    std::string Raise() {
        calls.clear();
        ev.Invoke();
        return calls;
    }
};

TEST(GameEventsRaise, ChangesDuringARaiseWaitForTheNextOne) {
    struct Case {
        const char* what;
        std::function<void(Listeners&)> duringA;
        const char* thisRaise;
        const char* nextRaise;
    };
    const Case cases[] = {
        {"nothing changes", [](Listeners&) {}, "ABC", "ABC"},
        {"A removes B, who still runs this time", [](Listeners& l) { l.ev.Remove(&l.b); }, "ABC", "AC"},
        {"A removes itself", [](Listeners& l) { l.ev.Remove(&l.a); }, "ABC", "BC"},
        {"A adds D, who waits for the next raise", [](Listeners& l) { l.Add(&l.d, 'D'); }, "ABC", "ABCD"},
        {"A removes and re-adds B", [](Listeners& l) { l.ev.Remove(&l.b); l.Add(&l.b, 'B'); }, "ABC", "ACB"},
        {"A removes everyone", [](Listeners& l) { l.ev.Remove(&l.a); l.ev.Remove(&l.b); l.ev.Remove(&l.c); }, "ABC", ""},
        {"A adds many (storage grows under the running handler)",
         [](Listeners& l) { for (int i = 0; i < 100; ++i) l.ev.Add(&l.d, [] {}); }, "ABC", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listeners l;
        bool once = false;
        l.ev.Add(&l.a, [&l, &c, &once] {
            l.calls += 'A';
            if (!once) c.duringA(l);
            once = true;
        });
        l.Add(&l.b, 'B');
        l.Add(&l.c, 'C');
        EXPECT_EQ(l.Raise(), c.thisRaise);
        EXPECT_EQ(l.Raise(), c.nextRaise);
    }
}

TEST(GameEventsRaise, ARaiseInsideARaiseSeesTheListAsItIsThen) {
    Listeners l;
    int depth = 0;
    l.ev.Add(&l.a, [&] {
        l.calls += 'A';
        if (depth++ == 0) {
            l.ev.Remove(&l.b);
            l.ev.Invoke();
        }
    });
    l.Add(&l.b, 'B');
    l.Add(&l.c, 'C');
    // Outer raise: A, then the inner raise (A, C), then B and C of the outer one.
    EXPECT_EQ(l.Raise(), "AACBC");
    EXPECT_EQ(l.Raise(), "AC");
}

TEST(GameEventsRaise, UnsubscribingRemovesTheLastOccurrence) {
    Listeners l;
    l.Add(&l.a, '1');
    l.Add(&l.b, 'B');
    l.Add(&l.a, '2');
    l.ev.Remove(&l.a);
    EXPECT_EQ(l.Raise(), "1B");
    l.ev.Remove(&l.c);  // never subscribed
    EXPECT_EQ(l.Raise(), "1B");
    EXPECT_EQ(l.ev.Count(), 2u);
}

TEST(GameEventsHub, DefaultHandlersPauseAndRestart) {
    engine::World world;
    GameMgr gm;
    gm.generalVariables = std::make_unique<GeneralVariables>(&gm);
    GameEvents events(&gm);
    events.onPauseGame.Invoke();
    EXPECT_TRUE(gm.generalVariables->isPauseGame);
    world.time.timeScale = 0;
    events.onRestart.Invoke();
    EXPECT_FALSE(gm.generalVariables->isPauseGame);
    EXPECT_EQ(world.time.timeScale, 1.0f);
    // The other events start empty; raising them does nothing.
    events.onSwitchPlanet.Invoke();
    events.onRestartCityDestroy.Invoke();
    EXPECT_EQ(events.onSwitchPlanet.Count(), 0u);

    float strength = 0;
    events.onEarthQuake.Add(&strength, [&](float s) { strength += s; });
    events.onEarthQuake.Invoke(25);
    EXPECT_EQ(strength, 25.0f);
}

}  // namespace
