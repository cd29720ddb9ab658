// citygen: writes the city content from fixed seeds and city descriptions: the four maps
// ("MapUVX/Map0".."Map3"), the building, tree, slab and car templates they place
// ("MapUVX/Buildings|Trees|Ground|Cars/..."), the tower styles ("Towers/{style}/...") and the
// city materials ("Materials/City/..."). Every building is cut here, the way real ones
// crumble: floor slabs, wall panels split at uneven points, corner columns, roof slabs and
// parapet chunks, each a box fraction with its own collider.
//
//   citygen <content folder>     # rewrites the city files under that folder
//
// The output is committed; the same program always writes the same bytes (own random
// source, numbers rounded to centimetres), which a test checks.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// --- small pieces ---

struct V3 {
    // The zero defaults carry meaning further down: an empty {} for a Piece's rot is "not turned",
    // and a zero footprint falls back to the body box.
    double x = 0, y = 0, z = 0;
};

// Rounds to the nearest hundredth. A tiny negative such as -0.003 rounds to minus zero, which
// equals 0 in the comparison and is replaced by plain 0.0, so the output bytes don't depend on the
// sign of a rounding residue.
double R2(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;  // no "-0.0"
}
Json Vec(const V3& v) { return Json::array({R2(v.x), R2(v.y), R2(v.z)}); }
// Shortest text of a number at two decimals, for use in mesh and texture names: 2.25 stays "2.25",
// 3.5 loses one zero, 10 goes from "10.00" to "10." and then "10". The zeros before the point
// survive because the stripping stops at the point, which "%.2f" always prints.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", R2(v));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// splitmix64: the same numbers on every machine and compiler.
struct Rng {
    uint64_t s;
    // The multiply and offset spread small seeds such as 1, 2, 3 far apart, and keep seed 0 from
    // starting at state 0.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // Steps the state by a constant and scrambles a copy of it, so each call uses up exactly one
    // step. The arithmetic relies on unsigned wrap-around.
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is
    // at least 0 and stays below 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    double Range(double a, double b) { return a + (b - a) * Unit(); }
    // Picks from a up to bExcluded - 1. An empty or reversed range returns a without drawing, so
    // it leaves the sequence where it was.
    int Int(int a, int bExcluded) { return bExcluded <= a ? a : a + static_cast<int>(Next() % static_cast<uint64_t>(bExcluded - a)); }
    // Takes one number whatever p is, so changing a probability does not by itself shift the later
    // draws; only the branch taken can. With p = 0 it never succeeds, as Unit() is never below 0.
    bool Chance(double p) { return Unit() < p; }
};

// FNV-1a: a seed from a name, the same everywhere.
uint64_t NameSeed(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned keeps the hash the same whether plain char is signed or not.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    // Only the low 24 bits are kept, so seeds lie below 16777216. Renaming a building kind or
    // tower style changes its seed and therefore its cuts.
    return h & 0xffffff;
}

// The size goes into the mesh name at two decimals, so boxes that agree to the centimetre get the
// identical string. A 2.25 x 0.12 x 1.2 box becomes "mesh:box?x=2.25&y=0.12&z=1.2".
std::string BoxMesh(const V3& s) { return "mesh:box?x=" + Num(s.x) + "&y=" + Num(s.y) + "&z=" + Num(s.z); }

// --- materials ---

struct Material {
    // The bare name, without the folder. Mat() and the write loop in main each add
    // "Materials/City/" in front, and the two prefixes have to stay equal for references to
    // resolve.
    std::string name;
    Json json;
};
// Filled by AddStandard and written out by main in the order of the calls. Entries are only
// appended, so building the materials a second time would list each one twice.
std::vector<Material> gMaterials;

// Joins strings without looking the name up in gMaterials, so a misspelt material goes into the
// output unnoticed.
std::string Mat(const std::string& name) { return "Materials/City/" + name; }

// Queues one material. An empty tex or an empty emission leaves its property out altogether
// instead of writing an empty value, and the colour defaults to white so that a texture keeps its
// own tones.
void AddStandard(const std::string& name, const std::string& tex, double gloss, std::vector<double> color = {1, 1, 1},
                 std::vector<double> emission = {}) {
    Json props = Json::object();
    props["_Color"] = color;
    if (!tex.empty()) props["_MainTex"] = tex;
    props["_Glossiness"] = gloss;
    props["_RimColor"] = Json::array({0.05, 0.06, 0.08});
    if (!emission.empty()) props["_EmissionColor"] = emission;
    gMaterials.push_back({name, Json{{"shader", "Standard"}, {"properties", props}}});
}

// Builds a texture name whose parameters are all in the string. lit and margin pass through Num,
// so differences below a hundredth are lost; the colours go in exactly as given.
std::string Facade(const std::string& wall, const std::string& glass, int cols, int rows, double lit, double margin, int seed) {
    return "texture:facade?size=128&cols=" + std::to_string(cols) + "&rows=" + std::to_string(rows) + "&wall=" + wall +
           "&glass=" + glass + "&lit=" + Num(lit) + "&margin=" + Num(margin) + "&seed=" + std::to_string(seed);
}
std::string Rock(const std::string& a, const std::string& b, int seed, int scale) {
    return "texture:rock?size=256&seed=" + std::to_string(seed) + "&scale=" + std::to_string(scale) + "&color1=" + a +
           "&color2=" + b;
}

// Must run before main writes the materials. The names given here are the ones that pieces, cars,
// roads and maps use, so renaming one means changing its users too. Each textured material has its
// own seed; reusing one with the same colours and scale would give the same texture name.
void BuildMaterials() {
    AddStandard("Concrete", Rock("#807c76", "#bdb8ae", 11, 6), 0.1);
    AddStandard("ConcreteDark", Rock("#545250", "#878480", 12, 6), 0.1);
    AddStandard("Brick", Rock("#6e2f22", "#a65a40", 13, 12), 0.05);
    AddStandard("Stone", Rock("#8c8070", "#cfc4ad", 14, 5), 0.08);
    AddStandard("RoofTar", Rock("#2c2d30", "#484a4e", 15, 8), 0.05);
    AddStandard("RoofTile", Rock("#7a2a1c", "#b4523a", 16, 10), 0.12);
    AddStandard("RoofCopper", Rock("#3f7a6a", "#74b09a", 17, 7), 0.2);
    AddStandard("Metal", Rock("#767e86", "#aab3bb", 18, 4), 0.45);
    AddStandard("MetalRust", Rock("#6b4a34", "#a37452", 19, 6), 0.2);
    AddStandard("FacadeCream", Facade("#d8cdb4", "#324250", 2, 1, 0.25, 0.2, 1), 0.15);
    AddStandard("FacadeBrick", Facade("#934634", "#2a3440", 2, 1, 0.3, 0.24, 2), 0.08);
    AddStandard("FacadeOffice", Facade("#a9adb2", "#304a60", 3, 1, 0.15, 0.1, 3), 0.35);
    AddStandard("FacadeGlass", Facade("#304050", "#4d7fa8", 3, 1, 0.12, 0.05, 4), 0.8);
    AddStandard("FacadeTeal", Facade("#c9d6d2", "#284048", 2, 1, 0.2, 0.16, 5), 0.3);
    AddStandard("FacadeIndustrial", Facade("#b2ab9c", "#3a4850", 4, 1, 0.05, 0.3, 6), 0.1);
    AddStandard("FacadePastel", Facade("#e3b9a0", "#303c48", 2, 1, 0.3, 0.22, 7), 0.1);
    AddStandard("FacadeShop", Facade("#e6e0d0", "#486878", 1, 1, 0.6, 0.08, 8), 0.3);
    AddStandard("FacadeDeco", Facade("#e0d2a8", "#283848", 3, 1, 0.3, 0.18, 9), 0.25);
    AddStandard("Asphalt", Rock("#303234", "#434548", 21, 16), 0.05);
    AddStandard("Sidewalk", Rock("#6f6c66", "#8d8980", 22, 10), 0.05);
    AddStandard("Land", Rock("#4a5238", "#66704c", 31, 12), 0.02);
    // No texture, just a flat colour with a faint emission, for the dashes that MapJson lays on
    // the roads.
    AddStandard("LaneMark", "", 0.2, {0.95, 0.93, 0.85}, {0.08, 0.08, 0.07});
    AddStandard("Grass", Rock("#3f6a2c", "#6b9a44", 23, 8), 0.02);
    AddStandard("Water", Rock("#163c5c", "#2c6a8c", 24, 5), 0.9);
    AddStandard("Plaza", Rock("#7e7566", "#a09684", 25, 14), 0.1);
    AddStandard("Trunk", Rock("#402c1c", "#6a4a30", 26, 10), 0.02);
    AddStandard("Leaves", Rock("#2c5a24", "#52923a", 27, 6), 0.05);
    AddStandard("LeavesDark", Rock("#1e4420", "#3a6c32", 28, 6), 0.05);
    AddStandard("LeavesAutumn", Rock("#a2561c", "#d89a32", 29, 6), 0.05);
    AddStandard("Awning", Rock("#a8262a", "#d23c3a", 30, 3), 0.1);
    AddStandard("CarRed", "", 0.7, {0.72, 0.08, 0.07});
    AddStandard("CarBlue", "", 0.7, {0.1, 0.25, 0.65});
    AddStandard("CarYellow", "", 0.4, {0.92, 0.72, 0.08});
    AddStandard("CarWhite", "", 0.4, {0.8, 0.8, 0.78});
    AddStandard("CarGreen", "", 0.7, {0.12, 0.42, 0.22});
    AddStandard("CarGlass", "", 0.9, {0.08, 0.1, 0.13});
    AddStandard("Tire", "", 0.1, {0.05, 0.05, 0.05});
    AddStandard("Lamp", "", 0.3, {1, 0.9, 0.6}, {0.9, 0.7, 0.3});
}

