/*
 * Serialises monsters, characters and NPCs in that order, each as a count, its records and a block
 * of sixteen step values. The record layouts differ, so the field order and widths here are the
 * file format.
 */
#include "tools/writers/extra_mcn.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/textfile.h"

std::vector<uint8_t> BuildExtraMcn(const McnData& data)
{
    CBinWriter w;
    // Writes the sixteen values without a count.
    auto steps = [&](const std::array<int32_t, 16>& s) {
        for (int32_t v : s) w.I32(v);
    };
    w.U32(uint32_t(data.monsters.size()));
    for (const auto& m : data.monsters) {
        w.U8(m.large);
        w.U8(m.stepIndex);
        w.U16(m.labelHeight);
        // Five names of 21 bytes bring a monster record to 143 bytes.
        for (const auto& name : m.names) w.Name(name, 21);
        w.Name(m.model, 10);
        for (float f : m.scale) w.F32(f);
        for (float f : m.scaleTop) w.F32(f);
    }
    steps(data.monsterSteps);
    w.U32(uint32_t(data.characters.size()));
    for (const auto& c : data.characters) {
        w.U8(c.unused);
        w.U8(c.stepIndex);
        w.U16(c.labelHeight);
        w.Name(c.model, 10);
    }
    steps(data.characterSteps);
    w.U32(uint32_t(data.npcs.size()));
    for (const auto& n : data.npcs) {
        // Unlike the other two kinds, an NPC record has no step index byte.
        w.U8(n.unused);
        w.U16(n.labelHeight);
        w.Name(n.model, 10);
    }
    steps(data.npcSteps);
    return w.Take();
}

bool WriteExtraMcn(const std::string& path, const McnData& data)
{
    return WriteBinaryFile(path, BuildExtraMcn(data));
}
