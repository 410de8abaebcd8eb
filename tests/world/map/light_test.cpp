#include "world/map/Light.h"

#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "tests/support/tempdir.h"
#include "tools/writers/lcm_writer.h"
#include "tools/writers/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A small terrain light grid of W x H tiles, all vertices black.
struct Grid {
    Grid(int w, int h) : light(size_t(w + 1) * (h + 1), VertexLight{0, 0, 0}) { view = {light.data(), w, h}; }
    std::array<float, 3> At(int i, int j) const
    {
        const VertexLight& v = light[size_t(j) * (view.nWidth + 1) + i];
        return {v.r, v.g, v.b};
    }
    std::vector<VertexLight> light;
    VertexLightGrid view;
};

}  // namespace

TEST(LightTemplateTable, RoundTripAndDamagedFiles)
{
    CTempDir dir(true);
    ASSERT_TRUE(CreateGameDirectory("MapData"));
    const auto templates = lcmfile::SampleTemplates();
    ASSERT_TRUE(lcmfile::WriteLcm(dir / "MapData/Field.lcm", templates));

    CLightTemplateTable table;
    ASSERT_EQ(table.Load("MapData\\FIELD.lcm"), 1);
    ASSERT_EQ(table.GetCount(), templates.size());
    const LightTemplate* t = table.Get(1);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->fRadius, 240.0f);
    EXPECT_EQ(t->dwCycling, 1u);
    EXPECT_EQ(t->abyColor1[2], 255);
    EXPECT_EQ(t->abyColor2[0], 230);
    EXPECT_EQ(t->bySteps, 10);
    EXPECT_EQ(t->dwPeriod, 2000u);
    EXPECT_EQ(table.Get(3), nullptr);  // indices past the table find nothing

    // A count promising more than the file holds keeps the whole records; a torn record is dropped.
    auto bytes = lcmfile::BuildLcm(templates, 1000);
    bytes.resize(bytes.size() - 5);
    ASSERT_TRUE(WriteBinaryFile(dir / "MapData/Torn.lcm", bytes));
    EXPECT_EQ(table.Load("MapData\\Torn.lcm"), 0);
    EXPECT_EQ(table.GetCount(), 2u);

    // A missing file or one too short for its count leaves the table empty (the old one is gone).
    EXPECT_EQ(table.Load("MapData\\None.lcm"), 0);
    EXPECT_EQ(table.GetCount(), 0u);
    ASSERT_TRUE(WriteBinaryFile(dir / "MapData/Short.lcm", {1, 0}));
    EXPECT_EQ(table.Load("MapData\\Short.lcm"), 0);
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(DynamicLight, ColourCycleSteps)
{
    // Two steps over 1000 ms between black and white: 0, 0.5, then the colours change places.
    CDynamicLight light;
    light.m_bCycling = 1;
    light.m_dwCyclePeriod = 1000;
    light.m_byCycleSteps = 2;
    light.m_fColor2[0] = light.m_fColor2[1] = light.m_fColor2[2] = 1.0f;
    light.m_dwCycleStart = 10000;
    struct Case {
        DWORD now;
        float red;
        uint8_t step;
    };
    const Case cases[] = {{10000, 0.0f, 0}, {10499, 0.0f, 0}, {10500, 0.5f, 1}, {10999, 0.5f, 1},
                          {11000, 1.0f, 0}, {11500, 0.5f, 1}, {12000, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        light.UpdateColor(c.now);
        EXPECT_FLOAT_EQ(light.m_fColor[0], c.red);
        EXPECT_EQ(light.m_byCycleStep, c.step);
    }
}

TEST(DynamicLight, PeriodsShorterThanTheStepsNeverDivideByZero)
{
    // steps 0 and period 0 are taken as 1 and 100 by the map lights; a period below the step count
    // still advances one step per ms.
    CDynamicLight light;
    light.m_bCycling = 1;
    light.m_dwCyclePeriod = 3;
    light.m_byCycleSteps = 8;
    light.m_fColor2[1] = 1.0f;
    light.m_dwCycleStart = 0;
    light.UpdateColor(5);
    EXPECT_EQ(light.m_byCycleStep, 5);
    EXPECT_FLOAT_EQ(light.m_fColor[1], 5.0f / 8.0f);
    light.UpdateColor(8);
    EXPECT_EQ(light.m_byCycleStep, 0);
    EXPECT_FLOAT_EQ(light.m_fColor[1], 1.0f);

    light.m_dwCyclePeriod = 0;
    light.m_byCycleSteps = 0;
    light.UpdateColor(20);  // one step: swaps every ms
    EXPECT_EQ(light.m_byCycleStep, 0);
    EXPECT_FLOAT_EQ(light.m_fColor[1], 0.0f);
}

TEST(DynamicLight, TemplateCycleOfZeroStepsAndPeriod)
{
    // The sample's third template: steps 0 and period 0 cycle with 1 step of 100 ms between red
    // tones; a light added by an effect never cycles.
    const auto templates = lcmfile::SampleTemplates();
    CLightTemplateTable table;
    table.m_Templates.resize(1);
    LightTemplate& t = table.m_Templates[0];
    t.fRadius = templates[2].radius;
    t.dwCycling = templates[2].cycling;
    std::copy(std::begin(templates[2].color1), std::end(templates[2].color1), t.abyColor1);
    std::copy(std::begin(templates[2].color2), std::end(templates[2].color2), t.abyColor2);
    t.bySteps = 0;
    t.dwPeriod = 0;

    CDynamicLight light;
    light.ApplyTemplate(*table.Get(0), 5000);
    EXPECT_EQ(light.m_byCycleSteps, 1);
    EXPECT_EQ(light.m_dwCyclePeriod, 100u);
    EXPECT_FLOAT_EQ(light.m_fInnerRadius, 24.0f);
    const float first = 60.0f / 255.0f, second = 30.0f / 255.0f;
    EXPECT_FLOAT_EQ(light.m_fColor[1], first);

    Grid grid(2, 2);
    light.m_bEnabled = 1;
    light.ApplyToTerrain(grid.view, 5099);
    EXPECT_FLOAT_EQ(light.m_fColor[1], first);
    light.ApplyToTerrain(grid.view, 5100);
    EXPECT_FLOAT_EQ(light.m_fColor[1], second);
    light.ApplyToTerrain(grid.view, 5200);
    EXPECT_FLOAT_EQ(light.m_fColor[1], first);
    EXPECT_FLOAT_EQ(grid.At(0, 0)[0], 1.0f);  // three passes of a red light on the vertex it sits on

    CLightList list;
    list.Add(0, 0, 0, 0, 10, 20, 30, 50);
    EXPECT_EQ(list.m_Lights[0]->m_bCycling, 0);
    EXPECT_EQ(list.m_Lights[0]->m_dwCyclePeriod, 1000u);
    EXPECT_EQ(list.m_Lights[0]->m_byCycleSteps, 8);
}

TEST(DynamicLight, TerrainFalloffAndEdges)
{
    // Radius 100 on a 4 x 4 map; lights at a vertex and 20 units off one.
    CLightList list;
    Grid grid(4, 4);
    list.Add(0, 60, 0, -60, 255, 255, 255, 100);
    list.Update(grid.view);
    EXPECT_FLOAT_EQ(grid.At(1, 1)[0], 1.0f);
    EXPECT_FLOAT_EQ(grid.At(2, 1)[0], 40.0f / 100.0f);  // 60 away, on the window's right edge
    EXPECT_FLOAT_EQ(grid.At(1, 2)[1], 40.0f / 100.0f);  // and its bottom edge
    EXPECT_FLOAT_EQ(grid.At(0, 1)[2], 40.0f / 100.0f);
    EXPECT_NEAR(grid.At(2, 2)[0], (100.0f - std::sqrt(7200.0f)) / 100.0f, 1e-6);
    EXPECT_FLOAT_EQ(grid.At(3, 1)[0], 0.0f);

    Grid off(4, 4);
    CLightList list2;
    list2.Add(0, 80, 0, 0, 255, 0, 0, 100);    // 20 from vertex (1, 0), 100 from (3, 0)
    list2.Add(0, 80, 0, 0, 0, 0, 255, 100);    // overlapping lights both add
    list2.Update(off.view);
    EXPECT_FLOAT_EQ(off.At(1, 0)[0], 0.8f);
    EXPECT_FLOAT_EQ(off.At(1, 0)[2], 0.8f);
    EXPECT_FLOAT_EQ(off.At(0, 0)[0], 0.2f);
    EXPECT_FLOAT_EQ(off.At(3, 0)[0], 0.0f);

    // Additions clamp to 1; lights off the map or of radius 0 touch nothing.
    Grid clamp(2, 2);
    std::fill(clamp.light.begin(), clamp.light.end(), VertexLight{0.9f, 0.9f, 0.9f});
    CLightList list3;
    list3.Add(0, 0, 0, 0, 255, 255, 255, 100);
    list3.Add(0, -500, 0, 500, 255, 255, 255, 100);
    list3.Add(0, 60, 0, -60, 255, 255, 255, 0);
    list3.Update(clamp.view);
    EXPECT_FLOAT_EQ(clamp.At(0, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(clamp.At(2, 1)[0], 0.9f);
    EXPECT_FLOAT_EQ(clamp.At(2, 2)[0], 0.9f);
}

TEST(LightList, ObjectsTakeTheFirstEnabledLightInRange)
{
    CLightList list;
    const uint16_t a = list.Add(0, 0, 0, 0, 255, 128, 0, 100);
    const uint16_t b = list.Add(0, 10, 0, 0, 0, 0, 255, 100);
    NearbyLight slots[2];
    slots[0].Reset();
    slots[1].Reset();
    uint8_t count = 1;

    // 20 away (the inner radius): full colour; direction toward the point.
    list.GetLightAt(20, 0, 0, slots, count);
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(slots[1].m_fColor[0], 1.0f);
    EXPECT_NEAR(slots[1].m_fColor[1], 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(slots[1].m_fColor[2], 0.0f);
    EXPECT_FLOAT_EQ(slots[1].m_fDirection[0], 1.0f);
    // A full pair of slots is left alone.
    list.GetLightAt(20, 0, 0, slots, count);
    EXPECT_EQ(count, 2);

    // 60 away: half; with the first light off the second one answers.
    count = 0;
    list.GetLightAt(0, 0, -60, slots, count);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(slots[0].m_fColor[0], 0.5f);
    list.Enable(a, 0);
    count = 0;
    list.GetLightAt(0, 30, -60, slots, count);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(slots[0].m_fColor[0], 0.0f);
    EXPECT_GT(slots[0].m_fColor[2], 0.0f);
    EXPECT_GT(slots[0].m_fDirection[1], 0.0f);  // the direction has all three axes

    // Out of every radius: nothing.
    count = 0;
    list.GetLightAt(500, 0, 0, slots, count);
    EXPECT_EQ(count, 0);
    (void)b;
}

TEST(LightList, KeyOperations)
{
    CLightList list;
    const uint16_t k = list.Add(0, 0, 0, 0, 255, 255, 255, 100);
    EXPECT_FLOAT_EQ(list.GetRadius(k), 100.0f);
    list.GrowRadius(k, 50);
    EXPECT_FLOAT_EQ(list.GetRadius(k), 150.0f);
    EXPECT_FLOAT_EQ(list.m_Lights[0]->m_fInnerRadius, 30.0f);
    list.SetColor(k, 0, 51, 255);
    EXPECT_FLOAT_EQ(list.m_Lights[0]->m_fColor[1], 0.2f);
    EXPECT_FLOAT_EQ(list.m_Lights[0]->m_fColor1[1], 1.0f);  // the cycle colours stay
    list.SetPosition(k, 5, 6, 7);
    EXPECT_FLOAT_EQ(list.m_Lights[0]->m_fHeight, 6.0f);

    // Unknown keys are ignored.
    list.SetPosition(k + 1, 1, 1, 1);
    list.GrowRadius(LIGHT_KEY_NONE, 10);
    EXPECT_FLOAT_EQ(list.GetRadius(k + 1), 0.0f);

    // Switched off for good: never found again, dropped by the next update.
    list.Enable(k, 0);
    list.Enable(k, 1);
    EXPECT_FLOAT_EQ(list.GetRadius(k), 0.0f);
    EXPECT_EQ(list.Count(), 1u);
    list.Update(VertexLightGrid{});
    EXPECT_EQ(list.Count(), 0u);
}

TEST(LightList, KeysWrapWithoutReachingAnotherEffectsLight)
{
    CLightList list;
    // A long-lived light keeps key 0 while the counter goes all the way round.
    const uint16_t held = list.Add(0, 0, 0, 0, 255, 0, 0, 100);
    ASSERT_EQ(held, 0);
    for (uint32_t n = 1; n <= LIGHT_KEY_LAST; ++n) {
        const uint16_t k = list.Add(0, 0, 0, 0, 0, 0, 255, 10);
        ASSERT_EQ(k, n);
        list.Enable(k, 0);
        if (n % 4096 == 0) list.Update(VertexLightGrid{});
    }
    list.Update(VertexLightGrid{});
    ASSERT_EQ(list.Count(), 1u);

    // After 0xFFFE keys the counter restarts at 0, which is still held: the new light gets 1, and
    // the old effect's key still reaches only its own light.
    const uint16_t fresh = list.Add(0, 0, 0, 0, 0, 255, 0, 30);
    EXPECT_EQ(fresh, 1);
    EXPECT_FLOAT_EQ(list.GetRadius(held), 100.0f);
    EXPECT_FLOAT_EQ(list.GetRadius(fresh), 30.0f);
    list.Enable(held, 0);
    list.Update(VertexLightGrid{});
    EXPECT_FLOAT_EQ(list.GetRadius(fresh), 30.0f);

    // Once the held light is gone its key comes round again.
    list.Clear();
    EXPECT_EQ(list.Add(0, 0, 0, 0, 1, 1, 1, 1), 0);
}