// --- breakable objects ---

// One fraction: a box of `size` centred at `pos` (the object's space), turned by `rot`.
struct Piece {
    // rot is in degrees about each axis, and pos is the box's centre, not its bottom: a box of
    // height h standing on y0 needs y = y0 + h / 2.
    V3 pos, size, rot;
    // A bare material name; Fraction adds the folder through Mat().
    std::string mat;
};

Json Fraction(int index, const Piece& p) {
    const double volume = p.size.x * p.size.y * p.size.z;
    Json f = Json::object();
    // Named by position in the pieces list, so inserting a piece in the middle renames the ones
    // after it.
    f["name"] = "f" + std::to_string(index);
    f["layer"] = "debris";
    f["tag"] = "debris";
    f["position"] = Vec(p.pos);
    // A rotation is written only when some axis is turned; straight pieces have no such key.
    if (p.rot.x != 0 || p.rot.y != 0 || p.rot.z != 0) f["rotation"] = Vec(p.rot);
    f["components"] = Json::array({
        Json{{"type", "Rigidbody"}, {"mass", R2(std::clamp(volume * 5.0, 2.0, 50.0))}, {"drag", 0.2}, {"angularDrag", 1.0}, {"isKinematic", true}},
        Json{{"type", "BoxCollider"}, {"size", Vec(p.size)}, {"enabled", false}},
        Json{{"type", "MeshRenderer"}, {"mesh", BoxMesh(p.size)}, {"material", Mat(p.mat)}},
    });
    return f;
}

// A building, tree, slab or tower part while it is being cut: the builders append to pieces and
// set the box and flags, then BreakableJson turns the whole into a template.
struct Breakable {
    Breakable() = default;
    Breakable(std::string n, V3 b) : name(std::move(n)), box(b) {}
    std::string name;
    V3 box;            // whole-body box, bottom at y = 0
    // Lifts the body collider: its centre is boxBottom + box.y / 2, so with 0 a box 6.9 high is
    // centred at 3.45 and stands on the ground.
    double boxBottom = 0;
    // Written out as DamageBreakTower. The values set here run from 90 for trees to 320 for the
    // church and the tower ground pieces.
    int threshold = 250;
    bool isGround = false, isTree = false;
    std::vector<Piece> pieces;
    // Read only through FootX and FootZ, which fall back to the box axis by axis where this is
    // zero. It affects where a map may place the building, not its collider.
    V3 footprint;  // ground area when wider than the whole-body box (x, z)
    double FootX() const { return footprint.x > 0 ? footprint.x : box.x; }
    double FootZ() const { return footprint.z > 0 ? footprint.z : box.z; }
};

// Writes one parent body with a single box collider around the whole, and the pieces as its
// children. Json is the insertion-ordered kind, so the order of the assignments here is the order
// of the keys in the file; swapping two of them changes the output.
Json BreakableJson(const Breakable& b) {
    Json j = Json::object();
    j["name"] = b.name;
    j["layer"] = "debris";
    Json gfc = Json{{"type", "GroupFractionController"}, {"DamageBreakTower", b.threshold}};
    if (b.isGround) gfc["isGround"] = true;
    if (b.isTree) gfc["isTree"] = true;
    Json body = Json{{"type", "Rigidbody"}, {"mass", 60}};
    // Ground pieces stay put as kinematic bodies; the others get an ordinary body of mass 60,
    // whatever their size.
    if (b.isGround) body["isKinematic"] = true;
    j["components"] = Json::array({
        body,
        Json{{"type", "BoxCollider"}, {"size", Vec(b.box)}, {"center", Vec({0, b.boxBottom + b.box.y / 2, 0})}},
        gfc,
        Json{{"type", "StaticBatchRenderer"}},
    });
    Json children = Json::array();
    for (size_t i = 0; i < b.pieces.size(); ++i) children.push_back(Fraction(static_cast<int>(i), b.pieces[i]));
    j["children"] = std::move(children);
    return j;
}

// A wall of one storey from a0 to a1 along x (facing z, at z = `at`) or along z (facing x,
// at x = `at`), split at uneven points into panels of about `panel` units, as concrete
// breaks at its weakest seams. Panels stop a centimetre short of each seam: freed side by
// side they would start in contact with both neighbours, and those side contacts, which
// carry no load, were a third of what the physics had to solve as a building fell.
void Wall(Breakable& b, Rng& rng, bool alongX, double a0, double a1, double y0, double h, double at, double t,
          const std::string& mat, double panel) {
    constexpr double kSeam = 0.01;
    const double len = a1 - a0;
    // Rounds to the nearest whole number of panels, with at least one for short walls. The front
    // of an 8 wide block with 0.5 columns is 7 long; at 3.6 per panel that is 1.94, so 2 panels.
    const int n = std::max(1, static_cast<int>(std::round(len / panel)));
    std::vector<double> cuts{a0};
    // Each inner cut moves by at most 0.22 of an even panel width, so two neighbouring cuts stay
    // at least 0.56 of a width apart and the list remains in ascending order. For a wall of 7 in
    // two panels the cut falls between 2.73 and 4.27 from its start. A one-panel wall draws no
    // number.
    for (int i = 1; i < n; ++i) cuts.push_back(a0 + len * (i + rng.Range(-0.22, 0.22)) / n);
    cuts.push_back(a1);
    for (int i = 0; i < n; ++i) {
        // The seam comes off the width while the centre stays between the cuts, so each panel
        // gives up half a centimetre at either end and neighbours are one centimetre apart before
        // rounding.
        const double mid = (cuts[i] + cuts[i + 1]) / 2, w = cuts[i + 1] - cuts[i] - kSeam;
        if (alongX)
            b.pieces.push_back({{mid, y0 + h / 2, at}, {w, h, t}, {}, mat});
        else
            b.pieces.push_back({{at, y0 + h / 2, mid}, {t, h, w}, {}, mat});
    }
}

