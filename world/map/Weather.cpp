/*
 * Simulates spores or rain around the own player, one phenomenon at a time, owned by CWeather.
 * Creating a phenomenon runs its Init, which sizes parallel arrays indexed by particle; Update
 * then advances the motions and places the elements, and Render draws them. A position is a base
 * point picked near the own player plus a motion offset. Rain also keeps a splash per drop and a
 * state that goes from idle to falling, landed, splashing and back to falling. Init has to come
 * before Update and Render, because the rain loops index their arrays up to a fixed count.
 */
#include "world/map/Weather.h"

#include "platform/clock.h"
#include "platform/random.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cmath>

CWeather* g_pWeather = nullptr;

namespace {

constexpr float kDegToRad = 0.017444445f;  // 3.14 / 180
constexpr int kSpawnCells = 20;
constexpr float kSpawnStep = 60.0f;
constexpr float kRainTop = 200.0f;
constexpr float kSplashStartAngle = 14.0f;

D3DVECTOR OwnPosition()
{
    return g_pMyPlayer ? D3DVECTOR{g_pMyPlayer->GetX(), g_pMyPlayer->GetHeight(), g_pMyPlayer->GetZ()} : D3DVECTOR{0, 0, 0};
}

// The cell under a world point.
void CellOf(float fX, float fZ, int* pnX, int* pnY)
{
    *pnX = int(std::floor(fX / float(CELL_SIZE)));
    *pnY = int(std::floor(-fZ / float(CELL_SIZE)));
}

// Without terrain the ground counts as height 0, and BlockedAt likewise reports the cell as free.
// CellOf negates z because cell rows grow toward negative z.
float GroundAt(float fX, float fZ)
{
    int x, y;
    CellOf(fX, fZ, &x, &y);
    return g_pTerrain ? g_pTerrain->GetCellHeight(x, y) : 0.0f;
}

bool BlockedAt(float fX, float fZ)
{
    int x, y;
    CellOf(fX, fZ, &x, &y);
    return g_pTerrain && g_pTerrain->GetCellBlocked(x, y) != 0;
}

// Alpha rises by 2 up to 180 above 120 and falls by 2 down to 0 below 100.
void FadeByHeight(CEffectElement& e)
{
    // The sum is an int and is clamped before the cast, so the byte cannot wrap. From 100 to 120
    // the alpha holds its value.
    if (e.m_vPos.y > 120.0f) e.m_bAlpha = uint8_t(std::min(e.m_bAlpha + 2, 180));
    else if (e.m_vPos.y < 100.0f) e.m_bAlpha = uint8_t(std::max(e.m_bAlpha - 2, 0));
}

void PlaceAt(CEffectElement& e, const D3DVECTOR& base, const ParticleMotion& m)
{
    e.m_vPos = D3DVECTOR{base.x + m.x, base.y + m.y, base.z + m.z};
}

}  // namespace

void ParticleLaunch::Set(float m, float s, float a, float k, float d, float v, float g, float h, float l, float y)
{
    *this = ParticleLaunch{m, s, a, k, d, v, g, h, l, y};
}

// -------------------------------------------------------------------------------------------------

Phenomenon::~Phenomenon() = default;

ParticleMotion Phenomenon::ComputeMotion(const ParticleLaunch&, int)
{
    return ParticleMotion{0, 0, 0, 0};
}

void Phenomenon::Release()
{
    m_pElements.reset();
    m_Bases.clear();
    m_Launches.clear();
    m_Motions.clear();
}

// The arrays are sized together so that one index means the same particle in each of them.
void Phenomenon::Allocate(int nCount)
{
    m_pElements = std::make_unique<CEffectElement[]>(size_t(nCount));
    m_Bases.assign(size_t(nCount), D3DVECTOR{0, 0, 0});
    m_Launches.assign(size_t(nCount), ParticleLaunch{});
    m_Motions.assign(size_t(nCount), ParticleMotion{0, 0, 0, 0});
}

