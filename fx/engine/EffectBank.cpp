/*
 * Fills the effect bank from disk and frees it again. Two fixed tables map a mesh kind or a
 * texture set number to its file name, and the bank's loaders walk them in order, so a table
 * position is the number callers use. Meshes are parsed from memory by CEffectMesh::Read, while
 * textures come through g_pGraphics, which must exist before the bank is built or the texture
 * slots stay null. A file that cannot be loaded does not stop the rest.
 */
#include "fx/engine/EffectBank.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"

#include <string>

CEffectBank* g_pEffectBank = nullptr;

namespace {

// Indexed by mesh kind; LoadEfx adds the folder and ".efx". Reordering the names would give
// existing kinds another mesh.
const char* const kMeshNames[EFFECT_MESH_KIND_COUNT] = {
    "Plane",  "DiaPlane", "Plate",  "Cylinder",   "Ball",       "FireHouse", "FireHouse1",  "WaterFall", "Light1",
    "Light2", "Arrow",    "Flake1", "Flake2",     "Flake3",     "Flake4",    "VSkill",      "Spike",     "MeteorFire",
    "Cylinder_2", "Skull", "tadpole", "Big Ball", "WindScratch", "WindCircle", "Donut",     "SnowBall",
};

// Each row holds the file name, the frame count and the cycle, and its position is the set number.
// Set 20, {"Blood%d.dat", 3, 100}, loads Blood0.dat to Blood2.dat. Sets 16 and 27 name the same
// file, and each loads its own surface.
const EffectTextureSetFile kTextureSets[EFFECT_TEXTURE_SET_COUNT] = {
    {"FungiSmoke.dat", 1, 1},
    {"Torch000%d.dat", 1, 1000},
    {"FireHouseSmoke.dat", 1, 1},
    {"Drum.dat", 1, 1},
    {"FireHouse1.dat", 1, 1},
    {"sparkle%d.dat", 1, 1000},
    {"l-sparkle.dat", 1, 1},
    {"WaterFall000%d.dat", 1, 500},
    {"WaterFall1.dat", 1, 1},
    {"Light.dat", 1, 1},
    {"Character1.dat", 1, 1},
    {"Character2.dat", 1, 1},
    {"Character3.dat", 1, 1},
    {"Character4.dat", 1, 1},
    {"heal.dat", 1, 1},
    {"Circle.dat", 1, 1},
    {"Heal.dat", 1, 1},
    {"Login.dat", 1, 1},
    {"Kange.dat", 1, 1},
    {"Poison.dat", 1, 1},
    {"Blood%d.dat", 3, 100},
    {"Bomb0%d.dat", 10, 350},
    {"WaterWave.dat", 1, 1},
    {"Arrow.dat", 1, 1},
    {"Lava.dat", 1, 1},
    {"Ice.dat", 1, 1},
    {"Frozen.dat", 1, 1},
    {"Heal.dat", 1, 1},
    {"DungeonWave.dat", 1, 1},
    {"Spark0%d.dat", 10, 150},
    {"FlameShield0%d.dat", 6, 500},
    {"FrozenShield0%d.dat", 6, 500},
    {"ExplosionRing.dat", 1, 1000},
    {"FireSmoke.dat", 1, 1000},
    {"FlameShield.dat", 1, 1000},
    {"FrozenShield.dat", 1, 1000},
    {"ElectraShield.dat", 1, 1000},
    {"spore.dat", 1, 1},
    {"spore2.dat", 1, 1},
    {"spore3.dat", 1, 1},
    {"VSkill.dat", 1, 1},
    {"SkillEffect00.dat", 1, 1},
    {"CircleWheel.dat", 1, 1},
    {"FlameKange.dat", 1, 1},
    {"Lighting2.dat", 1, 1},
    {"Lighting3.dat", 1, 1},
    {"MagicZone.dat", 1, 1},
    {"TorchSmoke.dat", 1, 1},
    {"MeteorFire0%d.dat", 5, 500},
    {"IceSnow.dat", 1, 100},
    {"IceTornado.dat", 1, 100},
    {"SparkImpact.dat", 1, 100},
    {"SparkBImpact.dat", 1, 100},
    {"Teleport.dat", 1, 100},
    {"Blessing.dat", 1, 100},
    {"Blur.dat", 1, 100},
    {"Tension.dat", 1, 100},
    {"Monster.dat", 1, 100},
    {"Tension_Small0%d.dat", 5, 300},
    {"SandDust.dat", 1, 100},
    {"SandStone.dat", 1, 100},
    {"WCWave.dat", 1, 100},
    {"SWaterDrop.dat", 1, 100},
    {"WaterBomb.dat", 1, 100},
    {"BWaterDrop0%d.dat", 3, 100},
    {"BreakWaterDrop0%d.dat", 3, 1000},
    {"rain.dat", 1, 1},
    {"rainsplash.dat", 1, 1},
    {"bubble.dat", 1, 1},
    {"Poison1.dat", 1, 1},
    {"SnowFloor%d.dat", 3, 1000},
    {"IceWave.dat", 1, 1},
    {"Ghost0%d.dat", 3, 1000},
    {"Skull.dat", 1, 1},
    {"DeathSmoke0%d.dat", 2, 1000},
    {"IceHit.dat", 1, 1},
    {"boil0%d.dat", 10, 800},
    {"IceTwinkle0%d.dat", 5, 500},
    {"RedTail.dat", 1, 1},
    {"LightHit.dat", 1, 1},
    {"LightHitCircle.dat", 1, 1},
    {"MagicSquare00.dat", 1, 1},
    {"MagicSquare01.dat", 1, 1},
    {"Tension_Blue.dat", 1, 1},
    {"Tension_Green.dat", 1, 1},
    {"PoisonTail.dat", 1, 1},
    {"tadpole.dat", 1, 1},
    {"tail.dat", 1, 1},
    {"Concentrate00.dat", 1, 1},
    {"Concentrate01.dat", 1, 1},
    {"stunstar.dat", 1, 1},
    {"vulnerable.dat", 1, 1},
    {"CircleHit.dat", 1, 1},
    {"BombTail.dat", 1, 1},
    {"BombSphere.dat", 1, 1},
    {"Scratch.dat", 1, 1},
    {"Donut.dat", 1, 1},
    {"WindTornado.dat", 1, 1},
    {"WindBomb.dat", 1, 1},
    {"IceRing.dat", 1, 1},
    {"SnowBall.dat", 1, 1},
    {"IceTail.dat", 1, 1},
    {"IceBombTail.dat", 1, 1},
    {"eshock0%d.dat", 8, 800},
    {"wing0%d.dat", 6, 800},
    {"manashield.dat", 1, 1},
    {"sylphshield.dat", 1, 1},
    {"damagereflect.dat", 1, 1},
    {"lightarmor.dat", 1, 1},
    {"holygrail.dat", 1, 1},
    {"energy_yel.dat", 1, 1},
    {"scratch_yel.dat", 1, 1},
    {"yellowtail.dat", 1, 1},
    {"Green_Thunder0%d.dat", 5, 500},
    {"Teleport_Up.dat", 1, 1},
    {"Teleport_Down.dat", 1, 1},
    {"Thunder0%d.dat", 5, 350},
    {"ThunderLine0%d.dat", 3, 600},
    {"LightingPlane.dat", 1, 1},
    {"haste.dat", 1, 1},
    {"slow.dat", 1, 1},
    {"stoneskin.dat", 1, 1},
    {"SwordEnergy1.dat", 1, 1},
    {"Burn0%d.dat", 5, 500},
};

// Replaces the first "%d" with the unpadded frame number: "Bomb0%d.dat" with frame 3 becomes
// "EffectData\Bomb03.dat". A name without "%d" is used as it is, whatever the frame.
std::string FramePath(const char* pszName, int nFrame)
{
    std::string name = pszName;
    const size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(nFrame));
    return std::string(EFFECT_DATA_FOLDER) + "\\" + name;
}

}  // namespace