// Materials and measures for one storey. The values are given by position, and the constructor's
// last argument is the reverse of the walls field: open = true means no walls.
struct StoreyStyle {
    StoreyStyle() = default;
    StoreyStyle(std::string w, std::string f, double t, double c, double p, bool open = false)
        : wall(std::move(w)), frame(std::move(f)), thickness(t), column(c), panel(p), walls(!open) {}
    std::string wall = "FacadeCream";
    std::string frame = "Concrete";  // slabs and columns
    double thickness = 0.3;
    // Side of the square corner columns. It is larger than the wall thickness in the styles used
    // here, so columns are flush outside and stick out inwards.
    double column = 0.5;
    // Wanted panel width. Wall rounds to a whole number of panels, so the real width differs.
    double panel = 4.0;
    bool walls = true;  // an open storey (car park) has slabs and columns only
};

// One storey of a w x d box: the floor slab, four walls between four corner columns.
void Storey(Breakable& b, Rng& rng, double w, double d, double y0, double h, const StoreyStyle& s, bool slab = true) {
    // y0 is the storey's underside and h its full height including the slab. The slab ends one
    // centimetre inside the outer faces of the walls.
    const double t = s.thickness, c = s.column, hw = w / 2, hd = d / 2;
    if (slab) b.pieces.push_back({{0, y0 + 0.125, 0}, {w - 0.02, 0.25, d - 0.02}, {}, s.frame});
    // Without a slab, walls and columns start at y0 and take over its 0.25, so the storey ends at
    // y0 + h either way and the next one still sits right on top.
    const double wy = slab ? y0 + 0.25 : y0;
    const double wh = slab ? h - 0.25 : h;
    for (int i = 0; i < 4; ++i) {
        // The two low bits of i choose the signs, giving the four corners: 0 is (-x, -z), 1 is
        // (+x, -z), 2 is (-x, +z) and 3 is (+x, +z).
        const double sx = (i & 1) ? 1 : -1, sz = (i & 2) ? 1 : -1;
        b.pieces.push_back({{sx * (hw - c / 2), wy + wh / 2, sz * (hd - c / 2)}, {c, wh, c}, {}, s.frame});
    }
    // An open storey returns before any wall is cut, so it draws no random numbers and its wall
    // material is never used.
    if (!s.walls) return;
    // The walls run from column to column, so they don't overlap at the corners. Each takes its
    // cuts from the same generator, in the order -z, +z, -x, +x; reordering these calls gives
    // every wall different seams.
    Wall(b, rng, true, -hw + c, hw - c, wy, wh, -hd + t / 2, t, s.wall, s.panel);
    Wall(b, rng, true, -hw + c, hw - c, wy, wh, hd - t / 2, t, s.wall, s.panel);
    Wall(b, rng, false, -hd + c, hd - c, wy, wh, -hw + t / 2, t, s.wall, s.panel);
    Wall(b, rng, false, -hd + c, hd - c, wy, wh, hw - t / 2, t, s.wall, s.panel);
}

// A flat roof: the slab, parapet chunks along the edges, maybe a plant room or water tank.
void FlatRoof(Breakable& b, Rng& rng, double w, double d, double y0, const std::string& slab, const std::string& parapet,
              bool extras) {
    // The roof slab is 0.3 thick and the parapet adds up to 0.6, so the roof tops out at y0 + 0.9.
    // That is the 0.9 in the callers' box heights, such as 15 + 0.9 = 15.9 for the apartment.
    b.pieces.push_back({{0, y0 + 0.15, 0}, {w, 0.3, d}, {}, slab});
    const double ph = 0.6, pt = 0.25;
    // The division is cut off, not rounded, so chunks come out longer rather than shorter: a width
    // of 8 gives 2 chunks of 4. A side under 3.5 still gets one.
    const int nx = std::max(1, static_cast<int>(w / 3.5)), nz = std::max(1, static_cast<int>(d / 3.5));
    for (int side = 0; side < 2; ++side) {
        const double z = (side ? 1 : -1) * (d / 2 - pt / 2);
        for (int i = 0; i < nx; ++i) {
            const double a = -w / 2 + w * i / nx, c = -w / 2 + w * (i + 1) / nx;
            // Two centimetres are left between chunks, and each height is drawn separately so the
            // edge looks uneven.
            b.pieces.push_back({{(a + c) / 2, y0 + 0.3 + ph / 2, z}, {c - a - 0.02, ph * rng.Range(0.85, 1.0), pt}, {}, parapet});
        }
        const double x = (side ? 1 : -1) * (w / 2 - pt / 2);
        for (int i = 0; i < nz; ++i) {
            // The chunks on the x sides begin and end one parapet thickness in from the corners,
            // because those on the z sides already run the full width.
            const double a = -d / 2 + pt + (d - 2 * pt) * i / nz, c = -d / 2 + pt + (d - 2 * pt) * (i + 1) / nz;
            b.pieces.push_back({{x, y0 + 0.3 + ph / 2, (a + c) / 2}, {pt, ph * rng.Range(0.85, 1.0), c - a - 0.02}, {}, parapet});
        }
    }
    // The limit of 3 belongs to the next line: 0.4 * 3 is 1.2, the smallest plant room, so above
    // it the size range can't turn upside down. A roof without extras draws nothing here.
    if (extras && w > 3 && d > 3) {
        const double ew = rng.Range(1.2, std::min(2.6, w * 0.4)), ed = rng.Range(1.2, std::min(2.6, d * 0.4));
        // The 0.5 keeps the box clear of the roof edge and so of the 0.25 thick parapet. The size
        // has to be drawn first, since the free range depends on it.
        const double ex = rng.Range(-w / 2 + ew / 2 + 0.5, w / 2 - ew / 2 - 0.5);
        const double ez = rng.Range(-d / 2 + ed / 2 + 0.5, d / 2 - ed / 2 - 0.5);
        b.pieces.push_back({{ex, y0 + 0.3 + 0.7, ez}, {ew, 1.4, ed}, {}, rng.Chance(0.5) ? "Metal" : "ConcreteDark"});
    }
}

// A gable roof over a w x d house: two sloping slabs meeting at the ridge, and the gable ends
// as stepped chunks.
void GableRoof(Breakable& b, Rng& rng, double w, double d, double y0, const std::string& tile, const std::string& gable) {
    // The ridge height is always 0.35 of the width, a pitch of about 35 degrees. Callers repeat
    // this factor when they set box.y, so both must change together. The roof draws no random
    // numbers, so adding or removing one leaves the building's other cuts alone.
    const double rise = w * 0.35;
    // Length of the sloping side from eave to ridge; for a width of 6 the rise is 2.1 and the
    // slope about 3.66.
    const double slope = std::sqrt((w / 2) * (w / 2) + rise * rise);
    const double angle = std::atan2(rise, w / 2) * 180.0 / 3.14159265358979;
    const int segs = std::max(1, static_cast<int>(d / 3.2));
    for (int side = 0; side < 2; ++side) {
        const double sx = side ? 1 : -1;
        for (int i = 0; i < segs; ++i) {
            // The tiles reach 0.2 beyond each gable end, so the strip being divided is d + 0.4
            // long.
            const double a = -d / 2 - 0.2 + (d + 0.4) * i / segs, c = -d / 2 - 0.2 + (d + 0.4) * (i + 1) / segs;
            // Each slab is centred a quarter of the width from the ridge line at half the rise,
            // and tilted so that its outer end is the low one. The extra 0.35 of length closes the
            // ridge and gives a small eave.
            b.pieces.push_back(
                {{sx * w / 4, y0 + rise / 2 + 0.1, (a + c) / 2}, {slope + 0.35, 0.2, c - a - 0.02}, {0, 0, -sx * angle}, tile});
        }
    }
    for (int end = 0; end < 2; ++end) {
        const double z = (end ? 1 : -1) * (d / 2 - 0.15);
        const int steps = 3;
        for (int k = 0; k < steps; ++k) {
            // A step is as wide as the triangle at the step's middle height, less 0.1. For a width
            // of 6 the three steps are 4.9, 2.9 and 0.9 wide.
            const double sw = w * (1.0 - (k + 0.5) / steps) - 0.1;
            b.pieces.push_back({{0, y0 + rise * (k + 0.5) / steps, z}, {sw, rise / steps, 0.3}, {}, gable});
        }
    }
    (void)rng;
}