int Phenomenon::PickSpawn(D3DVECTOR* pBase, float fHeight)
{
    // Offsets run from 0 to 19 * 60 = 1140 on each axis and the quadrant sets their signs: 0 is +x
    // +z, 1 is +x -z, 2 is -x +z, 3 is -x -z. Spore::Init also uses the returned quadrant to
    // choose a texture set.
    const int nQuadrant = Rand() % 4;
    const float dx = float(Rand() % kSpawnCells) * kSpawnStep, dz = float(Rand() % kSpawnCells) * kSpawnStep;
    const D3DVECTOR own = OwnPosition();
    *pBase = D3DVECTOR{own.x + (nQuadrant < 2 ? dx : -dx), fHeight, own.z + (nQuadrant % 2 == 0 ? dz : -dz)};
    return nQuadrant;
}

// -------------------------------------------------------------------------------------------------

float Spore::SpawnHeight()
{
    // An own height of 50 gives 170, while -30 gives 120. The result is therefore at least 120,
    // well above the height of 40 at which Update respawns a spore.
    const float fOwn = OwnPosition().y;
    return fOwn < 0.0f ? 120.0f : fOwn + 120.0f;
}

void Spore::Init()
{
    // Texture set by quadrant.
    static const int kSets[4] = {37, 38, 39, 37};
    // M, S, A, K, D, V, G, H, L, Y by launch choice.
    static const ParticleLaunch kLaunches[4] = {
        {11, 20, 240, 10, 30, 50, 10, 30, 120, 10},
        {12, 20, 300, 10, 30, 10, 10, 50, 120, 10},
        {10, 20, 120, 10, 30, 30, 10, 0, 120, 10},
        {17, 20, 30, 10, 30, 60, 10, 0, 120, 10},
    };
    m_fTimeStep = 0.5f;
    m_fGravity = 9.8f;
    Allocate(PARTICLE_COUNT);
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
        CEffectElement& e = Element(i);
        e.m_vScale = D3DVECTOR{10, 10, 10};
        const int nQuadrant = PickSpawn(&m_Bases[size_t(i)], SpawnHeight());
        const D3DVECTOR& b = m_Bases[size_t(i)];
        e.Init(EFFECT_MESH_DIAPLANE, kSets[nQuadrant], b.x, b.y, b.z);
        // Spores start invisible, and FadeByHeight brings them in while they are above 120.
        e.m_bAlpha = 0;
        e.m_dwZEnable = 0;
        m_Launches[size_t(i)] = kLaunches[Rand() % 4];
    }
}

ParticleMotion Spore::ComputeMotion(const ParticleLaunch& l, int nIndex)
{
    ParticleMotion& m = m_Motions[size_t(nIndex)];
    // The elapsed time lives in the stored motion and is advanced in place; returning it in the
    // result matters because Update writes that result back over the same entry. The step is
    // randomly 0.5 or 0.3, so spores with equal launch values drift apart.
    m.t += (Rand() % 2) ? m_fTimeStep - 0.2f : m_fTimeStep;
    // Motion under linear drag: tau is the time constant, and decay falls from 1 toward 0 as the
    // starting velocity dies away.
    const float tau = l.M / l.D, decay = std::exp(-m.t / tau);
    const float a = l.A * kDegToRad, g = l.G * kDegToRad, h = l.H * kDegToRad;
    const float dir[3] = {std::sin(g) * std::cos(h), std::cos(g), std::sin(g) * std::sin(h)};
    const float force[3] = {-l.S * l.K * std::cos(a), -l.M * m_fGravity, -l.S * l.K * std::sin(a)};
    float p[3];
    for (int k = 0; k < 3; ++k) {
        const float v = l.V * dir[k], p0 = l.L * dir[k] + (k == 1 ? l.Y : 0.0f), fd = force[k] / l.D;
        // At t = 0 only p0 remains: with L = 120, G = 10 and Y = 10 the spore starts about 128
        // above its base. Later it settles to the constant velocity fd, which for M = 11 and D =
        // 30 is 11 * 9.8 / 30, about 3.6 downward per unit of time.
        p[k] = p0 + tau * (v - fd) * (1.0f - decay) + fd * m.t;
    }
    return ParticleMotion{p[0], p[1], p[2], m.t};
}

