/*
 * Serialises light templates into a count followed by fixed-size records, and can write the result
 * to disk. WriteLcm goes through the one-argument BuildLcm, which passes the true template count
 * to the two-argument one.
 */
#include "tools/writers/lcm_writer.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/textfile.h"

namespace lcmfile {

std::vector<uint8_t> BuildLcm(const std::vector<Template>& templates, uint32_t count)
{
    CBinWriter w;
    w.U32(count);
    for (const Template& t : templates) {
        w.F32(t.radius);
        w.U32(t.cycling);
        w.Bytes(t.color1, 3);
        w.Bytes(t.color2, 3);
        w.U8(t.steps);
        // Fills the unused byte, keeping the period at offset 16 of the 20-byte record.
        w.U8(0);
        w.U32(t.period);
    }
    return w.Take();
}

std::vector<uint8_t> BuildLcm(const std::vector<Template>& templates)
{
    return BuildLcm(templates, uint32_t(templates.size()));
}

bool WriteLcm(const std::string& path, const std::vector<Template>& templates)
{
    return WriteBinaryFile(path, BuildLcm(templates));
}

std::vector<Template> SampleTemplates()
{
    return {
        {180.0f, 0, {255, 200, 140}, {255, 200, 140}, 8, 1000},
        {240.0f, 1, {90, 120, 255}, {230, 240, 255}, 10, 2000},
        {120.0f, 1, {255, 60, 40}, {160, 30, 20}, 0, 0},
    };
}

}  // namespace lcmfile