// --- building kinds ---

using Kind = std::function<Breakable(Rng&)>;

// Stacks equal storeys from the ground up. The roof is not included: the caller adds it at storeys
// * h and then sets box.y to suit.
Breakable Block(const std::string& name, double w, double d, int storeys, double h, const StoreyStyle& s, Rng& rng,
                int threshold) {
    Breakable b{name, {w, storeys * h + 0.3, d}};
    b.threshold = threshold;
    for (int k = 0; k < storeys; ++k) Storey(b, rng, w, d, k * h, h, s);
    return b;
}

// The keys serve as template names, seeds and the names listed in CityPlan::kinds, so a rename
// must reach all of them. Each kind gets its own generator in main, so adding or changing one
// leaves the pieces of the others as they were.
std::map<std::string, Kind> BuildingKinds() {
    std::map<std::string, Kind> k;
    k["HousePitched"] = [](Rng& rng) {
        StoreyStyle s{"FacadePastel", "Stone", 0.3, 0.45, 3.5};
        Breakable b = Block("HousePitched", 6, 5, 2, 3, s, rng, 200);
        GableRoof(b, rng, 6, 5, 6, "RoofTile", "FacadePastel");
        // Two storeys of 3 plus the rise of a 6 wide gable: 6 + 2.1 = 8.1, the height of the
        // ridge.
        b.box.y = 6 + 6 * 0.35;
        return b;
    };
    k["Townhouse"] = [](Rng& rng) {
        StoreyStyle s{"FacadeBrick", "Stone", 0.3, 0.45, 3.0};
        Breakable b = Block("Townhouse", 5, 6, 3, 3, s, rng, 220);
        GableRoof(b, rng, 5, 6, 9, "RoofTile", "FacadeBrick");
        b.box.y = 9 + 5 * 0.35;
        return b;
    };
    k["RowHouse"] = [](Rng& rng) {
        StoreyStyle s{"FacadeCream", "Concrete", 0.3, 0.45, 3.5};
        Breakable b = Block("RowHouse", 7, 6, 3, 3, s, rng, 230);
        FlatRoof(b, rng, 7, 6, 9, "RoofTar", "Stone", false);
        b.box.y = 9.9;
        return b;
    };
    k["Apartment"] = [](Rng& rng) {
        StoreyStyle s{"FacadeTeal", "Concrete", 0.3, 0.5, 3.6};
        Breakable b = Block("Apartment", 8, 7, 5, 3, s, rng, 260);
        FlatRoof(b, rng, 8, 7, 15, "RoofTar", "Concrete", true);
        b.box.y = 15.9;
        return b;
    };
    k["OfficeBlock"] = [](Rng& rng) {
        StoreyStyle s{"FacadeOffice", "ConcreteDark", 0.3, 0.6, 4.0};
        Breakable b = Block("OfficeBlock", 9, 8, 6, 3.2, s, rng, 280);
        FlatRoof(b, rng, 9, 8, 19.2, "RoofTar", "ConcreteDark", true);
        b.box.y = 20.1;
        return b;
    };
    k["Hotel"] = [](Rng& rng) {
        StoreyStyle s{"FacadeDeco", "Stone", 0.3, 0.55, 3.8};
        Breakable b = Block("Hotel", 8, 8, 8, 3, s, rng, 300);
        FlatRoof(b, rng, 8, 8, 24, "RoofCopper", "Stone", true);
        b.box.y = 24.9;
        return b;
    };
    k["CornerShop"] = [](Rng& rng) {
        StoreyStyle shop{"FacadeShop", "Concrete", 0.25, 0.45, 3.0};
        StoreyStyle above{"FacadeCream", "Concrete", 0.3, 0.45, 3.5};
        // Assembled by hand instead of through Block because its two storeys have different
        // styles.
        Breakable b{"CornerShop", {7, 6.3, 6}};
        b.threshold = 200;
        Storey(b, rng, 7, 6, 0, 3, shop);
        Storey(b, rng, 7, 6, 3, 3, above);
        FlatRoof(b, rng, 7, 6, 6, "RoofTar", "Concrete", false);
        // The strips are 2.25 wide at a spacing of 2.3, leaving 5 cm between them, and are tilted
        // by 12 degrees. They stand out in front of the wall at z = -3.
        for (int i = 0; i < 3; ++i)  // the awning over the shop front, in three cloth strips
            b.pieces.push_back({{-2.3 + 2.3 * i, 2.6, -3.6}, {2.25, 0.12, 1.2}, {-12, 0, 0}, "Awning"});
        b.box.y = 6.9;
        return b;
    };
    k["Kiosk"] = [](Rng& rng) {
        StoreyStyle s{"FacadeShop", "Metal", 0.2, 0.3, 2.5};
        Breakable b = Block("Kiosk", 3.5, 3, 1, 2.8, s, rng, 150);
        // The roof is 0.4 larger than the 3.5 x 3 walls each way, an overhang of 0.2 on every
        // side.
        FlatRoof(b, rng, 3.9, 3.4, 2.8, "Awning", "Awning", false);
        b.box.y = 3.7;
        return b;
    };
    k["Warehouse"] = [](Rng& rng) {
        StoreyStyle s{"FacadeIndustrial", "MetalRust", 0.3, 0.6, 5.0};
        Breakable b = Block("Warehouse", 12, 8, 1, 6, s, rng, 260);
        // A saw-tooth roof in chunks.
        for (int i = 0; i < 4; ++i)
            b.pieces.push_back({{-4.5 + 3 * i, 6.6, 0}, {3.2, 0.2, 8.2}, {0, 0, 18}, i % 2 ? "Metal" : "MetalRust"});
        // The roof panels are 3.2 long and tilted by 18 degrees about a centre at 6.6, so they
        // reach from just above the walls at 6 to about 7.2.
        b.box.y = 7.2;
        return b;
    };
    k["Factory"] = [](Rng& rng) {
        StoreyStyle s{"FacadeIndustrial", "ConcreteDark", 0.3, 0.6, 4.5};
        Breakable b = Block("Factory", 10, 8, 2, 4, s, rng, 280);
        FlatRoof(b, rng, 10, 8, 8, "RoofTar", "ConcreteDark", false);
        // The chimney: stacked brick rings that break apart ring by ring.
        for (int i = 0; i < 6; ++i) {
            // Starts on top of the roof slab, 8 + 0.3. Six rings of 1.6 end at 17.9, and each ring
            // is a little narrower than the one below.
            const double y = 8.3 + i * 1.6;
            const double r = 0.75 - i * 0.04;
            b.pieces.push_back({{3.2, y + 0.8, 2.0 - r}, {2 * r, 1.6, 0.35}, {}, "Brick"});
            b.pieces.push_back({{3.2, y + 0.8, 2.0 + r}, {2 * r, 1.6, 0.35}, {}, "Brick"});
            // The two x-side plates fit between the z-side ones: the clear space is 2 * r - 0.35,
            // and one more centimetre is taken off so they don't touch.
            b.pieces.push_back({{3.2 - r, y + 0.8, 2.0}, {0.35, 1.6, 2 * r - 0.36}, {}, "Brick"});
            b.pieces.push_back({{3.2 + r, y + 0.8, 2.0}, {0.35, 1.6, 2 * r - 0.36}, {}, "Brick"});
        }
        // The body box covers the hall only; the chimney rises above it.
        b.box.y = 8.6;
        return b;
    };
    k["Tank"] = [](Rng& rng) {
        // A storage tank: octagonal rings of curved plates, three courses high, and a lid.
        Breakable b{"Tank", {6, 7.4, 6}};
        b.threshold = 240;
        // 2 * r * tan(22.5 degrees) is the side of an octagon whose flats lie r from the centre:
        // about 2.32 for 2.8. The extra 0.05 makes neighbouring plates meet at the corners.
        const double r = 2.8, plate = 2 * r * std::tan(3.14159265358979 / 8) + 0.05;
        for (int course = 0; course < 3; ++course)
            for (int i = 0; i < 8; ++i) {
                const double a = i * 45.0 + (course % 2) * 0.0;
                const double rad = a * 3.14159265358979 / 180.0;
                // The angle counts from +z, and the plate is turned by the same angle about y, so
                // its broad side always faces outwards.
                b.pieces.push_back({{r * std::sin(rad), course * 2.3 + 1.15, r * std::cos(rad)},
                                    {plate, 2.3 * rng.Range(0.98, 1.0), 0.25}, {0, a, 0}, course == 1 ? "Metal" : "MetalRust"});
            }
        // The lid is two equal squares turned 45 degrees against each other, which roughly follows
        // the octagon. It rests on the three courses: 3 * 2.3 + 0.15 = 7.05.
        b.pieces.push_back({{0, 7.05, 0}, {4.2, 0.3, 4.2}, {0, 22.5, 0}, "Metal"});
        b.pieces.push_back({{0, 7.05, 0}, {4.2, 0.3, 4.2}, {0, 67.5, 0}, "Metal"});
        return b;
    };
    k["Church"] = [](Rng& rng) {
        StoreyStyle nave{"FacadeCream", "Stone", 0.4, 0.6, 3.5};
        Breakable b{"Church", {7, 17, 10}};
        b.threshold = 320;
        // Only the lower nave storey has a floor, so the nave is one room 7 high; the upper walls
        // fill the height its slab would have taken.
        for (int k2 = 0; k2 < 2; ++k2) Storey(b, rng, 7, 10, k2 * 3.5, 3.5, nave, k2 == 0);
        GableRoof(b, rng, 7, 10, 7, "RoofCopper", "Stone");
        // The bell tower at the front, storey by storey, with its spire in chunks.
        StoreyStyle tower{"FacadeCream", "Stone", 0.35, 0.5, 3.0};
        // A scratch object: only its pieces are used, so its name and box don't matter.
        Breakable t{"tower", {3, 1, 3}};
        for (int k2 = 0; k2 < 4; ++k2) Storey(t, rng, 3, 3, k2 * 3, 3, tower, k2 > 0);
        // Copies each piece and moves the copy. Shifted by 6.6, the 3 deep tower spans z = -8.1 to
        // -5.1, just clear of the nave front at -5.
        for (Piece p : t.pieces) {
            p.pos.z -= 6.6;
            b.pieces.push_back(p);
        }
        for (int i = 0; i < 3; ++i)
            b.pieces.push_back({{0, 12.5 + i * 1.3, -6.6}, {2.6 - i * 0.8, 1.3, 2.6 - i * 0.8}, {0, 45, 0}, "RoofCopper"});
        // Replaces the box given at the start: the collider covers the nave up to its ridge at
        // 9.45, without the tower.
        b.box = {7, 9.5, 10};
        // Nave and tower together are 13.1 long, so a map has to find 13.2 of depth although the
        // box is only 10 deep.
        b.footprint = {7, 0, 13.2};
        return b;
    };
    k["CarPark"] = [](Rng& rng) {
        // The empty wall name is never looked up, because the last argument makes the storeys
        // open.
        StoreyStyle s{"", "Concrete", 0.3, 0.7, 4.0, true};
        Breakable b = Block("CarPark", 12, 8, 4, 2.8, s, rng, 260);
        FlatRoof(b, rng, 12, 8, 11.2, "Concrete", "Concrete", false);
        b.box.y = 12.1;
        return b;
    };
    k["HarbourShed"] = [](Rng& rng) {
        StoreyStyle s{"FacadeIndustrial", "Metal", 0.25, 0.5, 4.0};
        Breakable b = Block("HarbourShed", 10, 6, 1, 5, s, rng, 240);
        GableRoof(b, rng, 10, 6, 5, "Metal", "FacadeIndustrial");
        b.box.y = 5 + 10 * 0.35;
        return b;
    };
    return k;
}