// Does not check the range, unlike CEffectBank::GetTextureSet: nSet must be 0 to 123.
const EffectTextureSetFile& GetEffectTextureSetFile(int nSet)
{
    return kTextureSets[nSet];
}

const char* GetEffectMeshName(int nKind)
{
    return kMeshNames[nKind];
}

void CEffectMesh::MatrixIdentityInPlace()
{
    MatrixIdentity(&m_matBase);
}

// Swapping with an empty temporary gives the memory back, where clear() could keep the capacity.
// Frame count, cycle and base matrix keep their values.
void CEffectMesh::Release()
{
    std::vector<uint16_t>().swap(m_Indices);
    std::vector<EffectVertex>().swap(m_Vertices);
    m_dwIndexCount = m_dwVertexCount = 0;
}

// Reads everything into locals and assigns the members only once all checks have passed, so a
// failed read changes nothing in the mesh. The vertex count in the data is per frame: 2 frames of
// 4 vertices mean 8 records. The product is formed in 64 bits, because 255 frames times a large
// 32-bit count would overflow 32.
int CEffectMesh::Read(CByteReader& r)
{
    uint8_t bFrames = 0;
    uint32_t dwVertices = 0, dwIndices = 0, dwCycle = 0;
    std::vector<EffectVertex> vertices;
    std::vector<uint16_t> indices;
    D3DMATRIX mat;
    if (!r.Read(bFrames) || !r.Read(dwVertices) || !r.ReadArray(int64_t(bFrames) * dwVertices, vertices) ||
        !r.Read(dwIndices) || !r.ReadArray(int64_t(dwIndices), indices) || !r.Read(dwCycle) ||
        !r.Bytes(&mat, sizeof(mat)))
        return 0;
    // Every index must name a vertex of one frame.
    for (uint16_t i : indices)
        if (i >= dwVertices) return 0;
    // Data with zero frames is accepted as one frame of no vertices. IsEmpty() is then true even
    // if indices were read, because m_Vertices is empty.
    m_bFrameCount = bFrames ? bFrames : 1;
    m_dwVertexCount = bFrames ? dwVertices : 0;
    m_dwIndexCount = dwIndices;
    m_Vertices = std::move(vertices);
    m_Indices = std::move(indices);
    m_dwCycle = dwCycle;
    m_matBase = mat;
    return 1;
}

