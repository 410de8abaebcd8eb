#pragma once
// The weather of the current map around the own player: drifting spores or rain. Each kind is a
// phenomenon whose particles are effect elements placed in a 20 x 20-cell square around the own
// player and respawned there when they leave their height band. Motion advances per update, not
// per elapsed time.
//
// The phenomenon draws its particles itself, after the render list: its elements never enter the
// render list, so a weather change between a frame's update and its render leaves nothing behind.

#include "fx/engine/EffectElement.h"
#include "platform/d3dtypes.h"

#include <cstdint>
#include <memory>
#include <vector>

enum WeatherType : uint8_t { WEATHER_NONE = 0, WEATHER_SPORE = 1, WEATHER_RAIN = 2 };

struct ParticleLaunch {
    float M;  // mass
    float S;  // wind strength
    float A;  // wind azimuth, degrees
    float K;  // wind scale
    float D;  // drag
    float V;  // launch speed
    float G;  // launch angle from the vertical, degrees
    float H;  // launch azimuth, degrees
    float L;  // start distance
    float Y;  // start height

    void Set(float m, float s, float a, float k, float d, float v, float g, float h, float l, float y);
};

// The offset from the base position and the particle's time.
struct ParticleMotion {
    float x, y, z, t;
};

class Phenomenon {
public:
    Phenomenon() = default;
    virtual ~Phenomenon();
    Phenomenon(const Phenomenon&) = delete;
    Phenomenon& operator=(const Phenomenon&) = delete;

    virtual const char* GetName() const { return "Phenomenon"; }
    virtual void Init() {}
    virtual void Update() {}
    virtual void Render() {}
    virtual ParticleMotion ComputeMotion(const ParticleLaunch& launch, int nIndex);
    virtual void Release();

    int GetCount() const { return int(m_Bases.size()); }
    CEffectElement& Element(int i) { return m_pElements[size_t(i)]; }
    const D3DVECTOR& Base(int i) const { return m_Bases[size_t(i)]; }

protected:
    void Allocate(int nCount);
    // A base in the square around the own player at the height; the quadrant chosen (0 +x +z,
    // 1 +x -z, 2 -x +z, 3 -x -z).
    static int PickSpawn(D3DVECTOR* pBase, float fHeight);

    std::unique_ptr<CEffectElement[]> m_pElements;
    std::vector<D3DVECTOR> m_Bases;
    std::vector<ParticleLaunch> m_Launches;
    std::vector<ParticleMotion> m_Motions;
};

class Spore : public Phenomenon {
public:
    static constexpr int PARTICLE_COUNT = 100;

    const char* GetName() const override { return "Spore"; }
    void Init() override;
    void Update() override;
    void Render() override;
    ParticleMotion ComputeMotion(const ParticleLaunch& launch, int nIndex) override;

    float m_fTimeStep = 0.5f;
    float m_fGravity = 9.8f;

private:
    // The own player's height + 120, or 120 when that height is below 0.
    static float SpawnHeight();
    void Respawn(int i);
};

enum RainDropState : int32_t { DROP_IDLE = 0, DROP_FALLING = 1, DROP_LANDED = 2, DROP_SPLASHING = 3 };

class Rain : public Phenomenon {
public:
    static constexpr int DROP_COUNT = 400;

    const char* GetName() const override { return "Rain"; }
    void Init() override;
    void Update() override;
    void Render() override;
    ParticleMotion ComputeMotion(const ParticleLaunch& launch, int nIndex) override;
    void Release() override;

    void PickBase(int i);
    void RespawnDrop(int i);
    void InitSplashes();
    void AddDrop();
    void UpdateSplashes();
    void RenderSplashes();

    int GetDropsInPlay() const { return m_wDropsInPlay; }
    int GetState(int i) const { return m_States[size_t(i)]; }
    int IsSplashShown(int i) const { return m_SplashShown[size_t(i)]; }
    CEffectElement& Splash(int i) { return m_pSplashes[size_t(i)]; }
    // Program-wide: each added drop shortens it and nothing resets it.
    static float& SpawnInterval();

private:
    std::unique_ptr<CEffectElement[]> m_pSplashes;
    std::vector<int32_t> m_States;
    std::vector<int32_t> m_SplashShown;
    std::vector<float> m_SplashAngles;
    std::vector<ParticleMotion> m_Falls;
    std::vector<float> m_GroundHeights;
    uint16_t m_wDropsInPlay = 0;
    float m_fSpawnAccumulator = 0;
    uint32_t m_dwLastSpawn = 0;
};

class CWeather {
public:
    CWeather() = default;
    ~CWeather() { Destroy(); }
    CWeather(const CWeather&) = delete;
    CWeather& operator=(const CWeather&) = delete;

    // A new type is stored and, with an own player, made at once.
    void SetType(int nType);
    void Create();
    void Destroy();
    void Update();
    void Render();

    uint8_t GetType() const { return m_bType; }
    Phenomenon* GetPhenomenon() const { return m_pPhenomenon.get(); }

private:
    uint8_t m_bType = WEATHER_NONE;
    std::unique_ptr<Phenomenon> m_pPhenomenon;
};

extern CWeather* g_pWeather;