// The trunk height h is drawn and the crown is built on top of it. The upper crown box ends at h +
// 2.4 + 0.6, which is the h + 3.0 of the body box.
Breakable TreeRound(Rng& rng, const std::string& name, const std::string& leaves) {
    Breakable b{name, {2.6, 5.5, 2.6}};
    b.threshold = 90;
    b.isTree = true;
    const double h = rng.Range(1.6, 2.2);
    b.pieces.push_back({{0, h / 2, 0}, {0.35, h, 0.35}, {}, "Trunk"});
    b.pieces.push_back({{0, h + 1.0, 0}, {2.4, 2.0, 2.4}, {0, 20, 0}, leaves});
    b.pieces.push_back({{0.2, h + 2.4, -0.1}, {1.6, 1.2, 1.6}, {0, 50, 0}, leaves});
    b.box.y = h + 3.0;
    return b;
}
// Fully fixed, with no random draw: four tiers narrowing from 2.3 to 0.8, each turned 22.5 degrees
// further than the last.
Breakable TreePine(Rng& rng) {
    Breakable b{"TreePine", {2.4, 7, 2.4}};
    b.threshold = 90;
    b.isTree = true;
    b.pieces.push_back({{0, 0.8, 0}, {0.3, 1.6, 0.3}, {}, "Trunk"});
    for (int i = 0; i < 4; ++i) {
        const double s = 2.3 - i * 0.5;
        b.pieces.push_back({{0, 1.9 + i * 1.3, 0}, {s, 1.3, s}, {0, i * 22.5, 0}, "LeavesDark"});
    }
    (void)rng;
    b.box.y = 7.1;
    return b;
}
Breakable PlazaSlab(Rng& rng) {
    Breakable b{"PlazaSlab", {6, 0.3, 6}};
    b.threshold = 150;
    b.isGround = true;
    // Nine tiles of 1.98 at a spacing of 2 leave joints of 2 cm, and slightly different heights
    // make the surface uneven.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b.pieces.push_back({{-2.0 + 2 * i, 0.15, -2.0 + 2 * j}, {1.98, 0.3 * rng.Range(0.9, 1.0), 1.98}, {}, "Plaza"});
    return b;
}

// --- cars ---

struct CarKind {
    std::string name;
    // length runs along x, so an unturned car faces +x. cabin is added on top of the body, which
    // takes half of height: the sedan stands 0.3 + 0.675 + 0.55 = 1.525 tall.
    double length, width, height, cabin;
    std::string paint;
    double speed;
};

