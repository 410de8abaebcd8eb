/*
 * Builds two small test maps, a town and a field, with the files that go with them. MakeSampleMap
 * fills one structure with terrain, placements, models, bounds, lighting and water;
 * BuildSampleMapFiles turns its parts into named byte blocks, and WriteSampleMap saves them for
 * both kinds. Much of the data is linked by position alone: tiles refer to textures by index,
 * placements to models, and bounds and light data follow the order of the lists they describe. A
 * change to one list therefore has to be made in its partners too.
 */
#include "tools/writers/map_sample.h"

#include "platform/files.h"
#include "tools/writers/dat_writer.h"
#include "tools/writers/lcm_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace mapfiles {

namespace {

// W and H count tiles and CW and CH count cells, each cell covering 2 x 2 tiles. Heights and base
// light sit on tile corners, so they need 17 x 17 values.
constexpr int W = 16, H = 16, CW = W / 2, CH = H / 2;
// The bit above the fifteen colour bits, set on each tile pixel.
constexpr uint16_t OPAQUE = 0x8000;

// A 64 x 64 tile of a base colour with a speckle pattern, so neighbouring tiles show their seams.
std::vector<uint16_t> TilePixels(int r, int g, int b, int seed)
{
    std::vector<uint16_t> px(4096);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Noise from 0 to 7, the same on each run for a given seed. It shifts a channel by -3
            // to +4, and the first row and column are 3 darker to draw the seam.
            const int n = ((x * 7 + y * 13 + seed * 5) ^ (x * y + seed)) & 7;
            const int edge = (x == 0 || y == 0) ? -3 : 0;
            // Clamping to 0-31 keeps a channel inside its five bits: a base of 4 with n = 0 on an
            // edge would otherwise be -2.
            auto c = [&](int v) { return std::clamp(v + n - 3 + edge, 0, 31); };
            px[size_t(y * 64 + x)] = uint16_t(OPAQUE | Rgb555(c(r), c(g), c(b)));
        }
    return px;
}

PackTexture Texture(const DatPicture& pic)
{
    return PackTexture{pic.width, pic.height, EncodeRleRuns(pic)};
}

DatPicture Checker(int size, uint16_t a, uint16_t b, uint16_t key)
{
    DatPicture pic{size, size, key, std::vector<uint16_t>(size_t(size * size))};
    // Squares are 8 x 8 pixels and the top left one takes b. A size of 32 gives four squares a
    // side.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pic.pixels[size_t(y * size + x)] = ((x / 8 + y / 8) & 1) ? a : b;
    return pic;
}

// Takes tile corners. Around (11, 11) an offset of (2, 1) gives 5 and is inside, while (2, 2)
// gives 8 and is outside.
bool InPond(int i, int j)
{
    const float dx = float(i) - 11.0f, dy = float(j) - 11.0f;
    return dx * dx + dy * dy < 7.0f;
}

float HeightAt(int i, int j)
{
    // A flat bed, 5 below the water plane that MakeSampleMap places at -20.
    if (InPond(i, j)) return -25.0f;
    return 30.0f * std::sin(float(i) * 0.45f) * std::cos(float(j) * 0.35f) + 6.0f * float(j % 3);
}

DatPicture BannerHalf(bool bRight)
{
    DatPicture pic{256, 256, 0, std::vector<uint16_t>(256 * 256, 0)};
    for (int y = 96; y < 160; ++y)
        for (int x = 0; x < 256; ++x) {
            // The left half has no right border and the right half no left one, so the two join
            // without a line between them.
            const bool bFrame = y < 100 || y >= 156 || (!bRight && x < 4) || (bRight && x >= 252);
            // Block letters: a row of gold bars standing in for the map's name.
            const int lx = (x + (bRight ? 256 : 0)) % 40;
            const bool bLetter = y >= 112 && y < 144 && lx >= 12 && lx < 28 && ((x / 40 + y / 8) % 3 != 0);
            pic.pixels[size_t(y * 256 + x)] =
                bFrame || bLetter ? Rgb555(30, 24, 6) : Rgb555(4, 4, 10 + (y - 96) / 8);
        }
    return pic;
}

}  // namespace