void Spore::Respawn(int i)
{
    PickSpawn(&m_Bases[size_t(i)], SpawnHeight());
    // Zeroing t restarts the curve from the new base. The launch values and texture set stay as
    // Init chose them.
    m_Motions[size_t(i)] = ParticleMotion{0, 0, 0, 0};
    CEffectElement& e = Element(i);
    e.m_bAlpha = 0;
    e.m_vPos = m_Bases[size_t(i)];
}

void Spore::Update()
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i) m_Motions[size_t(i)] = ComputeMotion(m_Launches[size_t(i)], i);
    for (int i = 0; i < n; ++i) {
        CEffectElement& e = Element(i);
        // This tests the height set by the previous update, so a spore is placed at or below 40
        // once before it respawns.
        if (e.m_vPos.y > 40.0f) {
            PlaceAt(e, m_Bases[size_t(i)], m_Motions[size_t(i)]);
            FadeByHeight(e);
        } else {
            Respawn(i);
        }
        // Animated only: Render draws the spores after the render list.
        e.Update(0);
    }
}

void Spore::Render()
{
    for (int i = 0; i < GetCount(); ++i) Element(i).Render();
}

// -------------------------------------------------------------------------------------------------

float& Rain::SpawnInterval()
{
    // Returned by reference so that AddDrop can shorten it in place; being static, the value
    // outlives the Rain object.
    static float s_fInterval = 500.0f;
    return s_fInterval;
}

void Rain::PickBase(int i)
{
    PickSpawn(&m_Bases[size_t(i)], kRainTop);
    // The ground the drop falls onto.
    m_GroundHeights[size_t(i)] = GroundAt(m_Bases[size_t(i)].x, m_Bases[size_t(i)].z);
}

void Rain::RespawnDrop(int i)
{
    CEffectElement& e = Element(i);
    // The old base is copied before PickBase replaces it. The element thus keeps the x and z of
    // the finished fall, where Update will put the splash, while m_Bases already holds the next
    // fall.
    const D3DVECTOR where = m_Bases[size_t(i)];
    e.m_vPos = where;
    PickBase(i);
    e.m_vScale = D3DVECTOR{7, 21, 7};
    e.Init(EFFECT_MESH_PLANE, 66, where.x, where.y, where.z);
    e.m_bAlpha = 70;
    e.m_dwZEnable = 0;
    m_Motions[size_t(i)] = ParticleMotion{0, 0, 0, 0};
    // Only the mass is used: it is the fall speed.
    static const ParticleLaunch kRest[4] = {
        {0, 20, 0, 10, 1, 50, 10, 30, 120, 10},
        {0, 20, 0, 10, 1, 10, 10, 50, 120, 10},
        {0, 20, 0, 10, 1, 30, 10, 0, 120, 10},
        {0, 20, 0, 10, 1, 60, 10, 0, 120, 10},
    };
    const int nChoice = Rand() % 4;
    static const int kMassBase[4] = {8, 7, 9, 10}, kMassSpread[4] = {11, 10, 8, 7};
    ParticleLaunch l = kRest[nChoice];
    // The first choice gives 8 to 18. The smallest possible mass is 7, so a drop falls at least 7
    // * 1.45 = 10.15 per update.
    l.M = float(kMassBase[nChoice] + Rand() % kMassSpread[nChoice]);
    m_Launches[size_t(i)] = l;
}

void Rain::Init()
{
    Allocate(DROP_COUNT);
    m_States.assign(DROP_COUNT, DROP_IDLE);
    m_SplashShown.assign(DROP_COUNT, 0);
    m_SplashAngles.assign(DROP_COUNT, kSplashStartAngle);
    m_Falls.assign(DROP_COUNT, ParticleMotion{0, 300, 0, 0});
    m_GroundHeights.assign(DROP_COUNT, 0.0f);
    m_wDropsInPlay = 0;
    m_fSpawnAccumulator = 0;
    // With 0 here the first AddDrop adds the whole clock value, which normally exceeds the
    // interval, so the first drop starts at once.
    m_dwLastSpawn = 0;
    for (int i = 0; i < DROP_COUNT; ++i) RespawnDrop(i);
    InitSplashes();
}

