/*
 * Serialises skinned models, clips and hit tables to bytes, and builds simple box figures to fill
 * them. The Put helpers append blocks to a shared CBinWriter, and each Write function fixes one
 * layout by the order in which it calls them. Counts come from the vectors in some places and from
 * separate fields in others, so the caller must keep the two in step. WriteSampleModels combines
 * the figures, clips and writers into files on disk.
 */
#include "tools/writers/model_writers.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/textfile.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace modelfiles {

namespace {

void PutMatrix(CBinWriter& w, const Matrix& m)
{
    for (float f : m) w.F32(f);
}

void PutFrames(CBinWriter& w, const Clip& clip)
{
    for (const auto& frame : clip.frames)
        for (const Matrix& m : frame) PutMatrix(w, m);
}

// Header, texture block: the start of every model file.
void PutTexture(CBinWriter& w, const Mesh& mesh)
{
    w.Bytes("MODEL", 5);
    w.U32(mesh.texWidth);
    w.U32(mesh.texHeight);
    // The count is in 16-bit words, not bytes.
    w.U32(uint32_t(mesh.runWords.size()));
    for (uint16_t word : mesh.runWords) w.U16(word);
}

// The bone count is a single byte, so a mesh can hold at most 255 bones, whereas parts, vertices
// and indices have 32-bit counts.
void PutBonesAndParts(CBinWriter& w, const Mesh& mesh)
{
    w.U8(uint32_t(mesh.bones.size()));
    for (const Matrix& m : mesh.bones) PutMatrix(w, m);
    w.U32(uint32_t(mesh.parts.size()));
    for (const Part& p : mesh.parts) {
        w.U32(uint32_t(p.vertices.size()));
        for (const Vertex& v : p.vertices)
            for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) w.F32(f);
        // No count precedes the bone bytes; they rely on the vertex count above, so a part needs
        // exactly one bone entry per vertex or everything after it shifts.
        for (uint8_t b : p.bones) w.U8(b);
        w.U32(uint32_t(p.indices.size()));
        for (uint16_t i : p.indices) w.U16(i);
    }
}

// Writes boneCount as given and then every matrix in the frames. The two are not compared, so each
// frame must hold exactly boneCount matrices.
void PutClip(CBinWriter& w, const Clip& clip)
{
    w.U32(clip.duration);
    w.U8(uint32_t(clip.frames.size()));
    w.U8(clip.boneCount);
    // The cast keeps the bit pattern, so a soundId of -1 is stored as 0xFFFF.
    w.U16(uint16_t(clip.soundId));
    w.U8(clip.soundFrame);
    PutFrames(w, clip);
}

// The slot goes out here rather than in PutClip, which lets WriteAni reuse PutClip for a clip
// without a slot.
void PutSlottedClips(CBinWriter& w, const std::vector<Clip>& clips)
{
    w.U8(uint32_t(clips.size()));
    for (const Clip& c : clips) {
        w.U8(c.slot);
        PutClip(w, c);
    }
}

void PutDims(CBinWriter& w, const std::array<float, 5>& dims)
{
    for (float d : dims) w.F32(d);
}

// Repeats the clip header by hand because this form has no bone count. Each frame must therefore
// hold as many matrices as the mesh has bones.
void PutDie(CBinWriter& w, const Die& die)
{
    PutTexture(w, die.mesh);
    PutBonesAndParts(w, die.mesh);
    w.U32(die.clip.duration);
    w.U8(uint32_t(die.clip.frames.size()));
    w.U16(uint16_t(die.clip.soundId));
    w.U8(die.clip.soundFrame);
    PutFrames(w, die.clip);
}

}  // namespace

Matrix Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix Translation(float x, float y, float z)
{
    Matrix m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// With row vectors the rotation acts first and the offset is added afterwards. A positive angle
// turns +y towards +z: a quarter turn takes (0, 1, 0) to (0, 0, 1) before the offset.
Matrix RotationXThenTranslation(float a, float x, float y, float z)
{
    const float c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, x, y, z, 1};
}