SampleMap MakeSampleMap(SampleMapKind eKind)
{
    const bool bField = eKind == SAMPLE_FIELD;
    SampleMap s;
    BmfMap& m = s.bmf;
    m.pack = bField ? SAMPLE_FIELD_PACK_NAME : SAMPLE_PACK_NAME;
    m.width = W;
    m.height = H;
    // Row by row with i running fastest, corners included at both ends. The base light below uses
    // the same order.
    for (int j = 0; j <= H; ++j)
        for (int i = 0; i <= W; ++i) m.heights.push_back(HeightAt(i, j));
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // Indexes p.tileTextures, so both texture lists below must keep this order: two ground
            // patches, dirt, pond bed. Patches are 4 x 4 tiles.
            uint16_t tex = ((i / 4 + j / 4) & 1) ? 0 : 1;  // grass and meadow patches
            // Tested before the roads, so water wins where they meet. Checking two opposite
            // corners also catches tiles that only touch the pond.
            if (InPond(i, j) || InPond(i + 1, j + 1)) tex = 3;
            else if (i == 4 || j == 7) tex = 2;  // dirt roads
            m.tiles.push_back({tex, 1});
        }
    for (int y = 0; y < CH; ++y)
        for (int x = 0; x < CW; ++x) {
            Cell c;
            // Tests the corner in the middle of the cell's four tiles: cell (5, 5) looks at (11,
            // 11), the pond's centre.
            if (InPond(2 * x + 1, 2 * y + 1)) c.ground = 5;
            if (x == 1 && y == 1 && !bField) c.blocked = 1;  // the house
            if (x == 6 && y == 2) c.blocked = 2;  // a fence: stops walking, not sight
            m.cells.push_back(c);
        }
    Sector sector;
    StaticPlacement house;
    // Positions use 60 units a tile with z running negative, so corner (3, 3) is x 180, z -180.
    // HeightAt gets the same corner to stand the model on the ground.
    house.matrix = PlacementMatrix(180, HeightAt(3, 3), -180);
    // An index into p.statics, which is filled further down as house, pillar, pond.
    house.model = 0;
    StaticPlacement pillar;
    pillar.matrix = PlacementMatrix(540, HeightAt(9, 4), -240);
    pillar.model = 1;
    StaticPlacement pond;
    pond.matrix = PlacementMatrix(660, -20, -660);
    pond.model = 2;
    pond.special = 1;
    pond.surface = 1;  // two-texture water
    sector.statics = {house, pillar, pond};
    // Only the placement goes. The house model stays in the pack, so the indices 1 and 2 of the
    // pillar and pond remain valid.
    if (bField) sector.statics.erase(sector.statics.begin());
    AnimatedPlacement flag;
    flag.matrix = PlacementMatrix(300, HeightAt(5, 9), -540);
    flag.period = 800;
    // Matches the two frames built for the flag model below.
    flag.frameCount = 2;
    flag.frame = 1;
    sector.animated = {flag};
    EffectPlacement smoke;
    // 90 above the ground at the house, the height of the house's box.
    smoke.matrix = PlacementMatrix(200, HeightAt(3, 3) + 90, -170);
    smoke.type = 0;
    sector.effects = {smoke};
    m.sectors = {sector};

    MapPack& p = s.pack;
    // The two maps differ in the first three textures and share the pond bed.
    if (bField)
        p.tileTextures = {TilePixels(16, 17, 6, 5), TilePixels(20, 19, 9, 6), TilePixels(17, 11, 6, 3),
                          TilePixels(4, 9, 22, 4)};
    else
        p.tileTextures = {TilePixels(6, 20, 5, 1), TilePixels(9, 23, 7, 2), TilePixels(18, 13, 7, 3),
                          TilePixels(4, 9, 22, 4)};
    PackStaticModel houseModel;
    houseModel.name = "House01";
    AppendBox(houseModel.vertices, houseModel.indices, 100, 90, 100);
    houseModel.texture = Texture(Checker(32, Rgb555(24, 12, 6), Rgb555(28, 20, 12), 0));
    // These sizes repeat the 100 x 90 x 100 box above, halved where the name says so, and are
    // copied into the bounds later. Change them together with the box.
    houseModel.halfDepth = 50;
    houseModel.width = 100;
    houseModel.halfHeight = 45;
    houseModel.minX = -50;
    houseModel.pick = 2;
    houseModel.pickMode = 2;
    PackStaticModel pillarModel = houseModel;
    pillarModel.name = "Pillar01";
    // The copy brought the house's geometry along and AppendBox adds to what is there, so both
    // lists must be emptied first.
    pillarModel.vertices.clear();
    pillarModel.indices.clear();
    AppendBox(pillarModel.vertices, pillarModel.indices, 24, 150, 24);
    pillarModel.pickMode = 3;  // the house upgrades weapons, the pillar armour
    pillarModel.texture = Texture(Checker(16, Rgb555(20, 20, 22), Rgb555(26, 26, 28), 0));
    PackStaticModel pondModel;
    pondModel.name = "Pond01";
    // A flat square of 360 units, six tiles a side, facing up. Its height of 0 is relative to the
    // placement.
    pondModel.vertices = {{-180, 0, -180, 0, 1, 0, 0, 1}, {-180, 0, 180, 0, 1, 0, 0, 0},
                          {180, 0, 180, 0, 1, 0, 1, 0},   {180, 0, -180, 0, 1, 0, 1, 1}};
    pondModel.indices = {0, 1, 2, 0, 2, 3};
    pondModel.texture = Texture(Checker(32, Rgb555(3, 8, 20), Rgb555(4, 10, 24), 0));
    p.statics = {houseModel, pillarModel, pondModel};
    PackAnimatedModel flagModel;
    flagModel.name = "Flag01";
    flagModel.frameCount = 2;
    for (int f = 0; f < 2; ++f) {
        std::vector<uint16_t> indices;
        std::vector<PackVertex> frame;
        AppendBox(frame, indices, 4, 120, 4);            // the pole
        AppendBox(frame, indices, 40, 24, 2, 22, f * 6);  // the cloth, swinging
        for (PackVertex& v : frame)
            if (v.y == 24) v.y = 120;
        // The size of one frame. Frames follow each other in a single vertex list, so frame f
        // starts at f times this number.
        flagModel.frameVertices = int32_t(frame.size());
        flagModel.vertices.insert(flagModel.vertices.end(), frame.begin(), frame.end());
        // Assigned, not appended: both frames have the same layout and share one index list.
        flagModel.indices = indices;
    }
    flagModel.texture = Texture(Checker(16, Rgb555(28, 4, 4), Rgb555(30, 28, 26), 0));
    flagModel.pick = 1;
    p.animated = {flagModel};

    // One entry per model in pack order, so a placement's model index also finds its bounds.
    for (const PackStaticModel& sm : p.statics)
        s.staticBounds.push_back({sm.halfDepth, sm.width, sm.halfHeight, 0, sm.minX, sm.halfHeight});
    s.animatedBounds = {{2, 44, 60, 0, -2, 60}};

    // Drops any default values, which would otherwise shift the grid.
    s.pli.baseLight.clear();
    // Cycles through four steps from 0.75 to 1.0 along i + j, giving diagonal bands of light.
    for (int j = 0; j <= H; ++j)
        for (int i = 0; i <= W; ++i) s.pli.baseLight.push_back(0.75f + 0.25f * float((i + j) % 4) / 3.0f);
    PliSector ls;
    ls.lights = {{0, 200, 60, -200}, {1, 540, 100, -300}};
    // One entry per static placement, in the order of sector.statics.
    ls.statics = {PliObject::Of({{0, 0, 0.2f, -0.9f, 0.1f}}), PliObject::Of({{0, 1}}), PliObject::Of({})};
    // Mirrors the removal of the house placement; without it the pillar would take the house's
    // light data.
    if (bField) ls.statics.erase(ls.statics.begin());
    ls.animated = {PliObject::Of({{0, 0}})};
    s.pli.sectors = {ls};

    // Ten frames: the water runs frames 0-9.
    for (int f = 0; f < 10; ++f) {
        DatPicture pic{64, 64, 0, std::vector<uint16_t>(4096)};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Adding 64 keeps the second term positive, since x - y can be -63 and integer
                // division rounds negatives towards zero. The mask leaves four shades, and f * 3
                // moves the pattern from frame to frame.
                const int wave = ((x + y + f * 3) / 6 + (x - y + 64) / 9) & 3;
                pic.pixels[size_t(y * 64 + x)] = Rgb555(4 + wave, 10 + wave * 2, 24 + wave);
            }
        s.water.push_back({64, 64, EncodeRleRuns(pic)});
    }
    return s;
}