void Rain::InitSplashes()
{
    m_pSplashes = std::make_unique<CEffectElement[]>(DROP_COUNT);
    for (int i = 0; i < DROP_COUNT; ++i) {
        CEffectElement& s = Splash(i);
        s.m_bAlpha = 255;
        s.m_vScale = D3DVECTOR{14, 14, 14};
        s.Init(EFFECT_MESH_PLATE, 67, 0, 0, 0);
        m_SplashShown[size_t(i)] = 0;
        m_SplashAngles[size_t(i)] = kSplashStartAngle;
    }
}

// Needs m_wDropsInPlay below DROP_COUNT, which Update checks, because the count doubles as the
// index of the next idle drop. One call starts at most one drop.
void Rain::AddDrop()
{
    const uint32_t dwNow = timeGetTime();
    m_fSpawnAccumulator += float(dwNow - m_dwLastSpawn);
    if (m_fSpawnAccumulator > SpawnInterval()) {
        RespawnDrop(m_wDropsInPlay);
        m_States[m_wDropsInPlay] = DROP_FALLING;
        ++m_wDropsInPlay;
        m_fSpawnAccumulator = 0;
        // Each start shortens the wait, from 500 to 485 to about 470, so the rain thickens
        // gradually.
        SpawnInterval() *= 0.97f;
    }
    m_dwLastSpawn = dwNow;
    if (m_wDropsInPlay >= DROP_COUNT) {
        m_fSpawnAccumulator = 0;
        m_dwLastSpawn = 0;
    }
}

ParticleMotion Rain::ComputeMotion(const ParticleLaunch& l, int nIndex)
{
    const size_t i = size_t(nIndex);
    if (m_States[i] == DROP_IDLE) return ParticleMotion{0, 0, 0, 0};
    ParticleMotion& fall = m_Falls[i];
    if (m_States[i] == DROP_FALLING) {
        // The mass has to be read before the landing branch: l refers to this drop's entry in
        // m_Launches, which RespawnDrop overwrites.
        fall.y -= l.M * 1.45f;
        const float fGround = m_GroundHeights[i];
        // fall.y is an offset from a base at kRainTop, so this asks whether 200 + fall.y is below
        // the ground. Over ground 0 with mass 10, a fall from offset 200 loses 14.5 per update and
        // lands on the 28th, at -206.
        if (fGround - kRainTop > fall.y) {
            // Landed: the element stays where it fell, the drop starts over from a new base.
            RespawnDrop(nIndex);
            fall.y = kRainTop;
            m_States[i] = DROP_LANDED;
        }
    }
    return fall;
}

void Rain::Update()
{
    if (m_wDropsInPlay < DROP_COUNT) AddDrop();
    // A drop that lands in this loop is already DROP_LANDED in the next one, so its splash is set
    // up in the same update.
    for (int i = 0; i < DROP_COUNT; ++i)
        if (m_States[size_t(i)] == DROP_FALLING) m_Motions[size_t(i)] = ComputeMotion(m_Launches[size_t(i)], i);
    for (int i = 0; i < DROP_COUNT; ++i) {
        CEffectElement& e = Element(i);
        int32_t& state = m_States[size_t(i)];
        if (state == DROP_FALLING) {
            if (e.m_vPos.y > 0.0f) {
                PlaceAt(e, m_Bases[size_t(i)], m_Motions[size_t(i)]);
                FadeByHeight(e);
            } else {
                // Over ground below 0 a drop can reach height 0 before it counts as landed; it
                // then moves to a new base without a splash.
                PickBase(i);
                m_Motions[size_t(i)] = ParticleMotion{0, 0, 0, 0};
                e.m_bAlpha = 0;
                e.m_vPos = m_Bases[size_t(i)];
                e.Update(0);
            }
        } else if (state == DROP_LANDED) {
            // The splash sits on the ground of the cell the drop fell into.
            CEffectElement& s = Splash(i);
            s.m_vPos = D3DVECTOR{e.m_vPos.x, GroundAt(e.m_vPos.x, e.m_vPos.z) + 2.0f, e.m_vPos.z};
            state = DROP_SPLASHING;
            // On a blocked cell no splash is shown, and UpdateSplashes returns the drop to falling
            // within this same update.
            m_SplashShown[size_t(i)] = BlockedAt(e.m_vPos.x, e.m_vPos.z) ? 0 : 1;
        }
    }
    UpdateSplashes();
}

