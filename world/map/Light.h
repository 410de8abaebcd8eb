#pragma once
// Point lights of the world: the map's light templates (".lcm", replaced by each map load) and
// the dynamic lights that effects add, move, recolour, grow and switch off by a 16-bit key. Both
// brighten the terrain's vertex light and lend one of an object's two light slots. Main thread.

#include "world/map/Terrain.h"
#include "world/objects/WorldObject.h"

#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr DWORD LIGHT_DEFAULT_PERIOD = 100;  // a template period of 0
constexpr uint16_t LIGHT_KEY_LAST = 0xFFFD;  // keys run 0..0xFFFD, then 0 again
constexpr uint16_t LIGHT_KEY_NONE = 0xFFFF;

// One ".lcm" record (20 bytes on disk).
struct LightTemplate {
    float fRadius;
    uint32_t dwCycling;  // non-zero: alternates between the two colours
    uint8_t abyColor1[3];
    uint8_t abyColor2[3];
    uint8_t bySteps;     // 0 is taken as 1 by the lights
    uint8_t byUnused;
    uint32_t dwPeriod;   // ms; 0 is taken as 100 by the lights
};
static_assert(sizeof(LightTemplate) == 20);

class CLightTemplateTable {
public:
    CLightTemplateTable() = default;

    // Reads "count, records" from a game path; the old table goes first. A missing file leaves an
    // empty table (0); a file shorter than its count keeps the whole records it holds and logs.
    int Load(const char* pszFile);
    // The template at an index; null past the table (map files name templates by a byte).
    const LightTemplate* Get(uint8_t byIndex) const;
    size_t GetCount() const { return m_Templates.size(); }

    std::vector<LightTemplate> m_Templates;
};

// The terrain's vertex light as the lights add to it: (W + 1) x (H + 1) row-major, vertex
// (column i, row j) at x = 60 i, z = -60 j.
struct VertexLightGrid {
    VertexLight* pLight = nullptr;
    int nWidth = 0;   // W, in tiles
    int nHeight = 0;  // H
};

// The terrain's grid of the current map (empty without a map).
VertexLightGrid TerrainVertexLight();

class CDynamicLight {
public:
    CDynamicLight();

    // A map light of a template: its radius, colours and cycle (steps 0 taken as 1, period 0 as
    // 100 ms), the cycle starting at dwNow on the first colour.
    void ApplyTemplate(const LightTemplate& t, DWORD dwNow);
    // The colour cycle of cycling lights: walks from the first colour to the second in `steps`
    // steps of period / steps ms, then the two colours change places.
    void UpdateColor(DWORD dwNow);
    // Tiles the light can reach, clipped to the map.
    void SetTileWindow(int nWidth, int nHeight);
    // Adds (r - d) / r x colour to every vertex within the radius (clamped to 1); the enabled flag.
    int ApplyToTerrain(const VertexLightGrid& grid, DWORD dwNow);
    int IsInRange(float x, float z) const;
    // The light at a point: (r - d) / (r - inner) x colour, clamped, toward the point.
    NearbyLight GetContribution(float x, float fHeight, float z) const;
    void SetRadius(float fRadius);
    void SetColorBytes(uint8_t r, uint8_t g, uint8_t b);

    float m_fX, m_fHeight, m_fZ;
    uint8_t m_byCycleStep;
    DWORD m_dwCycleStart;
    int32_t m_bCycling;
    DWORD m_dwCyclePeriod;
    uint8_t m_byCycleSteps;
    float m_fColor1[3], m_fColor2[3], m_fColor[3];
    float m_fRadius;
    float m_fInnerRadius;
    int32_t m_nLeft, m_nTop, m_nRight, m_nBottom;
    int32_t m_bEnabled;
    NearbyLight m_Nearby;
    int16_t m_sKey;
};

class CLightList {
public:
    CLightList();
    ~CLightList() { Clear(); }
    CLightList(const CLightList&) = delete;
    CLightList& operator=(const CLightList&) = delete;

    // A new enabled light; its key is never one that a light still in the list holds.
    uint16_t Add(DWORD dwTime, float x, float fHeight, float z, uint8_t r, uint8_t g, uint8_t b, float fRadius);
    void SetPosition(uint16_t wKey, float x, float fHeight, float z);
    // 0 switches the light off for good; the next Update drops it.
    void Enable(uint16_t wKey, int bFlag);
    void GrowRadius(uint16_t wKey, float fAmount);
    void SetColor(uint16_t wKey, uint8_t r, uint8_t g, uint8_t b);
    float GetRadius(uint16_t wKey) const;
    // The first enabled light in range fills slot [count] of a two-slot array; a full array is
    // left alone.
    void GetLightAt(float x, float fHeight, float z, NearbyLight* pSlots, uint8_t& byCount) const;
    // Every light adds itself to the terrain; switched-off lights are removed.
    void Update();
    void Update(const VertexLightGrid& grid);
    void Clear();

    size_t Count() const { return m_Lights.size(); }

    std::vector<std::unique_ptr<CDynamicLight>> m_Lights;  // insertion order
    uint16_t m_wKeyCounter;

private:
    CDynamicLight* Find(uint16_t wKey) const;
    std::vector<uint8_t> m_KeyHeld;  // per key: a light in the list holds it
};

extern CLightTemplateTable* g_pLightTemplates;
extern CLightList* g_pLightList;