Json CarJson(const CarKind& c) {
    const double wheelY = 0.3, bodyH = c.height * 0.5;
    Json parts = Json::array();
    // Adds a part that is only drawn; the car's one collider is a separate child.
    auto part = [&](const std::string& n, V3 pos, V3 size, const std::string& mat) {
        parts.push_back(Json{{"name", n},
                             {"position", Vec(pos)},
                             {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", BoxMesh(size)}, {"material", Mat(mat)}}})}});
    };
    part("body", {0, wheelY + bodyH / 2, 0}, {c.length, bodyH, c.width}, c.paint);
    part("cabin", {-c.length * 0.08, wheelY + bodyH + c.cabin / 2, 0}, {c.length * 0.55, c.cabin, c.width * 0.9}, "CarGlass");
    // One box serves as both wheels of an axle: it is 0.1 wider than the car, so 5 cm show on each
    // side, and at 0.6 high around y = 0.3 it just reaches the ground.
    part("wheelsFront", {c.length * 0.32, wheelY, 0}, {0.6, 0.6, c.width + 0.1}, "Tire");
    part("wheelsBack", {-c.length * 0.32, wheelY, 0}, {0.6, 0.6, c.width + 0.1}, "Tire");
    // Full height of the car. The collider below runs from 0.04 to h, which keeps its underside
    // slightly off the road.
    const double h = wheelY + bodyH + c.cabin;
    // The body collider has no children of its own, so a fire can burn inside it.
    Json collider = Json{{"name", "collider"},
                         {"layer", "car"},
                         {"tag", "car"},
                         {"position", Vec({0, h / 2 + 0.02, 0})},
                         {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", Vec({c.length, h - 0.04, c.width})}}})}};
    // Sits 0.15 ahead of the front end, on the +x side the car drives towards.
    Json marker = Json{{"name", "pointRaycast"}, {"position", Vec({c.length / 2 + 0.15, 0.75, 0})}};
    Json children = Json::array({collider, marker});
    for (const Json& p : parts) children.push_back(p);
    return Json{{"name", c.name},
                {"layer", "car"},
                {"components", Json::array({Json{{"type", "Rigidbody"}, {"mass", 12}, {"drag", 0.4}, {"constraints", 112}},
                                            Json{{"type", "BaseCarController"}, {"speed", c.speed}}})},
                {"children", children}};
}

// MapJson picks cars by index in this list, so reordering or extending it changes the traffic on
// the maps.
std::vector<CarKind> CarKinds() {
    return {{"Sedan", 3.6, 1.7, 1.35, 0.55, "CarRed", 7.0},      {"Hatchback", 3.0, 1.6, 1.4, 0.6, "CarBlue", 6.5},
            {"Taxi", 3.7, 1.7, 1.4, 0.55, "CarYellow", 7.5},     {"Van", 4.4, 1.9, 2.0, 0.7, "CarWhite", 6.0},
            {"Pickup", 4.2, 1.8, 1.5, 0.55, "CarGreen", 6.5},    {"Bus", 8.0, 2.3, 2.6, 0.9, "CarYellow", 5.0}};
}

// --- towers ---

struct TowerStyle {
    std::string name;
    double w, d, storey;
    // look is used for the middle storeys, lobby for the lowest floor and the ground piece.
    StoreyStyle look, lobby;
    double groundHeight;  // 0: no ground piece
    std::string roofSlab, roofParapet;
};

// Works on its own copy, so the height can be filled in here; the tower parts are created with a
// box height of 0.
Json PieceJson(Breakable b, double height) {
    b.box.y = height;
    return BreakableJson(b);
}

void WriteTowerStyle(const TowerStyle& s, const std::function<void(const std::string&, const Json&)>& write) {
    // One generator serves all parts of a style in the order ground, floor, mid, roof. Adding a
    // ground piece to a style therefore shifts the cuts of its other parts as well.
    Rng rng(NameSeed(s.name));
    const std::string dir = "Towers/" + s.name + "/";
    if (s.groundHeight > 0) {
        // One unit wider than the tower in both directions, so it sticks out by 0.5 on every side.
        Breakable g{"ground_tower", {s.w + 1, 0, s.d + 1}};
        g.threshold = 320;
        StoreyStyle base = s.lobby;
        base.panel = 3.0;
        Storey(g, rng, s.w + 1, s.d + 1, 0, s.groundHeight, base);
        write(dir + "ground_tower", PieceJson(g, s.groundHeight));
    }
    Breakable f{"floor_tower", {s.w, 0, s.d}};
    f.threshold = 300;
    Storey(f, rng, s.w, s.d, 0, s.storey, s.lobby);
    write(dir + "floor_tower", PieceJson(f, s.storey));
    Breakable m{"mid_tower", {s.w, 0, s.d}};
    m.threshold = 280;
    Storey(m, rng, s.w, s.d, 0, s.storey, s.look);
    write(dir + "mid_tower", PieceJson(m, s.storey));
    Breakable r{"roof_tower", {s.w, 0, s.d}};
    r.threshold = 260;
    FlatRoof(r, rng, s.w, s.d, 0, s.roofSlab, s.roofParapet, true);
    write(dir + "roof_tower", PieceJson(r, 1.0));
}

// The styles with a ground height above 0 are Office and Deco, and MapJson names the same two when
// it sets isGroundFloor. Change both places together.
std::vector<TowerStyle> TowerStyles() {
    return {
        {"Glass", 7, 7, 3.2, {"FacadeGlass", "ConcreteDark", 0.25, 0.5, 3.5}, {"FacadeShop", "ConcreteDark", 0.25, 0.6, 3.5}, 0,
         "RoofTar", "Metal"},
        {"Office", 7, 6, 3.2, {"FacadeOffice", "Concrete", 0.3, 0.55, 4.0}, {"FacadeShop", "Concrete", 0.3, 0.6, 4.0}, 4.0,
         "RoofTar", "Concrete"},
        {"Brick", 6, 6, 3.0, {"FacadeBrick", "Stone", 0.3, 0.5, 3.0}, {"FacadeShop", "Stone", 0.3, 0.5, 3.0}, 0, "RoofTar",
         "Stone"},
        {"Deco", 7, 7, 3.1, {"FacadeDeco", "Stone", 0.3, 0.6, 3.5}, {"FacadeCream", "Stone", 0.3, 0.6, 3.5}, 4.2,
         "RoofCopper", "Stone"},
    };
}

// --- maps ---

struct CityPlan {
    std::string title;
    uint64_t seed;
    int blocksX, blocksZ;
    // Side of a square block and width of a street. Half a block less 0.4 is what a lot offers, so
    // these decide which building kinds fit.
    double block, road;
    std::string groundMat;
    // Each name must be a key of BuildingKinds(), because MapJson looks it up with at(), which
    // throws if it is missing. Listing a name twice would double its chance.
    std::vector<std::string> kinds;  // building kinds of the ordinary lots
    std::vector<std::string> towers; // tower styles
    // towerChance is rolled per lot, parkChance once per block.
    double towerChance, parkChance;
    int towerMin, towerMax;          // storey range of the towers (max excluded)
    bool water;                      // a bay / harbour along the far side
    int carsPerLane;
};

// The position in this list gives the file name, Map0 to Map3, so new cities belong at the end.
std::vector<CityPlan> Plans() {
    return {
        {"Harborline", 101, 4, 3, 17, 7, "Sidewalk", {"Warehouse", "HarbourShed", "RowHouse", "Apartment", "CornerShop", "Tank", "Kiosk"},
         {"Brick", "Office"}, 0.22, 0.12, 3, 8, true, 3},
        {"Cinder Flats", 202, 4, 4, 17, 7, "ConcreteDark", {"Warehouse", "Factory", "Tank", "CarPark", "OfficeBlock", "Kiosk"},
         {"Office"}, 0.12, 0.08, 3, 7, false, 3},
        {"Quartz Bay", 303, 4, 3, 17, 7, "Plaza", {"OfficeBlock", "Hotel", "CarPark", "CornerShop", "Apartment"},
         {"Glass", "Deco", "Office"}, 0.5, 0.14, 5, 11, true, 3},
        {"Old Meridian", 404, 5, 4, 16, 6, "Grass", {"HousePitched", "Townhouse", "RowHouse", "CornerShop", "Church", "Kiosk"},
         {"Brick"}, 0.07, 0.2, 2, 5, false, 2},
    };
}

// A reference to a template with a place and a heading; a heading of 0 is left out.
Json Placed(const std::string& tmpl, const std::string& name, V3 pos, double yaw) {
    Json j = Json{{"template", tmpl}, {"name", name}, {"position", Vec(pos)}};
    if (yaw != 0) j["rotation"] = Vec({0, yaw, 0});
    return j;
}

// A fixed box whose collider, if wanted, has exactly the size of the drawn mesh. An empty layer or
// tag leaves its key out.
Json Static(const std::string& name, const std::string& layer, const std::string& tag, V3 pos, V3 size, const std::string& mat,
            bool collider) {
    Json comps = Json::array();
    if (collider) comps.push_back(Json{{"type", "BoxCollider"}, {"size", Vec(size)}});
    comps.push_back(Json{{"type", "MeshRenderer"}, {"mesh", BoxMesh(size)}, {"material", Mat(mat)}});
    Json j = Json{{"name", name}};
    if (!layer.empty()) j["layer"] = layer;
    if (!tag.empty()) j["tag"] = tag;
    j["position"] = Vec(pos);
    j["components"] = comps;
    return j;
}

Json MapJson(int index, const CityPlan& plan, const std::map<std::string, Breakable>& footprints, const std::vector<CarKind>& cars) {
    // One generator drives the whole map, first the blocks and then the traffic. An extra draw
    // anywhere changes everything placed after it.
    Rng rng(plan.seed);
    const double pitch = plan.block + plan.road;
    // There is one more street than there are blocks, so streets also run along the outer edges.
    // Four blocks of 17 with streets of 7 make 68 + 35 = 103.
    const double sizeX = plan.blocksX * plan.block + (plan.blocksX + 1) * plan.road;
    const double sizeZ = plan.blocksZ * plan.block + (plan.blocksZ + 1) * plan.road;
    const double x0 = -sizeX / 2, z0 = -sizeZ / 2;
    Json children = Json::array();

    // Ground, with the bay beyond the far edge when the city lies on the water.
    const double apron = 12;
    // One unit thick and centred at -0.5, so its top is y = 0. It reaches one apron beyond the
    // streets on every side.
    children.push_back(Static("Ground", "ground", "ground", {0, -0.5, 0}, {sizeX + 2 * apron, 1, sizeZ + 2 * apron}, plan.groundMat, true));
    // The land around the city catches what a blast throws over its edge.
    children.push_back(Static("Land", "ground", "ground", {0, -0.62, 0}, {900, 0.2, 900}, "Land", true));
    // Half of its depth of 450 is 225, so the water begins exactly where the ground ends. Its top
    // at -0.3 lies above the land's at -0.52 and below the city's at 0.
    if (plan.water)
        children.push_back(Static("Water", "", "", {0, -0.4, sizeZ / 2 + apron + 225}, {900, 0.2, 450}, "Water", false));

    // Roads: one strip per street, dashed centre lines, all batched into a few draws.
    Json roads = Json::array();
    // Shared by both street directions, so dash names don't repeat.
    int ri = 0;
    for (int i = 0; i <= plan.blocksZ; ++i) {
        const double z = z0 + plan.road / 2 + i * pitch;
        roads.push_back(Static("roadX" + std::to_string(i), "road", "ground", {0, 0.02, z}, {sizeX + 2 * apron, 0.1, plan.road}, "Asphalt", true));
        // Dashes 2 long with gaps of 2. The first is centred 1.5 from the road's end, so it starts
        // 0.5 inside.
        for (double x = -sizeX / 2 - apron + 1.5; x < sizeX / 2 + apron - 1.5; x += 4)
            roads.push_back(Static("mark" + std::to_string(ri++), "", "", {x, 0.075, z}, {2, 0.02, 0.18}, "LaneMark", false));
    }
    for (int i = 0; i <= plan.blocksX; ++i) {
        const double x = x0 + plan.road / 2 + i * pitch;
        roads.push_back(Static("roadZ" + std::to_string(i), "road", "ground", {x, 0.02, 0}, {plan.road, 0.1, sizeZ + 2 * apron}, "Asphalt", true));
        for (double z = -sizeZ / 2 - apron + 1.5; z < sizeZ / 2 + apron - 1.5; z += 4)
            roads.push_back(Static("mark" + std::to_string(ri++), "", "", {x, 0.076, z}, {0.18, 0.02, 2}, "LaneMark", false));
    }
    children.push_back(Json{{"name", "Roads"}, {"components", Json::array({Json{{"type", "StaticBatchRenderer"}}})}, {"children", roads}});

    // The car range: the streets' extent, a little inside the road ends.
    children.push_back(Json{{"name", "BoundCarMove"},
                            {"position", Vec({0, 2, 0})},
                            {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", Vec({sizeX + 2 * apron - 6, 6, sizeZ + 2 * apron - 6})},
                                                             {"isTrigger", true}, {"enabled", false}}})}});

    // Blocks: towers, buildings on lots, parks with trees and plaza slabs.
    Json buildings = Json::array(), towers = Json::array(), trees = Json::array(), slabs = Json::array();
    // Separate counters for buildings, towers, trees and slabs keep names unique within each group
    // across all blocks.
    int bi = 0, ti = 0, tri = 0, si = 0;
    for (int bx = 0; bx < plan.blocksX; ++bx)
        for (int bz = 0; bz < plan.blocksZ; ++bz) {
            const double cx = x0 + plan.road + plan.block / 2 + bx * pitch;
            const double cz = z0 + plan.road + plan.block / 2 + bz * pitch;
            // One roll decides the use of the whole block: below parkChance it becomes a park,
            // otherwise it is built on.
            const double roll = rng.Unit();
            if (roll < plan.parkChance) {
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) {
                        const double px = cx + (i ? 1 : -1) * plan.block / 4, pz = cz + (j ? 1 : -1) * plan.block / 4;
                        // The two quarters on one diagonal become plaza, the two on the other get
                        // trees.
                        if ((i + j) % 2 == 0)
                            slabs.push_back(Placed("MapUVX/Ground/PlazaSlab", "slab" + std::to_string(si++), {px, 0.01, pz}, 0));
                        else
                            for (int t = 0; t < 4; ++t) {
                                // A quarter of the tree spots stay empty. Skipping happens before
                                // the kind and the offsets are drawn.
                                if (rng.Chance(0.25)) continue;
                                // One tree to a corner of the lot, nudged, never touching the next.
                                const std::string kind = rng.Chance(0.3) ? "TreePine" : (rng.Chance(0.5) ? "TreeRound" : "TreeAutumn");
                                // Spots are 4.4 apart and each may move by 0.5, so at least 3.4
                                // remains between two trunks. The widest crown, 2.4 turned by 20
                                // degrees, spans about 3.1, so crowns stay apart.
                                const double tx = px + ((t & 1) ? 2.2 : -2.2) + rng.Range(-0.5, 0.5);
                                const double tz = pz + ((t & 2) ? 2.2 : -2.2) + rng.Range(-0.5, 0.5);
                                trees.push_back(Placed("MapUVX/Trees/" + kind, "tree" + std::to_string(tri++), {tx, 0.01, tz}, rng.Int(0, 4) * 90.0));
                            }
                    }
                continue;
            }
            // Each half of the block (along x) holds one big building or two lots; a tower
            // takes a lot.
            const double room = plan.block / 2 - 0.4;
            for (int i = 0; i < 2; ++i) {
                const double px = cx + (i ? 1 : -1) * plan.block / 4;
                // Tries the footprint as it is, then turned by a quarter. On success it sets yaw
                // to one of the two headings that suit and returns true; on failure it changes
                // nothing and draws nothing.
                auto fits = [&](const Breakable& fp, double rx, double rz, double& yaw) {
                    if (fp.FootX() <= rx && fp.FootZ() <= rz) return yaw = rng.Chance(0.5) ? 0 : 180, true;
                    if (fp.FootZ() <= rx && fp.FootX() <= rz) return yaw = rng.Chance(0.5) ? 90 : -90, true;
                    return false;
                };
                const std::string& big = plan.kinds[static_cast<size_t>(rng.Int(0, static_cast<int>(plan.kinds.size())))];
                double yaw = 0;
                const Breakable& bigFp = footprints.at(big);
                // True when the kind fits a quarter block in neither direction. With blocks of 17
                // the room is 8.1, so the 12 x 8 warehouse needs a half, where it goes in turned:
                // 8 across and 12 along 16.6. A kind that does fit a quarter is dropped here, and
                // the lots below draw afresh.
                const bool needsHalf = !(bigFp.FootX() <= room && bigFp.FootZ() <= room) && !(bigFp.FootZ() <= room && bigFp.FootX() <= room);
                if (needsHalf && fits(bigFp, room, plan.block - 0.4, yaw)) {
                    // Centred on cz, the middle of the block, because it takes up both lots of
                    // this half.
                    buildings.push_back(Placed("MapUVX/Buildings/" + big, "building" + std::to_string(bi++), {px, 0.01, cz}, yaw));
                    continue;
                }
                for (int j = 0; j < 2; ++j) {
                    const double pz = cz + (j ? 1 : -1) * plan.block / 4;
                    if (!plan.towers.empty() && rng.Chance(plan.towerChance)) {
                        const std::string style = plan.towers[static_cast<size_t>(rng.Int(0, static_cast<int>(plan.towers.size())))];
                        // Only the style and storey range are stored; the map does not list the
                        // tower's parts.
                        Json tc = Json{{"type", "TowerController"}, {"tower_name", style}, {"minFloor", plan.towerMin}, {"maxFloor", plan.towerMax}};
                        if (style == "Office" || style == "Deco") tc["isGroundFloor"] = true;
                        towers.push_back(Json{{"name", "tower" + std::to_string(ti++)}, {"position", Vec({px, 0.01, pz})}, {"components", Json::array({tc})}});
                        continue;
                    }
                    // A lot takes the first kind drawn that fits a quarter block, else a plaza.
                    bool placed = false;
                    // Kinds too big for a lot can come up again and again, so the tries are
                    // limited to 12. A plan whose kinds are all too big still finishes, with
                    // slabs.
                    for (int attempt = 0; attempt < 12 && !placed; ++attempt) {
                        const std::string& kind = plan.kinds[static_cast<size_t>(rng.Int(0, static_cast<int>(plan.kinds.size())))];
                        if (!fits(footprints.at(kind), room, room, yaw)) continue;
                        buildings.push_back(Placed("MapUVX/Buildings/" + kind, "building" + std::to_string(bi++), {px, 0.01, pz}, yaw));
                        placed = true;
                    }
                    if (!placed) slabs.push_back(Placed("MapUVX/Ground/PlazaSlab", "slab" + std::to_string(si++), {px, 0.01, pz}, 0));
                }
            }
        }
    children.push_back(Json{{"name", "Towers"}, {"children", towers}});
    children.push_back(Json{{"name", "Buildings"}, {"children", buildings}});
    children.push_back(Json{{"name", "Trees"}, {"children", trees}});
    children.push_back(Json{{"name", "Slabs"}, {"children", slabs}});

    // Traffic: right-hand lanes in both directions on every street, spaced along the lane.
    Json carList = Json::array();
    int ci = 0;
    // A quarter of the street's width off the centre line is the middle of each half: 1.75 on a
    // street of 7.
    const double lane = plan.road / 4;
    auto addCar = [&](V3 pos, double yaw) {
        const CarKind& kind = cars[static_cast<size_t>(rng.Int(0, static_cast<int>(cars.size())))];
        carList.push_back(Placed("MapUVX/Cars/" + kind.name, "car" + std::to_string(ci++), pos, yaw));
    };
    for (int i = 0; i <= plan.blocksZ; ++i) {
        const double z = z0 + plan.road / 2 + i * pitch;
        for (int k = 0; k < plan.carsPerLane; ++k) {
            // Splits the street into equal slots and puts the car 15 to 60 percent into its slot.
            // With 3 cars, neighbours are at least 0.55 / 3 of the street apart, about 19 units on
            // a length of 103. Both directions share t, measured from opposite ends.
            const double t = (k + rng.Range(0.15, 0.6)) / plan.carsPerLane;
            addCar({-sizeX / 2 + t * sizeX, 0.12, z - lane}, 0);          // towards +x
            addCar({sizeX / 2 - t * sizeX, 0.12, z + lane}, 180);         // towards -x
        }
    }
    for (int i = 0; i <= plan.blocksX; ++i) {
        const double x = x0 + plan.road / 2 + i * pitch;
        // These streets get one car fewer per lane than the others; with carsPerLane at 1 they get
        // none.
        for (int k = 0; k < plan.carsPerLane - 1; ++k) {
            const double t = (k + rng.Range(0.2, 0.7)) / std::max(1, plan.carsPerLane - 1);
            // Cars are modelled facing +x, so -90 degrees about y turns them towards +z and 90
            // towards -z.
            addCar({x + lane, 0.12, -sizeZ / 2 + t * sizeZ}, -90);        // towards +z
            addCar({x - lane, 0.12, sizeZ / 2 - t * sizeZ}, 90);          // towards -z
        }
    }
    children.push_back(Json{{"name", "ContainCar"}, {"children", carList}});

    (void)index;
    return Json{{"name", plan.title}, {"children", children}};
}

}  // namespace