void Rain::UpdateSplashes()
{
    for (int i = DROP_COUNT - 1; i >= 0; --i) {
        int32_t& state = m_States[size_t(i)];
        if (state != DROP_SPLASHING) continue;
        if (!m_SplashShown[size_t(i)]) {
            state = DROP_FALLING;
            continue;
        }
        float& angle = m_SplashAngles[size_t(i)];
        CEffectElement& s = Splash(i);
        // The angle drives the growth: the first step gives 17 degrees and a scale of about 0.2,
        // the 25th gives 89 degrees and almost 0.7. The 26th reaches 92, which ends the splash and
        // resets it for the next landing.
        angle += 3.0f;
        const float scale = 0.7f * std::sin(angle * kDegToRad);
        s.SetScale(scale, scale, scale);
        s.m_bAlpha = uint8_t(std::max(int(s.m_bAlpha) - 5, 0));
        if (angle > 90.0f) {
            state = DROP_FALLING;
            angle = kSplashStartAngle;
            s.m_bAlpha = 255;
            m_SplashShown[size_t(i)] = 0;
        }
    }
}

void Rain::Render()
{
    // While its splash runs, a drop's element already waits at kRainTop, so it is left out until
    // the drop falls again.
    for (int i = 0; i < DROP_COUNT; ++i)
        if (m_States[size_t(i)] == DROP_FALLING) Element(i).Render();
    RenderSplashes();
}

void Rain::RenderSplashes()
{
    for (int i = 0; i < DROP_COUNT; ++i)
        if (m_SplashShown[size_t(i)]) Splash(i).Render();
}

void Rain::Release()
{
    m_pSplashes.reset();
    m_States.clear();
    m_SplashShown.clear();
    m_SplashAngles.clear();
    m_Falls.clear();
    m_GroundHeights.clear();
    m_wDropsInPlay = 0;
    // The base class frees only the arrays it allocated, so the rain's own are cleared above.
    Phenomenon::Release();
}

// -------------------------------------------------------------------------------------------------

void CWeather::SetType(int nType)
{
    // Setting the current type again does not restart the weather. Only the low byte counts, so
    // 257 equals 1.
    if (uint8_t(nType) == m_bType) return;
    m_bType = uint8_t(nType);
    // Without an own player the type is just stored; repeating the call would return early above,
    // so Create has to be called to start it.
    if (g_pMyPlayer) Create();
}

void CWeather::Create()
{
    Destroy();
    // Seeded before Init, which already draws random bases and launch values.
    SRand(timeGetTime());
    if (m_bType == WEATHER_SPORE) m_pPhenomenon = std::make_unique<Spore>();
    else if (m_bType == WEATHER_RAIN) m_pPhenomenon = std::make_unique<Rain>();
    // Any other type leaves the pointer null after Destroy, which means no weather; Update and
    // Render check for that.
    if (m_pPhenomenon) m_pPhenomenon->Init();
}

void CWeather::Destroy()
{
    if (!m_pPhenomenon) return;
    m_pPhenomenon->Release();
    m_pPhenomenon.reset();
}

void CWeather::Update()
{
    if (m_pPhenomenon) m_pPhenomenon->Update();
}

void CWeather::Render()
{
    if (m_pPhenomenon) m_pPhenomenon->Render();
}