Bytes WriteCha(const Cha& cha)
{
    CBinWriter w;
    PutTexture(w, cha.mesh);
    PutDims(w, cha.dims);
    PutBonesAndParts(w, cha.mesh);
    PutSlottedClips(w, cha.clips);
    return w.Take();
}

// Shares its blocks with WriteCha but inserts the blended byte between the dimensions and the
// bones, and the counted list between the parts and the clips. The names and specials follow the
// clips.
Bytes WriteMon(const Mon& mon)
{
    CBinWriter w;
    PutTexture(w, mon.mesh);
    PutDims(w, mon.dims);
    w.U8(mon.blended);
    PutBonesAndParts(w, mon.mesh);
    w.U8(uint32_t(mon.list.size()));
    for (uint16_t v : mon.list) w.U16(v);
    PutSlottedClips(w, mon.clips);
    w.U8(uint32_t(mon.deathNames.size()));
    for (const std::string& n : mon.deathNames) w.Name(n, 21);
    w.U8(uint32_t(mon.specials.size()));
    for (const MonSpecial& s : mon.specials) {
        w.U8(s.slot);
        w.U8(s.value);
        w.Name(s.name, 21);
    }
    return w.Take();
}

Bytes WriteDie(const Die& die)
{
    CBinWriter w;
    PutDie(w, die);
    return w.Take();
}

// A complete death model comes first, then the counted list; the four closing values have a fixed
// number and so no count.
Bytes WriteSpe(const Spe& spe)
{
    CBinWriter w;
    PutDie(w, spe.die);
    w.U8(uint32_t(spe.list.size()));
    for (uint16_t v : spe.list) w.U16(v);
    for (uint32_t v : spe.values) w.U32(v);
    return w.Take();
}

Bytes WriteAni(const Clip& clip)
{
    CBinWriter w;
    PutClip(w, clip);
    return w.Take();
}

Bytes WriteAniHit(const std::array<std::vector<HitRow>, 6>& tables)
{
    CBinWriter w;
    // One row count, taken from the first table, serves all six, so the others must have the same
    // length. Four rows give 2 + 6 x 4 x 5 = 122 bytes.
    w.U16(uint32_t(tables[0].size()));
    for (const auto& table : tables)
        for (const HitRow& row : table) {
            w.U8(row.hitCount);
            w.U32(row.frameMask);
        }
    return w.Take();
}

Cha FixtureCha()
{
    Cha cha;
    cha.mesh.runWords = itemfiles::SolidRunWords(4, 4, 0x7FFF);
    cha.mesh.bones = {Translation(0, 0, 0), Translation(0, 10, 0)};
    Part p;
    p.vertices = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0, 0, 1}};
    p.bones = {0, 1, 1};
    p.indices = {0, 1, 2};
    cha.mesh.parts = {p};
    cha.dims = {20, 20, 0, 180, 30};
    Clip clip;
    clip.slot = 0;
    clip.duration = 800;
    // Must match the two matrices in each frame below, since PutClip writes the number and the
    // matrices independently.
    clip.boneCount = 2;
    // Frame 0: bone 0 still, bone 1 moved +5 x; frame 1: bone 1 turned a quarter about x.
    clip.frames = {{Identity(), Translation(5, 0, 0)}, {Identity(), RotationXThenTranslation(1.5707964f, 0, 0, 0)}};
    cha.clips = {clip};
    return cha;
}

// hx, hy and hz are half sizes, so the box reaches from cx - hx to cx + hx, and likewise on the
// other axes.
Part BoxPart(float cx, float cy, float cz, float hx, float hy, float hz, uint8_t bone)
{
    Part p;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side on each axis: 1 for x, 2 for y, 4 for z. Corner 5 is thus
        // +x, -y, +z, and the index list below depends on this numbering.
        const float sx = (i & 1) ? 1.f : -1.f, sy = (i & 2) ? 1.f : -1.f, sz = (i & 4) ? 1.f : -1.f;
        // One over the square root of three, which gives the diagonal corner normals unit length.
        // Three faces share each corner, so there is no separate normal per face.
        const float k = 0.57735026f;
        p.vertices.push_back({cx + sx * hx, cy + sy * hy, cz + sz * hz, sx * k, sy * k, sz * k, (sx + 1) / 2,
                              (sy + 1) / 2});
        p.bones.push_back(bone);
    }
    // Two triangles per face, wound outwards.
    p.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return p;
}