// Returns 2 for wrong arguments, 1 if a file could not be written and 0 otherwise. The order
// matters: building templates come before the maps, which need their footprints.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: citygen <content folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    int written = 0;
    bool ok = true;
    // Takes a path without the extension and creates missing folders. A stream failure is reported
    // and remembered in ok, and the run carries on with the other files.
    auto write = [&](const std::string& path, const Json& j) {
        const fs::path file = root / (path + ".json");
        fs::create_directories(file.parent_path());
        // Binary mode stops Windows from turning line ends into two characters, which would make
        // the bytes differ between platforms.
        std::ofstream out(file, std::ios::binary);
        out << j.dump(1) << '\n';
        if (!out) {
            std::fprintf(stderr, "citygen: cannot write %s\n", file.string().c_str());
            ok = false;
        }
        ++written;
    };

    BuildMaterials();
    for (const Material& m : gMaterials) write("Materials/City/" + m.name, m.json);

    // Keeps each finished building so that MapJson can measure it. The sizes come from the same
    // object as the template, so they can't drift apart.
    std::map<std::string, Breakable> footprints;
    for (const auto& [name, make] : BuildingKinds()) {
        Rng rng(NameSeed(name));
        Breakable b = make(rng);
        // The map key wins over the name set inside the builder, so the name in the file matches
        // its path.
        b.name = name;
        write("MapUVX/Buildings/" + name, BreakableJson(b));
        footprints[name] = b;
    }
    {
        // The four templates share this generator, so their order counts: the two round trees get
        // different trunk heights only because the second draws after the first.
        Rng rng(7);
        write("MapUVX/Trees/TreeRound", BreakableJson(TreeRound(rng, "TreeRound", "Leaves")));
        write("MapUVX/Trees/TreeAutumn", BreakableJson(TreeRound(rng, "TreeAutumn", "LeavesAutumn")));
        write("MapUVX/Trees/TreePine", BreakableJson(TreePine(rng)));
        write("MapUVX/Ground/PlazaSlab", BreakableJson(PlazaSlab(rng)));
    }
    const std::vector<CarKind> cars = CarKinds();
    for (const CarKind& c : cars) write("MapUVX/Cars/" + c.name, CarJson(c));
    for (const TowerStyle& s : TowerStyles()) WriteTowerStyle(s, write);
    const std::vector<CityPlan> plans = Plans();
    // The maps refer to templates by path only, so a template can be cut differently without
    // changing a map, as long as its footprint stays the same.
    for (size_t i = 0; i < plans.size(); ++i) write("MapUVX/Map" + std::to_string(i), MapJson(static_cast<int>(i), plans[i], footprints, cars));

    std::printf("citygen: %d files under %s\n", written, root.string().c_str());
    return ok ? 0 : 1;
}
