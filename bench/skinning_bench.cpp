// Skinning 200 characters of 2,000 vertices for one frame, against copying the same vertices.

#include "world/objects/SkinCache.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int CHARACTERS = 200;
// The split into parts is an integer division, so the item counts below are right only while
// SKIN_BODY_PARTS divides this number evenly.
constexpr int VERTICES = 2000;  // 5 parts of 400

// A model of six bones and five parts with one clip of 8 frames, made in memory.
const CharacterModel& BenchModel()
{
    // Built once, on the first call, and shared by both benchmarks, so they work on identical
    // vertices.
    static CharacterModel model = [] {
        CharacterModel m;
        m.m_Bones.resize(6);
        // The fourth row holds the translation, so each bone is an identity rotation moved by 10
        // along y.
        for (D3DMATRIX& b : m.m_Bones) b = D3DMATRIX{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1}}};
        m.m_Parts.resize(SKIN_BODY_PARTS);
        for (int p = 0; p < SKIN_BODY_PARTS; ++p)
            for (int i = 0; i < VERTICES / SKIN_BODY_PARTS; ++i) {
                const float f = float(i);
                m.m_Parts[size_t(p)].m_Vertices.push_back({f, f * 0.5f, -f, 0, 1, 0, 0.1f, 0.2f});
                // Bones are dealt out in turn, vertex 7 getting bone 1, so neighbouring vertices
                // use different matrices.
                m.m_Parts[size_t(p)].m_Bones.push_back(uint8_t(i % 6));
            }
        AnimationClip& clip = m.m_Clips[0];
        clip.m_bFrameCount = 8;
        clip.m_bBoneCount = 6;
        clip.m_Frames.resize(8 * 6);
        for (size_t i = 0; i < clip.m_Frames.size(); ++i) {
            // The angle grows by 0.1 radian per matrix, from 0 to 4.7 over the 48 entries, so no
            // two rotations about x are alike.
            const float a = float(i) * 0.1f, c = std::cos(a), s = std::sin(a);
            clip.m_Frames[i] = D3DMATRIX{{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}}};
        }
        return m;
    }();
    return model;
}

void BM_SkinCharacters(benchmark::State& state)
{
    const CharacterModel& model = BenchModel();
    // One cache for each character, kept for the whole run.
    std::vector<SkinCache> caches(CHARACTERS);
    int frame = 0;
    for (auto _ : state) {
        for (SkinCache& cache : caches) {
            SkinRequest req;
            req.nFrame = frame;
            benchmark::DoNotOptimize(BuildSkinFrame(cache, model, req).m_Vertices[0].data());
        }
        // Wraps from 7 to 0 to stay inside the clip. Each cache is therefore never asked for the
        // same frame number twice in a row.
        frame = (frame + 1) % 8;
    }
    state.SetItemsProcessed(state.iterations() * CHARACTERS * VERTICES);
}
BENCHMARK(BM_SkinCharacters)->Unit(benchmark::kMicrosecond);

// Baseline: the same vertices copied into 40-byte arrays without any transform.
void BM_SkinCharactersBaselineCopy(benchmark::State& state)
{
    const CharacterModel& model = BenchModel();
    std::vector<std::vector<SkinVertex>> out(size_t(CHARACTERS) * SKIN_BODY_PARTS);
    for (auto _ : state) {
        for (int c = 0; c < CHARACTERS; ++c)
            for (int p = 0; p < SKIN_BODY_PARTS; ++p) {
                // Character 3, part 2 lands in slot 3 * 5 + 2 = 17, so no two parts share an
                // array.
                std::vector<SkinVertex>& dst = out[size_t(c * SKIN_BODY_PARTS + p)];
                // Clearing keeps the capacity, so after the first pass the loop copies without
                // allocating.
                dst.clear();
                for (const ModelVertex& v : model.m_Parts[size_t(p)].m_Vertices)
                    dst.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, 0, 0});
                benchmark::DoNotOptimize(dst.data());
            }
    }
    state.SetItemsProcessed(state.iterations() * CHARACTERS * VERTICES);
}
BENCHMARK(BM_SkinCharactersBaselineCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