namespace {

// A figure of five parts on six bones: bones 0-4 are the attachment points (right hand, left
// hand, carried item, two sheaths), bone 5 the body. The arms swing in the walk clip.
Cha SampleFigure(uint16_t colour, float height)
{
    Cha cha;
    cha.mesh.runWords = itemfiles::SolidRunWords(4, 4, colour);
    const float h = height;
    cha.mesh.bones = {Translation(0, 0, 0), Translation(0, 0, 0), Translation(0, 0, 0),
                      Translation(0, 0, 0), Translation(0, 0, 0), Translation(0, 0, 0)};
    // The heights are fractions of h and meet without gaps: legs from 0 to 0.4 h, torso and arms
    // to 0.8 h, head to h. At 180 the head spans 144 to 180.
    cha.mesh.parts = {BoxPart(0, h * 0.9f, 0, 10, h * 0.1f, 10, 5),        BoxPart(0, h * 0.6f, 0, 16, h * 0.2f, 10, 5),
                      BoxPart(-22, h * 0.6f, 0, 5, h * 0.2f, 5, 0),        BoxPart(22, h * 0.6f, 0, 5, h * 0.2f, 5, 1),
                      BoxPart(0, h * 0.2f, 0, 14, h * 0.2f, 8, 5)};
    cha.dims = {20, 25, 0, h, 30};
    // Starts with six still bones and turns only 0 and 1, by opposite angles, so the arms swing
    // against each other.
    auto pose = [&](float swing) {
        std::vector<Matrix> frame(6, Identity());
        frame[0] = RotationXThenTranslation(swing, 0, 0, 0);
        frame[1] = RotationXThenTranslation(-swing, 0, 0, 0);
        return frame;
    };
    Clip idle;
    idle.slot = 0;
    idle.duration = 1000;
    idle.boneCount = 6;
    idle.frames = {pose(0), pose(0.05f)};
    // Copying idle carries over the bone count and the silent sound settings; only the slot,
    // duration and frames differ.
    Clip walk = idle;
    walk.slot = 1;
    walk.duration = 600;
    walk.frames = {pose(-0.3f), pose(0), pose(0.3f), pose(0)};
    cha.clips = {idle, walk};
    return cha;
}

// Monster motions on the figure's bones: 0 idle, 2 walk, 3 and 5 attacks (the arms strike), 7 hit
// (a nod back), 8 death (a topple of the whole body, its sound on the second frame).
std::vector<Clip> MonsterClips(const Clip& idle)
{
    // Built from idle so that the bone count stays 6; each frame passed in must hold six matrices.
    auto clip = [&](uint8_t slot, uint32_t duration, std::vector<std::vector<Matrix>> frames) {
        Clip c = idle;
        c.slot = slot;
        c.duration = duration;
        c.frames = std::move(frames);
        return c;
    };
    auto arms = [](float a) {
        std::vector<Matrix> f(6, Identity());
        f[0] = RotationXThenTranslation(a, 0, 0, 0);
        f[1] = RotationXThenTranslation(-a, 0, 0, 0);
        return f;
    };
    // All six bones get the same rotation, so the figure tips as one rigid piece about the x axis
    // at its feet.
    auto body = [](float a) { return std::vector<Matrix>(6, RotationXThenTranslation(a, 0, 0, 0)); };
    Clip death = clip(8, 800, {body(0), body(0.4f), body(0.9f), body(1.5f)});
    death.soundId = 3;
    death.soundFrame = 1;
    // Death must stay last, because WriteSampleModels takes clips.back() for the death and special
    // files.
    return {clip(0, 1000, idle.frames),
            clip(2, 600, {arms(-0.3f), arms(0), arms(0.3f), arms(0)}),
            clip(3, 800, {arms(0), arms(-0.8f), arms(-1.4f), arms(-0.4f)}),
            clip(5, 800, {arms(0), arms(0.8f), arms(1.4f), arms(0.4f)}),
            clip(7, 400, {body(0), body(-0.2f)}),
            death};
}

bool WriteInto(const std::filesystem::path& folder, const std::string& name, const Bytes& data)
{
    return WriteBinaryFile((folder / name).string(), data);
}

}  // namespace

