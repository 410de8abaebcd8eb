#pragma once
// Layer-internal: the 3-D device's fixed-function programs. Each combination of fixed-function
// state a draw uses (vertex parts, lighting and the kinds of the lights, the two stages'
// operations and arguments, colour key, alpha test, specular) is a program of its own, generated
// and compiled on first use and kept: no vertex or pixel branches on the state of a draw.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

constexpr int kFfMaxLights = 8;

// Texture units of the device's stages and their key masks, apart from the units the 2-D
// drawing samples, so the device's sampler objects can stay bound.
constexpr GLuint kFfUnitTex0 = 8;
constexpr GLuint kFfUnitKey0 = 10;

// One texture stage, normalised: an operation the device does not know reads as SELECTARG1,
// an argument as its selector (specular for anything past it) with its two modifier bits, and
// what the operation does not read is zero, so equal pictures share one program.
struct FfStage {
    uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;  // alphaOp 1 (disable) keeps the alpha
    uint8_t hasTex = 0;                                  // a texture is bound (else it reads white)
    uint8_t keyed = 0;                                   // colour key on and the texture has a key
    uint8_t texSet = 0;                                  // coordinate set 0 or 1
    bool operator==(const FfStage&) const = default;
};

struct FfVariant {
    uint8_t preTransformed = 0;
    uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0;  // vertex parts the program reads
    uint8_t lighting = 0;
    uint8_t specular = 0;       // SPECULARENABLE
    uint8_t lightCount = 0;
    uint8_t lightType[kFfMaxLights] = {};
    uint8_t stageCount = 0;     // stages before the first disabled one (0..2)
    FfStage stage[2];
    uint8_t alphaFunc = 0;      // the alpha test's comparison; 0 when the test is off
    bool operator==(const FfVariant&) const = default;
};
static_assert(sizeof(FfVariant) == 17 + 2 * sizeof(FfStage), "the variant is hashed as bytes");

// The uniform groups, uploaded to a program only when the device's values changed since.
enum EFfGroup : int { FF_TRANSFORM, FF_LIGHTS, FF_MATERIAL, FF_CONSTANTS, FF_GROUPS };

struct FfUniforms {
    GLint worldView, proj, normalMat, viewport, pixel;
    GLint globalAmbient, lightDiffuse, lightSpecular, lightAmbient, lightPos, lightDir, lightAtt, lightSpot;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower;
    GLint tfactor, alphaRef;
};

struct FfProgram {
    GLuint program = 0;
    FfUniforms u{};
    uint64_t gen[FF_GROUPS] = {};  // the generation of each group's values it holds
};

class CFfPrograms {
public:
    CFfPrograms() = default;
    CFfPrograms(const CFfPrograms&) = delete;
    CFfPrograms& operator=(const CFfPrograms&) = delete;

    // The program of a variant, built on first use; null when it does not build (logged once).
    FfProgram* Get(const FfVariant& v);
    // Deletes the programs; the context must be current.
    void DeleteAll();
    size_t Count() const { return m_programs.size(); }

private:
    struct Hash {
        size_t operator()(const FfVariant& v) const;
    };
    std::unordered_map<FfVariant, std::unique_ptr<FfProgram>, Hash> m_programs;
};
