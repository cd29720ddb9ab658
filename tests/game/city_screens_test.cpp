// The city select screen on the real first scene: stepping wraps round the catalogue, a
// swipe follows the finger and either springs back or slides to the neighbour, a drag past
// the screen's width keeps the pictures at their ends, an arrow's own press and release only
// puts the pictures back; and every city's picture is drawn from its own map.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/city/CityAerialPicture.h"
#include "game/city/UIChooseCity.h"
#include "game/shell/GameDataMgr.h"
#include "support/FirstSceneTest.h"
#include "support/ScreenHelpers.h"

namespace {

class CityScreens : public FirstSceneTest {
protected:
    void SetUp() override {
        FreshInstall(1080, 2340);
        OpenFirstScene();
        if (HasFatalFailure()) return;
        gm->gameDataMgr = std::make_unique<GameDataMgr>(gm);
        gm->gameDataMgr->InitData();
        const engine::Template* t = engine::Template::Load("Manager/SpriteMgrPrefab");
        ASSERT_NE(t, nullptr);
        world->Instantiate(*t, gm->transform());
        popups().ObjectLoading->SetActive(false);
        engine::GameObject* obj = popups().ShowPopup(PopupName::PopupChooseCity, CanvasType::CanvasMainHome);
        ASSERT_NE(obj, nullptr);
        screen = obj->GetComponent<UIChooseCity>();
        ASSERT_NE(screen, nullptr);
        Frames(2);
    }
    int Cities() const { return gm->gameDataMgr->maxCity; }
    void Drag(float fromX, float toX) {
        const float y = 1200;
        world->input.Press({fromX, y});
        Frames(1);
        world->input.Move({toX, y});
        Frames(1);
    }
    void Release(float x) {
        world->input.Release({x, 1200});
        Frames(1);
    }
    UIChooseCity* screen = nullptr;
};

TEST_F(CityScreens, SteppingWrapsRoundTheCatalogue) {
    ASSERT_GE(Cities(), 3);
    const int last = Cities() - 1;
    struct Case { int from; bool next; int to; };
    for (const Case& c : {Case{last, true, 0}, Case{0, false, last}, Case{1, true, 2}, Case{2, false, 1}}) {
        screen->current_index_city = c.from;
        c.next ? screen->OnNextCityEvent() : screen->OnPrevCityEvent();
        EXPECT_EQ(screen->current_index_city, c.to) << c.from << (c.next ? " next" : " prev");
        EXPECT_EQ(gm->generalVariables->currentCity, c.to);
        EXPECT_EQ(screen->txt_name_city->text, gm->gameDataMgr->dataCitys[size_t(c.to)].name);
        EXPECT_EQ(screen->go_icon_ads->activeSelf(), gm->gameDataMgr->dataCitys[size_t(c.to)].isUnlockByAds);
    }
}

TEST_F(CityScreens, ASwipeSpringsBackOrSlidesToTheNeighbour) {
    // 300 px (0.2 of a slide) springs back, 400 px (0.267) slides; right shows the previous city.
    struct Case { float dx; int change; const char* what; };
    const Case cases[] = {{300, 0, "springs back"}, {400, -1, "previous"}, {-400, +1, "next"}, {-300, 0, "springs back"}};
    for (const Case& c : cases) {
        const int before = screen->current_index_city;
        Drag(500, 500 + c.dx);
        EXPECT_NEAR(screen->deltaX, c.dx / 1500.0f, 1e-4f);
        EXPECT_LT(std::abs(screen->city_center->anchoredPosition.x), 1375.0f);
        EXPECT_GT(std::abs(screen->city_center->anchoredPosition.x), 0.0f) << "the centre picture follows the finger";
        Release(500 + c.dx);
        Frames(30);  // both the spring and the slide end well within half a second
        const int n = Cities();
        EXPECT_EQ(screen->current_index_city, ((before + c.change) % n + n) % n) << c.what;
        EXPECT_FALSE(screen->isSlidingCity);
        EXPECT_NEAR(screen->city_center->anchoredPosition.x, screen->pos_city_center.x, 1e-3f) << "at rest again";
        EXPECT_NEAR(screen->city_center->transform()->localScale().x, 1.0f, 1e-3f);
    }
}

TEST_F(CityScreens, ADragBeyondAWholeSlideKeepsThePicturesAtTheirEnds) {
    Drag(100, 100 + 2200);
    EXPECT_NEAR(screen->city_center->anchoredPosition.x, screen->pos_city_right.x, 1e-3f);
    EXPECT_NEAR(screen->city_left->anchoredPosition.x, screen->pos_city_center.x, 1e-3f);
    EXPECT_NEAR(screen->city_left->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(screen->city_center->transform()->localScale().x, 0.5f, 1e-3f);
    Release(2300);
}

TEST_F(CityScreens, EveryCityIsPicturedFromItsOwnMap) {
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < Cities(); ++i) {
        const PlanetLooks::Image img = CityAerialPicture::Draw(i, 160, 90);
        ASSERT_EQ(img.rgba.size(), 160u * 90u * 4u) << "city " << i;
        // The sky-coloured background covers little: the map fills the picture.
        int sky = 0;
        for (size_t p = 0; p < img.rgba.size(); p += 4) sky += img.rgba[p + 2] > 185 && img.rgba[p] < 190 && img.rgba[p + 1] > 150;
        EXPECT_LT(sky, 160 * 90 / 2) << "city " << i;
        seen.insert(img.rgba);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), Cities()) << "each city looks like itself";
    EXPECT_TRUE(CityAerialPicture::Draw(999, 16, 9).rgba.empty()) << "no map, no picture";
}

}  // namespace