// A failed file write clears ok but does not stop the loops, so the remaining files are still
// attempted and the result is true only if all writes succeeded.
bool WriteSampleModels(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path character = fs::path(dir) / "Character", npc = fs::path(dir) / "NPC",
                   monster = fs::path(dir) / "Monster";
    for (const fs::path& p : {character, npc, monster}) fs::create_directories(p, ec);
    if (ec) return false;

    const McnData kinds = SampleExtraMcn();
    bool ok = true;
    uint16_t colour = 0x2108;
    for (const McnCharacter& c : kinds.characters) {
        ok &= WriteInto(character, c.model + ".cha", WriteCha(SampleFigure(colour, 180)));
        // Each character kind gets its own texture colour: the first uses 0x2108, the second
        // 0x294A.
        colour = uint16_t(colour + 0x0842);
    }
    // NPCs idle, walk (slot 1) and wave now and then (slot 2).
    Cha npcFigure = SampleFigure(0x5294, 190);
    Clip wave = npcFigure.clips[0];
    wave.slot = 2;
    wave.duration = 900;
    // Borrows the walk poses for rest, swing, rest. The next step replaces only bone 0 in the
    // middle frame with a large raise, so the other arm keeps its small swing.
    wave.frames = {npcFigure.clips[1].frames[1], npcFigure.clips[1].frames[2], npcFigure.clips[1].frames[1]};
    wave.frames[1][0] = RotationXThenTranslation(-2.2f, 0, 0, 0);
    npcFigure.clips.push_back(wave);
    for (const McnNpc& n : kinds.npcs) ok &= WriteInto(npc, n.model + ".npc", WriteCha(npcFigure));

    // Attack animations 2 and 3 hit on their second and third frames for every kind.
    std::array<std::vector<HitRow>, 6> hits;
    for (auto& table : hits) {
        // All six tables get four rows, as WriteAniHit stores a single row count. Rows 0 and 1
        // keep their zero defaults and so have no hits.
        table.resize(4);
        // Bit n of the mask marks frame n counted from zero: 0x2 is frame 1 alone for one hit, 0x6
        // is frames 1 and 2 for two.
        table[2] = {1, 0x2};
        table[3] = {2, 0x6};
    }
    ok &= WriteInto(character, "AniHit.htf", WriteAniHit(hits));

    for (const McnMonster& m : kinds.monsters) {
        const Cha body = SampleFigure(0x03E0, m.large ? 260 : 120);
        Mon mon;
        mon.mesh = body.mesh;
        mon.dims = body.dims;
        mon.clips = MonsterClips(body.clips[0]);
        mon.list = {1, 2};
        // This name and the special's name below are the stems of the files written at the end of
        // the loop, so they must change together.
        mon.deathNames = {m.model + "Die"};
        mon.specials = {{0, 1, m.model + "Spe"}};
        ok &= WriteInto(monster, m.model + ".mon", WriteMon(mon));
        // The death clip was made for the same six bones as this mesh, which the form without a
        // bone count requires.
        Die die{body.mesh, mon.clips.back()};
        ok &= WriteInto(monster, m.model + "Die.die", WriteDie(die));
        ok &= WriteInto(monster, m.model + "Spe.spe", WriteSpe(Spe{die, {7}, {1, 2, 3, 4}}));
    }
    return ok;
}

}  // namespace modelfiles