std::vector<std::pair<std::string, Bytes>> BuildSampleMapFiles(SampleMapKind eKind)
{
    const SampleMap s = MakeSampleMap(eKind);
    const std::string base = eKind == SAMPLE_FIELD ? SAMPLE_FIELD_NAME : SAMPLE_MAP_NAME;
    return {
        {base + ".bmf", BuildBmf(s.bmf)},
        {s.bmf.pack, BuildMapPack(s.pack)},
        {base + ".obb", BuildBounds(s.staticBounds)},
        {base + ".abb", BuildBounds(s.animatedBounds)},
        {base + ".lcm", lcmfile::BuildLcm(lcmfile::SampleTemplates())},
        {base + ".pli", BuildPli(s.pli)},
        {"WaterTexture.tex", BuildWaterTexture(s.water)},
        {base + ".nm1", BuildDatImage(BannerHalf(false))},
        {base + ".nm2", BuildDatImage(BannerHalf(true))},
    };
}

bool WriteSampleMap(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/MapData", ec);
    // A folder that already exists is not an error here.
    if (ec) return false;
    for (SampleMapKind eKind : {SAMPLE_TOWN, SAMPLE_FIELD})
        for (const auto& [name, bytes] : BuildSampleMapFiles(eKind))
            if (!WriteWholeFile(dir + "/MapData/" + name, bytes.data(), bytes.size())) return false;
    return true;
}

}  // namespace mapfiles