// Gives back the one reference each filled slot holds; slots whose file failed to load are null
// and skipped. A second call finds no slots, so the destructor may follow an explicit release.
void CEffectTextureSet::Release()
{
    for (IDirectDrawSurface7*& p : m_Surfaces)
        if (p) {
            p->Release();
            p = nullptr;
        }
    m_Surfaces.clear();
}

// Returns 1 even when files are missing or damaged, so the result says nothing about what was
// loaded.
int CEffectBank::Load()
{
    LoadMeshes();
    LoadTextures();
    return 1;
}

void CEffectBank::LoadMeshes()
{
    for (int k = 0; k < EFFECT_MESH_KIND_COUNT; ++k) LoadEfx(k, kMeshNames[k]);
}

// A file that cannot be read passes without a log entry; only one that Read refuses is logged. The
// cycle is raised to 1 in both cases, since a new mesh starts with 0.
void CEffectBank::LoadEfx(int nKind, const char* pszName)
{
    CEffectMesh& mesh = m_Meshes[size_t(nKind)];
    std::vector<uint8_t> bytes;
    const std::string path = std::string(EFFECT_DATA_FOLDER) + "\\" + pszName + ".efx";
    if (ReadWholeFile(path, bytes)) {
        CByteReader r(bytes.data(), bytes.size());
        if (!mesh.Read(r)) WriteLog(nullptr, 1, "effect mesh %s is damaged and stays empty", path.c_str());
    }
    // The frame clock divides by the cycle.
    if (mesh.m_dwCycle == 0) mesh.m_dwCycle = 1;
}

void CEffectBank::LoadTextures()
{
    for (int s = 0; s < EFFECT_TEXTURE_SET_COUNT; ++s) {
        CEffectTextureSet& set = m_TextureSets[size_t(s)];
        const EffectTextureSetFile& file = kTextureSets[s];
        // Drops the surfaces of an earlier load first; assign() below would overwrite the pointers
        // without releasing them.
        set.Release();
        set.m_bFrameCount = file.m_bFrameCount;
        set.m_dwCycle = file.m_dwCycle;
        // One null slot per frame keeps slot and frame numbers equal when a file is missing:
        // without Blood1.dat, slots 0 and 2 are still filled.
        set.m_Surfaces.assign(file.m_bFrameCount, nullptr);
        if (!g_pGraphics) continue;
        for (int f = 0; f < file.m_bFrameCount; ++f) {
            IDirectDrawSurface7* p = nullptr;
            if (g_pGraphics->LoadKeyedTexture(FramePath(file.m_pszName, f).c_str(), &p)) set.m_Surfaces[size_t(f)] = p;
        }
    }
}

// Meshes and sets stay in their arrays, so GetMesh and GetTextureSet still return non-null
// pointers afterwards, but to empty meshes and to sets whose GetSurface gives null.
void CEffectBank::Release()
{
    for (CEffectMesh& m : m_Meshes) m.Release();
    for (CEffectTextureSet& s : m_TextureSets) s.Release();
}
